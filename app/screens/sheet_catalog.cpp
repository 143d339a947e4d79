/*
 * Ties each listed sheet to the name of its opener, its QML file and the names of its arguments,
 * all in one fixed table. Lookups go through `entry`, and a sheet without a row gives a null
 * pointer, an empty opener and "not built". Only `name` bypasses the table and reads the enum
 * itself.
 */
#include "screens/sheet_catalog.h"

#include <QFile>
#include <QMetaEnum>

namespace quorvex {

namespace {

// An administration sheet: `PbxSheets.show<name>` made from `screens/pbx/<name>.qml`.
SheetCatalog::Entry admin(SheetCatalog::Sheet sheet, const char* name, bool edits)
{
    // The one name feeds both paths, so the QML file and the opener must agree on it:
    // "IvrFormSheet" gives "PbxSheets.showIvrFormSheet" and "screens/pbx/IvrFormSheet.qml". With
    // `edits` set, the sheet also takes an "existing" argument.
    const QString n = QString::fromLatin1(name);
    return {sheet, QStringLiteral("PbxSheets.show") + n, QStringLiteral("screens/pbx/") + n + QStringLiteral(".qml"),
            edits ? QStringList{QStringLiteral("existing")} : QStringList{}};
}

} // namespace

const QList<SheetCatalog::Entry>& SheetCatalog::entries()
{
    // Built on the first call and kept until the program ends, which is why `entry` can hand out
    // pointers into it.
    static const QList<Entry> table{
        {CrmCaller, QStringLiteral("CallingSheets.showCrmCallerSheet"), QStringLiteral("screens/calling/CrmCallerSheet.qml"),
         {QStringLiteral("number"), QStringLiteral("callUuid")}},
        {PhoneSettings, QStringLiteral("SoftphoneSheets.showSoftphoneSettingsSheet"),
         QStringLiteral("screens/softphone/SoftphoneSettingsSheet.qml"), {}},
        {MessagesInbox, QStringLiteral("TeamSheets.showMessagesInboxSheet"), QStringLiteral("screens/team/MessagesInboxSheet.qml"),
         {QStringLiteral("initialNumber"), QStringLiteral("initialName")}},
        {TeamChat, QStringLiteral("TeamSheets.showTeamChatSheet"), QStringLiteral("screens/team/TeamChatSheet.qml"), {}},
        {AiControl, QStringLiteral("TeamSheets.showAiControlSheet"), QStringLiteral("screens/team/AiControlSheet.qml"),
         {QStringLiteral("initialTab")}},
        {AdvancedOps, QStringLiteral("TeamSheets.showAdvancedOpsSheet"), QStringLiteral("screens/team/AdvancedOpsSheet.qml"),
         {QStringLiteral("startSegment")}},
        {VendorAiStudio, QStringLiteral("TeamSheets.showVendorAiStudioSheet"), QStringLiteral("screens/team/VendorAiStudioSheet.qml"),
         {}},
        {RecordingLibrary, QStringLiteral("OpsSheets.showRecordingQaLibrarySheet"),
         QStringLiteral("screens/ops/RecordingQaLibrarySheet.qml"), {}},
        admin(ExtensionForm, "ExtensionFormSheet", true),
        admin(IvrForm, "IvrFormSheet", true),
        admin(RingGroupForm, "RingGroupFormSheet", true),
        admin(QueueForm, "QueueFormSheet", true),
        admin(DidForm, "DidFormSheet", true),
        admin(ConferenceForm, "ConferenceFormSheet", true),
        admin(RecordingForm, "RecordingFormSheet", false),
        admin(TimeConditionForm, "TimeConditionFormSheet", false),
        admin(OutboundRouteForm, "CreateOutboundRouteSheet", false),
        admin(BlacklistForm, "BlacklistFormSheet", false),
        admin(CarrierTrunkForm, "CarrierTrunkFormSheet", false),
        admin(CreateTenant, "CreateTenantSheet", false),
    };
    return table;
}

const SheetCatalog::Entry* SheetCatalog::entry(Sheet sheet)
{
    // The loop variable has to stay a reference: with a copy, the returned address would dangle.
    // If a sheet had two rows, the first would win.
    for (const Entry& e : entries()) {
        if (e.sheet == sheet)
            return &e;
    }
    return nullptr;
}

bool SheetCatalog::isBuilt(Sheet sheet)
{
    const Entry* e = entry(sheet);
    // A row alone is not enough: the QML file must also be among the compiled-in resources, for
    // example ":/Quorvex/screens/team/TeamChatSheet.qml".
    return e && QFile::exists(QStringLiteral(":/Quorvex/") + e->file);
}

QString SheetCatalog::opener(Sheet sheet)
{
    const Entry* e = entry(sheet);
    return e ? e->opener : QString();
}

QString SheetCatalog::name(Sheet sheet)
{
    // Gives the enumerator's own spelling, such as "TeamChat". A value outside the enum has no key
    // and gives an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<Sheet>().valueToKey(sheet));
}

} // namespace quorvex
