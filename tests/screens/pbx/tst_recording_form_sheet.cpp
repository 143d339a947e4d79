// The recording sheet over the real controller and the fake service, opened as the hub opens
// it and driven by objectName: a prompt sent with an unreadable length, the category and
// source picked, a refused length, the name it cannot go without, and the keyboard.

#include "screens/pbx/quick_sheet_harness.h"
#include "screens/pbx/recording_form_sheet_state.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
// The same path is used to script the service's answer and to count and read what was sent, so the
// two cannot drift apart.
const QString kRecordings = QStringLiteral("/api/recordings");
}

// Each test signs in, opens the sheet, types into its fields by objectName and presses the submit
// button. It then looks at both ends: the request the fake service received, and what the window
// shows, such as the error, the notice or whether the sheet is still there. Requests arrive
// asynchronously, so the checks that follow a press wait with the QTRY macros.
class TestRecordingFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built on f and rebuilt for each test, so no window or typed text carries over from one to
    // the next.
    std::unique_ptr<PbxHarness> h;

    // Needs a signed-in window. The tests wrap the call in QVERIFY, so a sheet whose state is not
    // found fails there rather than at a later step.
    RecordingFormSheetState* open()
    {
        return quickFormOf<RecordingFormSheetState>(h->openSheet(SheetCatalog::RecordingForm));
    }
    bool shown() const { return quickSheetShown(*h, "recordingFormSheet"); }
    // Read this only after the count of POSTs has reached 1; before that there is no request of
    // this test to look at.
    Json body() const { return lastBodyOf(*f.service, "POST", kRecordings); }
    // The answer is scripted before the window is shown, so that a save pressed at any later point
    // finds it. A test that needs another answer calls signInAndShow itself.
    bool signIn()
    {
        f.service->on("POST", kRecordings, Reply::json(201, Json{{"id", "rec_new"}}));
        return h->signInAndShow();
    }

