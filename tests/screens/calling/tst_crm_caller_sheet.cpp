// The CRM caller sheet over the real controller and the fake service, opened through its
// opener: the look-up fills the header, counters, notes and the empty fields (never what
// the user typed); a note goes out with the fields, the disposition and the call's id (an
// empty id without a call); a blank form sends nothing; the result's tone follows the
// save's outcome, not its wording.

#include "calling_host.h"
#include "screens/calling/crm_caller_sheet_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kCrmLookup = QStringLiteral("/api/mobile/crm/lookup");
const QString kNotes = QStringLiteral("/api/mobile/crm/notes");
const QString kContacts = QStringLiteral("/api/mobile/crm/contacts");

const QByteArray kHost =
    "function openSheet(number, callUuid) {\n"
    " return Sheets.open(SheetCatalog.CrmCaller, w.contentItem, { controller: w.controller, number: number, callUuid: callUuid }); }";

Json note(int i)
{
    return Json{{"author_name", "Agent " + std::to_string(i)}, {"disposition_tag", "Sales Lead"}, {"note", "Note " + std::to_string(i)}};
}

Json crmProfile(const char* name, int notes)
{
    Json list = Json::array();
    for (int i = 1; i <= notes; ++i)
        list.push_back(note(i));
    return Json{{"number", "+15550100"}, {"matched", true}, {"contact_name", name}, {"company", "Acme Dental"},
                {"email", "dana@acme.test"}, {"address", "1 Main St"}, {"tier", "Gold"}, {"total_calls", 12},
                {"answered_calls", 9}, {"missed_calls", 3}, {"notes", list}};
}

} // namespace

