// The opening-hours sheet over the real controller and the fake service, opened as the hub
// opens it and driven by objectName: a rule sent untouched, destination kinds that keep
// their targets, the name it cannot go without, a refusal that keeps the sheet, and the
// keyboard.

#include "screens/pbx/quick_sheet_harness.h"
#include "screens/pbx/time_condition_form_sheet_state.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
const QString kHours = QStringLiteral("/api/time-conditions");
}

// Tests share one path: init() builds a fresh fixture and harness, signIn() scripts the create
// reply and shows the hub, open() hands back the sheet's state, and the controls are then driven
// by objectName. What the sheet sent is read from the POST the fake service recorded, so a test
// waits for that request to be counted before it calls body().
class TestTimeConditionFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built over the fixture, so it is made after f.setUp() and has to go before f.tearDown().
    std::unique_ptr<PbxHarness> h;

    // Returns the sheet's state object. Tests verify the pointer first, so a sheet that did not
    // open fails there and not at a later click.
    TimeConditionFormSheetState* open()
    {
        return quickFormOf<TimeConditionFormSheetState>(h->openSheet(SheetCatalog::TimeConditionForm));
    }
    bool shown() const { return quickSheetShown(*h, "timeConditionFormSheet"); }
    // Reads the latest create request, so wait for countOf() to reach 1 first: the press returns
    // before the request has arrived.
    Json body() const { return lastBodyOf(*f.service, "POST", kHours); }
    // Scripts the 201 before signing in, so a create has an answer ready. A test that wants
    // another answer calls on() again after this, as refusalKeepsTheSheet() does with its 422; set
    // earlier, it would be replaced here.
    bool signIn(const QString& role = QStringLiteral("tenant_admin"))
    {
        f.service->on("POST", kHours, Reply::json(201, Json{{"id", "tc_new"}}));
        return h->signInAndShow(role);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The harness goes first, while the fixture it was built on is still whole.
        h.reset();
        f.tearDown();
    }

    // Untouched: office hours in London, open to queue 700, closed to the menu
    // "After-Hours IVR", holiday override off.
    void createsUntouched()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Time Condition"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Time Condition"));
        QCOMPARE(h->textOf(QStringLiteral("hoursOpenTypeText")), QStringLiteral("Queue"));
        QCOMPARE(h->textOf(QStringLiteral("hoursClosedTypeText")), QStringLiteral("IVR"));
        // Submitted with no edits, so the body below is the sheet's own defaults.
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kHours), 1);
        const Json sent = body();
        // sentAs() gives the value as JSON text, quotes included. That pins the type too: target
        // 700 must go as the string "700", and holiday_mode as a bare false.
        QCOMPARE(sentAs(sent, "tenant_id"), QStringLiteral("\"tnt_1\""));
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"Office Business Hours\""));
        QCOMPARE(sentAs(sent, "timezone"), QStringLiteral("\"Europe/London\""));
        QCOMPARE(sentAs(sent, "business_hours"), QStringLiteral("\"Mon-Fri 09:00-18:00\""));
        QCOMPARE(sentAs(sent, "open_dest_type"), QStringLiteral("\"queue\""));
        QCOMPARE(sentAs(sent, "open_dest_target"), QStringLiteral("\"700\""));
        QCOMPARE(sentAs(sent, "closed_dest_type"), QStringLiteral("\"ivr\""));
        QCOMPARE(sentAs(sent, "closed_dest_target"), QStringLiteral("\"After-Hours IVR\""));
        QCOMPARE(sentAs(sent, "holiday_mode"), QStringLiteral("false"));
        // The sheet closes and the notice appears only once the 201 is back, so both are polled.
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created Time Condition \"Office Business Hours\".")});
    }

    // Another kind keeps the target typed; everything goes trimmed, an emptied zone as empty.
    void changesGoTrimmed()
    {
        QVERIFY(signIn());
        TimeConditionFormSheetState* form = open();
        QVERIFY(form);
        // pick() takes the value that is sent, "extension", while the box shows its label,
        // "Extension". The target 700 was meant for a queue and still stays.
        QVERIFY(h->pick(QStringLiteral("hoursOpenType"), QStringLiteral("extension")));
        QCOMPARE(h->textOf(QStringLiteral("hoursOpenTypeText")), QStringLiteral("Extension"));
        QCOMPARE(h->textOf(QStringLiteral("hoursOpenTargetInput")), QStringLiteral("700"));
        QVERIFY(h->pick(QStringLiteral("hoursClosedType"), QStringLiteral("voicemail")));
        QCOMPARE(h->textOf(QStringLiteral("hoursClosedTargetInput")), QStringLiteral("After-Hours IVR"));
        QVERIFY(h->type(QStringLiteral("hoursClosedTarget"), QStringLiteral(" 1001 ")));
        QVERIFY(h->type(QStringLiteral("hoursName"), QStringLiteral(" Christmas Closure ")));
        // Three blanks trim to nothing, and the field is still sent, as "". The zone may be empty,
        // unlike the name.
        QVERIFY(h->type(QStringLiteral("hoursTimezone"), QStringLiteral("   ")));
        QVERIFY(h->type(QStringLiteral("hoursSchedule"), QStringLiteral(" Dec 24-26 closed ")));
        h->click(QStringLiteral("hoursHoliday"));
        // Waits for the click to reach the state, so the submit that follows cannot carry the old
        // false.
        QTRY_VERIFY(form->holidayMode());
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kHours), 1);
        const Json sent = body();
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"Christmas Closure\""));
        QCOMPARE(sentAs(sent, "timezone"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(sent, "business_hours"), QStringLiteral("\"Dec 24-26 closed\""));
        QCOMPARE(sentAs(sent, "open_dest_type"), QStringLiteral("\"extension\""));
        QCOMPARE(sentAs(sent, "open_dest_target"), QStringLiteral("\"700\""));
        QCOMPARE(sentAs(sent, "closed_dest_type"), QStringLiteral("\"voicemail\""));
        QCOMPARE(sentAs(sent, "closed_dest_target"), QStringLiteral("\"1001\""));
        QCOMPARE(sentAs(sent, "holiday_mode"), QStringLiteral("true"));
    }

    // The platform administrator's company chips choose the rule's company.
    void companyChips()
    {
        QVERIFY(signIn(QStringLiteral("super_admin")));
        // The chips stand for the loaded companies, so both must have arrived before the sheet
        // opens.
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        TimeConditionFormSheetState* form = open();
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("tenantChip_tnt_2")));
        h->click(QStringLiteral("tenantChip_tnt_2"));
        // The choice has to be in the state before submitting; the body then names tnt_2, where an
        // untouched sheet sent tnt_1 for the tenant administrator.
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kHours), 1);
        QCOMPARE(sentAs(body(), "tenant_id"), QStringLiteral("\"tnt_2\""));
    }

    // An empty name is refused at its field, which takes the keyboard.
    void emptyNameIsRefusedAtTheField()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        // Two blanks count as no name, since the name is trimmed before it is judged.
        QVERIFY(h->type(QStringLiteral("hoursName"), QStringLiteral("  ")));
        QVERIFY(pressIsRefusedAt(*h, kHours, "timeConditionFormSheet", QStringLiteral("hoursName"),
                                 QStringLiteral("Enter a name.")));
        // The same sheet recovers once a name is typed. The count of exactly 1 below also shows
        // that the refused press sent nothing.
        QVERIFY(h->type(QStringLiteral("hoursName"), QStringLiteral("Weekdays")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kHours), 1);
    }

    // A 422 shows the service's own words in the sheet, which stays open with its fields as typed.
    void refusalKeepsTheSheet()
    {
        QVERIFY(signIn());
        // Replaces the 201 that signIn() scripted, so it must come after that call.
        f.service->on("POST", kHours, Reply::json(422, Json{{"error", "Unknown time zone Europe/Londn."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("hoursTimezone"), QStringLiteral("Europe/Londn")));
        // Taken before the press, to compare with afterwards. The contains() check shows that the
        // snapshot really holds the typed zone, so the later comparison means something.
        const QStringList typed = h->fieldValues(QStringLiteral("timeConditionFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("hoursTimezoneInput: Europe/Londn")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Unknown time zone Europe/Londn."));
        QVERIFY(shown());
        QCOMPARE(h->fieldValues(QStringLiteral("timeConditionFormSheet")), typed);
    }

    // Tab has to reach each listed control, and then the form is changed and sent with keys alone.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        // The names are those of the parts that take focus, such as hoursNameInput inside
        // hoursName. QVERIFY2 prints the name that could not be reached.
        for (const char* name : {"hoursNameInput", "hoursTimezoneInput", "hoursScheduleInput", "hoursOpenTypeBox",
                                 "hoursOpenTargetInput", "hoursClosedTypeBox", "hoursClosedTargetInput",
                                 "hoursHoliday", "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        // The loop left focus on the close button, so Tab must travel on to the holiday switch
        // before Space is pressed.
        QVERIFY(tabTo(h->window.get(), QStringLiteral("hoursHoliday")));
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kHours), 1);
        // The switch starts off, so true here proves that Space turned it on before Return
        // submitted.
        QCOMPARE(sentAs(body(), "holiday_mode"), QStringLiteral("true"));
    }
};

// The Q_OBJECT class lives in this .cpp, so the moc output has to be included here, after the
// class is complete.
QUORVEX_TEST_MAIN(TestTimeConditionFormSheet)
#include "tst_time_condition_form_sheet.moc"