private Q_SLOTS:
    void init()
    {
        // The harness takes the fixture, so the fixture has to be set up first.
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // Reverse order of init(): the harness goes while the fixture it was built on still
        // stands.
        h.reset();
        f.tearDown();
    }

    // The defaults; a length of 1:30 goes as 15; script and path go whatever the source.
    void createsAPrompt()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Audio Recording / TTS Prompt"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save Recording Prompt"));
        QCOMPARE(h->textOf(QStringLiteral("recordingNameInput")), QStringLiteral("Welcome Greeting"));
        QCOMPARE(h->textOf(QStringLiteral("recordingCategoryText")), QStringLiteral("IVR"));
        QCOMPARE(h->textOf(QStringLiteral("recordingSourceText")), QStringLiteral("AI TTS Script"));
        QCOMPARE(h->textOf(QStringLiteral("recordingScriptInput")),
                 QStringLiteral("Thank you for calling. Press 1 for Sales or 2 for Customer Support."));
        QCOMPARE(h->textOf(QStringLiteral("recordingPathInput")), QStringLiteral("ivr/welcome-custom.wav"));
        QCOMPARE(h->textOf(QStringLiteral("recordingLengthInput")), QStringLiteral("15"));

        // The blanks around the name, and around the path below, are there to show the trimming:
        // both are sent without them.
        QVERIFY(h->type(QStringLiteral("recordingName"), QStringLiteral(" Hold Music Jazz ")));
        QVERIFY(h->pick(QStringLiteral("recordingCategory"), QStringLiteral("hold_music")));
        QVERIFY(h->pick(QStringLiteral("recordingSource"), QStringLiteral("upload")));
        QVERIFY(h->type(QStringLiteral("recordingPath"), QStringLiteral(" moh/jazz.wav ")));
        // Not a number, so the field's default of 15 is sent. It is not converted to 90 seconds.
        QVERIFY(h->type(QStringLiteral("recordingLength"), QStringLiteral("1:30")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kRecordings), 1);
        const Json sent = body();
        // sentAs gives the value as JSON text: the inner quotes show that a string was sent, while
        // the bare 15 for duration_sec shows a number.
        QCOMPARE(sentAs(sent, "tenant_id"), QStringLiteral("\"tnt_1\""));
        QCOMPARE(sentAs(sent, "name"), QStringLiteral("\"Hold Music Jazz\""));
        QCOMPARE(sentAs(sent, "category"), QStringLiteral("\"hold_music\""));
        QCOMPARE(sentAs(sent, "source_type"), QStringLiteral("\"upload\""));
        // The source is now "upload", yet the script still goes out with its opening text, because
        // the source does not decide which fields are sent.
        QCOMPARE(sentAs(sent, "text_prompt"),
                 QStringLiteral("\"Thank you for calling. Press 1 for Sales or 2 for Customer Support.\""));
        QCOMPARE(sentAs(sent, "audio_url"), QStringLiteral("\"moh/jazz.wav\""));
        QCOMPARE(sentAs(sent, "duration_sec"), QStringLiteral("15"));
        // Success closes the sheet first and is then reported in a notice, which carries the
        // trimmed name.
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Added Recording / Prompt \"Hold Music Jazz\".")});
    }

    // A script typed over several lines goes as typed, trimmed; a readable length as typed.
    void scriptAndLength()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QVERIFY(typeInto(h->window.get(), h->item(QStringLiteral("recordingScriptInput")),
                         QStringLiteral("  Welcome to Northwind. ")));
        QVERIFY(h->type(QStringLiteral("recordingLength"), QStringLiteral(" 42 ")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kRecordings), 1);
        QCOMPARE(sentAs(body(), "text_prompt"), QStringLiteral("\"Welcome to Northwind.\""));
        QCOMPARE(sentAs(body(), "duration_sec"), QStringLiteral("42"));
    }

    // A negative or infinite length is refused with the field's message.
    void refusedLength_data()
    {
        // Unlike 1:30, which falls back to 15, these texts read as numbers that cannot be a
        // length, so the form stops instead of putting in the default.
        QTest::addColumn<QString>("typed");
        QTest::newRow("negative") << "-15";
        QTest::newRow("infinite") << "Infinity";
        QTest::newRow("NaN") << "nan";
    }
    void refusedLength()
    {
        QFETCH(QString, typed);
        QVERIFY(signIn());
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("recordingLength"), typed));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")),
                     QStringLiteral("Sec must be a whole number of seconds, 0 or more."));
        // The message appears twice: in the sheet's error line and on the length field itself.
        QCOMPARE(h->item(QStringLiteral("recordingLength"))->property("errorText").toString(),
                 QStringLiteral("Sec must be a whole number of seconds, 0 or more."));
        // A count of zero means little right after the click, when a request could still be on its
        // way. The round trip gives a stray one time to arrive before the count is read.
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", kRecordings), 0);
        QVERIFY(shown());
    }

    // An empty name is refused at its field, which takes the keyboard.
    void emptyNameIsRefusedAtTheField()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        // A single blank is empty once trimmed. The length is set to a valid 20, so the name is
        // the only thing left to refuse.
        QVERIFY(h->type(QStringLiteral("recordingName"), QStringLiteral(" ")));
        QVERIFY(h->type(QStringLiteral("recordingLength"), QStringLiteral("20")));
        QVERIFY(pressIsRefusedAt(*h, kRecordings, "recordingFormSheet", QStringLiteral("recordingName"),
                                 QStringLiteral("Enter a name.")));
    }

    // The service's refusal keeps the sheet with what was typed and says why.
    void serviceRefusalKeepsTheSheet()
    {
        // signIn() is not used here because it scripts a 201; this test needs the 422 below.
        QVERIFY(h->signInAndShow());
        f.service->on("POST", kRecordings, Reply::json(422, Json{{"error", "A prompt named Welcome Greeting exists."}}));
        QVERIFY(open());
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("A prompt named Welcome Greeting exists."));
        // One request did go out, so the refusal came from the service and not from the sheet's
        // own checks.
        QCOMPARE(f.service->countOf("POST", kRecordings), 1);
        QVERIFY(shown());
        QCOMPARE(h->textOf(QStringLiteral("recordingNameInput")), QStringLiteral("Welcome Greeting"));
        QVERIFY(h->notices().isEmpty());
    }

    // Tab leaves the script for the next field rather than typing a tab into it.
    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        // The list follows the form from top to bottom and ends with the close button. The name is
        // passed to QVERIFY2 so that a failure tells which control was not reached.
        for (const char* name : {"recordingNameInput", "recordingCategoryBox", "recordingSourceBox",
                                 "recordingScriptInput", "recordingPathInput", "recordingLengthInput",
                                 "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        // Read after Tab has passed through the script field, when a tab typed into it would show
        // up in its text.
        QVERIFY(!h->textOf(QStringLiteral("recordingScriptInput")).contains(QLatin1Char('\t')));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        // Nothing was typed, so this also shows that the opening values alone make a form that can
        // be sent.
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kRecordings), 1);
    }
};

QUORVEX_TEST_MAIN(TestRecordingFormSheet)
#include "tst_recording_form_sheet.moc"
