#pragma once

// What the AI sheets' tests share: a window over the real controller with the team
// sheets' openings to call by name, the user signed in with a role, and the JSON of the last
// request to a path.

#include "controller/controller_fixture.h"
#include "screens/calling/calling_host.h"
#include "screens/settings/settings_harness.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvex::testing {

inline const QByteArray kTeamHost =
    "function openAiControl(tab) {\n"
    " return Sheets.open(SheetCatalog.AiControl, w.contentItem, { controller: w.controller, initialTab: tab }); }\n"
    "function openAdvancedOps(segment) {\n"
    " return Sheets.open(SheetCatalog.AdvancedOps, w.contentItem, { controller: w.controller, startSegment: segment }); }\n"
    "function openMessages(number, name) { return Sheets.open(SheetCatalog.MessagesInbox, w.contentItem,\n"
    " { controller: w.controller, initialNumber: number, initialName: name }); }\n"
    "function openVendorAi() { return Sheets.open(SheetCatalog.VendorAiStudio, w.contentItem, { controller: w.controller }); }\n"
    "function openFromCatalog(sheet, args) {\n"
    " return Sheets.open(sheet, w.contentItem, Object.assign({}, args, { controller: w.controller })); }";

// Signs in as a user of that role ("agent", "tenant_admin", "super_admin").
inline void signInAs(ControllerFixture& f, const QString& role)
{
    f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, sampleUser(QStringLiteral("user@sample.test"), role));
}

// The body of the last request to `path` as sent, byte for byte, and read as an object.
inline QByteArray lastBody(const ControllerFixture& f, const QByteArray& method, const QString& path)
{
    const QList<RecordedRequest> sent = f.service->requestsTo(method, path);
    return sent.isEmpty() ? QByteArray() : sent.constLast().body;
}
inline QJsonObject lastJson(const ControllerFixture& f, const QByteArray& method, const QString& path)
{
    return QJsonDocument::fromJson(lastBody(f, method, path)).object();
}

} // namespace quorvex::testing