class TestCrmCallerSheet : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    QPointer<QObject> sheet;

    CrmCallerSheetState* open(const QString& number, const QString& callUuid = {})
    {
        if (!h.window && !h.show(f.controller, kHost))
            return nullptr;
        sheet = callOpener(h.window.get(), "openSheet", {number, callUuid});
        return sheet ? qvariant_cast<CrmCallerSheetState*>(sheet->property("form")) : nullptr;
    }
    QJsonObject lastNote() const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo("POST", kNotes);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.constLast().body).object();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.service->on("GET", QStringLiteral("/api/mobile/calls/sync"),
                      Reply::json(Json{{"calls", Json::array({Json{{"call_uuid", "cdr_41"}, {"direction", "inbound"}, {"caller_id", "+15550100"},
                                                                   {"callee_id", "1002"}, {"disposition", "ANSWERED"},
                                                                   {"created_at", "2026-01-05T10:00:00Z"}}})}}));
        f.service->on("GET", kCrmLookup, Reply::json(crmProfile("Dana Cole", 8)));
        f.service->on("GET", kContacts, Reply::json(Json{{"contacts", Json::array()}}));
        f.service->on("POST", kNotes, Reply::json(Json{{"ok", true}}));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
    }
    void cleanup()
    {
        h.close();
        f.tearDown();
    }

    void showsTheProfileAndFillsTheFields()
    {
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"), QStringLiteral("cdr_7"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        QCOMPARE(f.service->requestsTo("GET", kCrmLookup).constLast().query.queryItemValue(QStringLiteral("number"), QUrl::FullyDecoded),
                 QStringLiteral("+15550100"));
        QTRY_COMPARE(h.text(QStringLiteral("crmTitle")), QStringLiteral("Dana Cole"));
        QCOMPARE(h.text(QStringLiteral("crmSubtitle")), QStringLiteral("+15550100 • Acme Dental"));
        QCOMPARE(h.item(QStringLiteral("crmTier"))->property("label").toString(), QStringLiteral("GOLD"));
        QCOMPARE(form->counters(), (QStringList{QStringLiteral("12 Total Calls"), QStringLiteral("9 Answered"),
                                                QStringLiteral("3 Missed"), QStringLiteral("8 Notes")}));
        // Eight notes counted, the first five listed.
        QCOMPARE(findItems(h.window.get(), QStringLiteral("crmNote")).size(), 5);
        QCOMPARE(h.fieldText(QStringLiteral("crmNameField")), QStringLiteral("Dana Cole"));
        QCOMPARE(h.fieldText(QStringLiteral("crmCompanyField")), QStringLiteral("Acme Dental"));
        QCOMPARE(h.fieldText(QStringLiteral("crmEmailField")), QStringLiteral("dana@acme.test"));
        QCOMPARE(h.fieldText(QStringLiteral("crmAddressField")), QStringLiteral("1 Main St"));
    }

    // A name that is only the number, or none, leaves the field empty; a failed look-up
    // leaves the header on the number and the form usable.
    void unknownNumbers()
    {
        f.service->on("GET", kCrmLookup, Reply::json(Json{{"number", "+15550199"}, {"matched", false}, {"contact_name", "+15550199"}, {"notes", Json::array()}}));
        CrmCallerSheetState* form = open(QStringLiteral("+15550199"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        QCOMPARE(form->contactName(), QString());
        QCOMPARE(form->tier(), QStringLiteral("STANDARD"));
        QVERIFY(!form->matched());
        h.close();

        f.service->on("GET", kCrmLookup, Reply::json(500, Json{{"error", "down"}}));
        form = open(QStringLiteral("+15550199"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        QVERIFY(!form->hasProfile());
        QCOMPARE(h.text(QStringLiteral("crmSubtitle")), QStringLiteral("Number: +15550199"));
        QVERIFY(!h.shown(QStringLiteral("crmTier")));
        QVERIFY(!h.shown(QStringLiteral("crmCounters")));
        QVERIFY(h.shown(QStringLiteral("crmSave")));
    }

    // What the user typed before the look-up came back stays.
    void typedTextIsNeverOverwritten()
    {
        f.service->on("GET", kCrmLookup, Reply::held(Reply::json(crmProfile("Dana Cole", 1))));
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"));
        QVERIFY(form);
        QTRY_COMPARE(f.service->heldCount(), 1);
        form->setCompany(QStringLiteral("Typed Co"));
        f.service->releaseHeld();
        QTRY_VERIFY(!form->loading());
        QCOMPARE(form->company(), QStringLiteral("Typed Co"));
        QCOMPARE(form->contactName(), QStringLiteral("Dana Cole"));
    }

    // Edited fields, the chosen disposition and the call's id go out with the note; after
    // the save the profile is read again, the note field empties and the rest stays.
    void noteWithTheCallsId()
    {
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"), QStringLiteral("cdr_7"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        QVERIFY(h.type(QStringLiteral("crmCompanyField"), QStringLiteral("Acme Dental Group")));
        const QList<QQuickItem*> chips = findItems(h.window.get(), QStringLiteral("crmDisposition"));
        QCOMPARE(chips.size(), 5);
        QVERIFY(h.click(chips.at(2))); // "Sales Lead"
        QCOMPARE(form->disposition(), QStringLiteral("Sales Lead"));
        QQuickItem* noteField = h.item(QStringLiteral("crmNoteField"));
        QVERIFY(typeInto(h.window.get(), noteField, QStringLiteral("  Wants a quote  ")));
        const int lookups = f.service->countOf("GET", kCrmLookup);
        QVERIFY(h.click(QStringLiteral("crmSave")));
        QTRY_COMPARE(form->message(), QStringLiteral("Saved to Cloud CRM & synced."));
        QVERIFY(form->messageGood());
        QCOMPARE(f.service->countOf("POST", kNotes), 1);
        const QJsonObject body = lastNote();
        QCOMPARE(body.value(QStringLiteral("number")).toString(), QStringLiteral("+15550100"));
        QCOMPARE(body.value(QStringLiteral("call_uuid")).toString(), QStringLiteral("cdr_7"));
        QCOMPARE(body.value(QStringLiteral("company")).toString(), QStringLiteral("Acme Dental Group"));
        QCOMPARE(body.value(QStringLiteral("contact_name")).toString(), QStringLiteral("Dana Cole"));
        QCOMPARE(body.value(QStringLiteral("disposition_tag")).toString(), QStringLiteral("Sales Lead"));
        QCOMPARE(body.value(QStringLiteral("note")).toString(), QStringLiteral("Wants a quote"));
        QVERIFY(f.service->countOf("GET", kCrmLookup) > lookups);
        QCOMPARE(form->note(), QString());
        QCOMPARE(form->disposition(), QStringLiteral("Sales Lead"));
        QCOMPARE(form->company(), QStringLiteral("Acme Dental Group"));
        QVERIFY(!form->saving());
        QCOMPARE(h.item(QStringLiteral("crmMessage"))->property("color").value<QColor>(), QColor(QStringLiteral("#059669")));
    }

    void noteWithoutACallHasAnEmptyId()
    {
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        form->setNote(QStringLiteral("Called back"));
        form->saveNote();
        QTRY_COMPARE(f.service->countOf("POST", kNotes), 1);
        QTRY_VERIFY(!form->saving());
        QVERIFY(lastNote().contains(QStringLiteral("call_uuid")));
        QCOMPARE(lastNote().value(QStringLiteral("call_uuid")).toString(), QString());
    }

    // A disposition alone is not enough: nothing is sent and nothing is said.
    void blankFormSendsNothing()
    {
        f.service->on("GET", kCrmLookup, Reply::json(500, Json::object()));
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        form->setDisposition(QStringLiteral("Resolved"));
        form->setNote(QStringLiteral("   "));
        QVERIFY(h.click(QStringLiteral("crmSave")));
        form->saveNote();
        QVERIFY(!form->saving());
        QCOMPARE(f.service->countOf("POST", kNotes), 0);
        QCOMPARE(form->message(), QString());
    }

    // The service's refusal shows in the critical tone even when its text says "Saved";
    // the fields keep what was typed.
    void refusalToneFollowsTheOutcome()
    {
        f.service->on("POST", kNotes, Reply::json(422, Json{{"error", "Saved drafts are full"}}));
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        form->setNote(QStringLiteral("Follow up Friday"));
        QVERIFY(h.click(QStringLiteral("crmSave")));
        QTRY_COMPARE(form->message(), QStringLiteral("Saved drafts are full"));
        QVERIFY(!form->messageGood());
        QCOMPARE(h.item(QStringLiteral("crmMessage"))->property("color").value<QColor>(), QColor(QStringLiteral("#DC2626")));
        QCOMPARE(form->note(), QStringLiteral("Follow up Friday"));
        QVERIFY(h.enabled(QStringLiteral("crmSave")));
    }

    // The dialer's recent call, in the page the shell makes, opens the sheet for its
    // number and call.
    void recentCallOpensTheSheetForItsCall()
    {
        QVERIFY(h.show(f.controller,
                       "WorkspacePage { anchors.fill: parent; controller: w.controller; tab: 1; isAdmin: false; actions: ({}) }"));
        QVERIFY(h.click(QStringLiteral("segmentRecent")));
        QTRY_VERIFY(h.shown(QStringLiteral("recentRow")));
        QVERIFY(h.click(QStringLiteral("recentRow")));
        CrmCallerSheetState* form = nullptr;
        QTRY_VERIFY((form = h.window->findChild<CrmCallerSheetState*>()));
        QCOMPARE(form->number(), QStringLiteral("+15550100"));
        QCOMPARE(form->callUuid(), QStringLiteral("cdr_41"));
        QTRY_COMPARE(h.text(QStringLiteral("crmTitle")), QStringLiteral("Dana Cole"));
    }

    // A sheet closed during the save lets it finish and shows nothing.
    void closedDuringTheSave()
    {
        f.service->on("POST", kNotes, Reply::held(Reply::json(Json{{"ok", true}})));
        CrmCallerSheetState* form = open(QStringLiteral("+15550100"));
        QVERIFY(form);
        QTRY_VERIFY(!form->loading());
        form->setNote(QStringLiteral("Gone"));
        QPointer<CrmCallerSheetState> state(form);
        // The save's own time-out at its real length: it outlasts the sheet's closing on a
        // loaded machine (a sanitizer build on two busy cores).
        Timing::setScale(1.0);
        form->saveNote();
        QTRY_COMPARE(f.service->heldCount(), 1);
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(!state);
        const int lookups = f.service->countOf("GET", kCrmLookup);
        f.service->releaseHeld();
        // The controller finished its part (the profile read again), and nothing was shown.
        QTRY_COMPARE(f.service->countOf("GET", kCrmLookup), lookups + 1);
    }
};

QUORVEX_TEST_MAIN(TestCrmCallerSheet)
#include "tst_crm_caller_sheet.moc"
