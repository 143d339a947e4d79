// The recording library over the real controller and the fake service, opened through its
// opener as the Me tab and the dialer do: rows with their QA pills, searches whose answers
// overlap (the newest wins), the policy switch and its request body, the empty and failed
// loads, role differences, and the detail sheet: transcript and scorecard, transcription
// on demand, the share link copied to the clipboard, the speed chip, play reaching the
// player and fetching again from the start, and the player released on close.

#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "screens/calling/calling_host.h"
#include "screens/ops/recording_qa_library_sheet_state.h"
#include "screens/ops/recording_transcript_detail_sheet_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Paths for a single recording are built from this one, as in
// /api/recording-library/rec_1/transcript, so changing it moves the transcript and transcribe
// answers of the tests below too.
const QString kLibrary = QStringLiteral("/api/recording-library");
const QString kPolicy = QStringLiteral("/api/recording-library/transcription-policy");

// The function name has to match the one open() passes to callOpener. The sheet is opened on the
// window's content item, which is also where detailSheet() starts its search.
const QByteArray kLibraryHost =
    "function openLibrary() { return Sheets.open(SheetCatalog.RecordingLibrary, w.contentItem, { controller: w.controller }); }";

// Builds one record of the library's answer. A null score or sentiment leaves its key out instead
// of sending a null, which is how a recording without a scorecard is described here. The callee,
// duration, language and summary are the same for each row, so tests tell rows apart by id, caller
// or score.
Json row(const char* id, const char* direction, const char* caller, Json score, const char* sentiment, bool transcript)
{
    // 3725 seconds is 62 minutes and 5 seconds (62 * 60 = 3720), the "62:05" that the row and the
    // detail sheet are expected to show.
    Json r{{"call_uuid", id},      {"direction", direction}, {"caller_id", caller}, {"callee_id", "1002"},
           {"duration_sec", 3725}, {"has_transcript", transcript}};
    if (!score.is_null())
        r["qa_score"] = score;
    if (sentiment)
        r["sentiment"] = sentiment;
    r["detected_language"] = "en";
    r["qa_summary"] = "Appointment moved; patient confirmed by text.";
    return r;
}

Json rows(std::initializer_list<Json> items)
{
    // Starting from an array rather than a null value keeps "rows" a list even when no items are
    // passed.
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    return Json{{"rows", list}};
}

// One answer body serves both the transcript read and the transcribe request, because the sheet
// fills its scorecard from either. Only the score varies, so a test can tell which answer it is
// looking at.
Json detail(int score)
{
    return Json{{"transcript", "Agent: Northwind Dental, this is Sam.\nCaller: Hi, I need to move my cleaning."},
                {"qa_score", score},
                {"sentiment", "positive"},
                {"sentiment_emotion", "relieved"},
                {"detected_language", "en"},
                {"summary", "Patient rescheduled a hygiene visit."},
                {"coaching_notes", Json::array({"Confirmed the new time back to the caller."})}};
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, so no test sees the answers,
// requests or window of another. A test signs in first, since the role decides what the library
// fetches, then calls open(), waits for the load to end, and only then reads rows or calls
// openDetail().
class TestRecordingLibrary : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    // Set by open() and cleared by Qt when the sheet is destroyed, so a test can check that the
    // library outlives a detail sheet closed above it.
    QPointer<QObject> library;

    // Shows the host window on the first call and reuses it afterwards. Returns null when the
    // window can't be shown or the opener yields no sheet, so callers verify the result before
    // using it. It does not wait for the rows: the state may still be loading on return.
    RecordingQaLibrarySheetState* open()
    {
        if (!h.window && !h.show(f.controller, kLibraryHost))
            return nullptr;
        library = callOpener(h.window.get(), "openLibrary", {});
        return library ? qvariant_cast<RecordingQaLibrarySheetState*>(library->property("library")) : nullptr;
    }
    // The role is carried by the signed-in user: with "tenant_admin" the library fetches the
    // policy and the detail sheet offers share and transcribe, with "agent" it does neither.
    void signIn(const char* role)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true,
                 sampleUser(QStringLiteral("agent@sample.test"), QString::fromLatin1(role)));
        f.settleRefreshReads();
    }
    // Looks the sheet up by object name on each call and keeps no pointer, so the same call serves
    // to wait for the sheet to appear and, after a close, to wait for it to be gone.
    QObject* detailSheet() const
    {
        return h.window ? h.window->contentItem()->findChild<QObject*>(QStringLiteral("recordingTranscriptDetailSheet")) : nullptr;
    }
    // Opens the detail sheet by clicking a row, counted from 0 at the top among the visible rows.
    // With the rows of init(), 0 is rec_1 and 2 is rec_3. Returns null if the row never appears,
    // the click fails or no sheet follows. An earlier detail sheet must be gone first, or the wait
    // would be met by the old one.
    RecordingTranscriptDetailSheetState* openDetail(int index)
    {
        // The rows of the load are made and placed by the list's next layout.
        QList<QQuickItem*> shown;
        const bool placed = QTest::qWaitFor([&] {
            // The wait runs this check repeatedly. Without clearing, items of an earlier pass
            // would be counted twice and might no longer exist when clicked.
            shown.clear();
            for (QQuickItem* i : findItems(h.window.get(), QStringLiteral("libraryRow")))
                if (i->isVisible())
                    shown << i;
            return shown.size() > index;
        });
        if (!placed)
            return nullptr;
        // The order in which the items are found need not be their order on screen, so they are
        // sorted by position before the index is applied.
        std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        // A failed click returns at once; only after a good one is the sheet waited for.
        if (!h.click(shown.at(index)) || !QTest::qWaitFor([this] { return detailSheet() != nullptr; }))
            return nullptr;
        return qvariant_cast<RecordingTranscriptDetailSheetState*>(detailSheet()->property("detail"));
    }
    // Gives an empty object when nothing was sent or the body is not a JSON object. A missing
    // field then reads as an empty string or 0, and the caller's comparison fails instead of the
    // test crashing.
    QJsonObject lastBody(const QByteArray& method, const QString& path) const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.constLast().body).object();
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // The rows differ where the screen has to decide something: a high score with a
        // transcript, a low score with a capital in "Inbound", and an outbound call with neither
        // score nor sentiment. A test that needs other answers registers the same method and path
        // again, and the newer answer holds from then on.
        f.service->on("GET", kLibrary,
                      Reply::json(rows({row("rec_1", "inbound", "+15035550187", 92, "Positive", true),
                                        row("rec_2", "Inbound", "+15035550142", 64, "negative", false),
                                        row("rec_3", "outbound", "1002", nullptr, nullptr, false)})));
        // Transcription is off while the auto flag is on, so policySwitch() can see that the flag
        // fetched here is sent back when switching on.
        f.service->on("GET", kPolicy, Reply::json(Json{{"recording_transcription_enabled", false}, {"recording_auto_transcribe", true}}));
    }
    void cleanup()
    {
        // The window goes first because its pages were given the fixture's controller and must not
        // outlive it.
        h.close();
        f.tearDown();
    }

    void rowsAndPills()
    {
        signIn("agent");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        QCOMPARE(state->rows().size(), 3);
        // An agent neither sees nor fetches the policy.
        QVERIFY(!state->policyShown());
        QCOMPARE(f.service->countOf("GET", kPolicy), 0);
        // The page size is part of the request: 40 rows are asked for. The load has ended by now,
        // so there is a request for constLast() to return.
        QCOMPARE(f.service->requestsTo("GET", kLibrary).constLast().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("40"));
        // The state has its rows before the list has built their items, so the pills are waited
        // for. The unscored row has a pill as well, hence three.
        QTRY_COMPARE(findItems(h.window.get(), QStringLiteral("libraryQaPill")).size(), 3);
        const QList<QQuickItem*> qa = findItems(h.window.get(), QStringLiteral("libraryQaPill"));
        QCOMPARE(qa.at(0)->property("label").toString(), QStringLiteral("QA 92/100"));
        // 64 is one below the 65 at which the warning tone starts, so the second pill is critical.
        QCOMPARE(qa.at(1)->property("tone").value<QColor>(), StatusTone::critical());
        QCOMPARE(qa.at(2)->property("label").toString(), QStringLiteral("NOT SCORED"));
        // The sentiment was stored as "Positive": its capital makes no difference to the tone,
        // unlike the direction checked next.
        QCOMPARE(findItems(h.window.get(), QStringLiteral("librarySentimentPill")).at(0)->property("tone").value<QColor>(),
                 StatusTone::good());
        // "Inbound" with a capital is not a received call.
        const QList<QQuickItem*> icons = findItems(h.window.get(), QStringLiteral("libraryDirection"));
        QCOMPARE(icons.at(0)->property("name").toString(), QStringLiteral("call_received"));
        QCOMPARE(icons.at(1)->property("name").toString(), QStringLiteral("call_made"));
        // Minutes run past 60 instead of turning into hours.
        QCOMPARE(findItems(h.window.get(), QStringLiteral("libraryLength")).at(0)->property("text").toString(), QStringLiteral("62:05"));
    }

    // Typing starts nothing; the arrow searches. Two searches overlap: the newest wins,
    // whatever order the answers come in.
    void overlappingSearches()
    {
        signIn("agent");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        // Registered after the first load, so the opening rows still came from init(). The search
        // for "old" is held back until released, while any other search is answered at once.
        f.service->on("GET", kLibrary, [](const RecordedRequest& r) {
            const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            if (q == QLatin1String("old"))
                return Reply::held(Reply::json(rows({row("rec_old", "inbound", "+1555", 70, nullptr, false)})));
            return Reply::json(rows({row("rec_new", "inbound", "+1666", 90, nullptr, false)}));
        });
        QVERIFY(h.type(QStringLiteral("librarySearch"), QStringLiteral("old")));
        // The one request is the load made on opening.
        QCOMPARE(f.service->countOf("GET", kLibrary), 1);
        pressKey(h.window.get(), Qt::Key_Return);
        // The first search must have reached the service before the second is typed, or the two
        // would not overlap.
        QTRY_COMPARE(f.service->heldCount(), 1);
        // The blanks around the word are there to be dropped: the request checked below carries
        // exactly "new".
        QVERIFY(h.type(QStringLiteral("librarySearch"), QStringLiteral("  new ")));
        QVERIFY(h.click(QStringLiteral("librarySearchTrailing")));
        // Three loads by now: the opening one, "old" and "new".
        QTRY_COMPARE(f.service->countOf("GET", kLibrary), 3);
        QCOMPARE(f.service->requestsTo("GET", kLibrary).constLast().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("new"));
        QTRY_VERIFY(state->rows().size() == 1 && state->rows().at(0).callUuid == QLatin1String("rec_new"));
        QVERIFY(state->loading()); // the older search is still out
        f.service->releaseHeld();
        // Loading ends only when the held answer has come in as well. Checking the rows before
        // that would prove nothing about the late answer being ignored.
        QTRY_VERIFY(!state->loading());
        QCOMPARE(state->rows().at(0).callUuid, QStringLiteral("rec_new"));
    }

    // The rows shown take each answer's records as they come, and a new answer shows from
    // its top wherever the last one was scrolled to.
    void eachAnswerShowsFromItsTop()
    {
        // Makes a full page of 40 rows whose callers run from prefix1000 to prefix1039, for
        // example +15551000 to +15551039. The prefix alone tells which answer a row on screen
        // belongs to.
        const auto page = [](const char* prefix) {
            Json list = Json::array();
            for (int i = 0; i < 40; ++i) {
                const std::string caller = prefix + std::to_string(1000 + i);
                list.push_back(row(("rec_" + caller).c_str(), "inbound", caller.c_str(), 80, nullptr, false));
            }
            return Json{{"rows", list}};
        };
        f.service->on("GET", kLibrary, [&](const RecordedRequest& r) {
            const bool searched = !r.query.queryItemValue(QStringLiteral("q")).isEmpty();
            return Reply::json(page(searched ? "+1666" : "+1555"));
        });
        signIn("agent");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        QQuickItem* list = h.item(QStringLiteral("libraryRows"));
        QVERIFY(list);
        // With content more than twice as high as the view, scrolling to the end moves the list by
        // more than one full view, which the check after the scroll relies on.
        QTRY_VERIFY(list->property("contentHeight").toReal() > 2 * list->height());
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // The distance scrolled is measured from originY, because a Qt Quick list view may place
        // the top of its content somewhere other than 0.
        QTRY_VERIFY(list->property("contentY").toReal() - list->property("originY").toReal() > list->height());

        QVERIFY(h.type(QStringLiteral("librarySearch"), QStringLiteral("666")));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(state->rows().size() == 40 && state->rows().at(0).callerId == QLatin1String("+16661000"));
        QTRY_VERIFY(!state->loading());
        // The state changes before the items do, so the list gets its layout before its position
        // and texts are read.
        QVERIFY(waitForLayout(h.window.get()));
        QVERIFY(list->property("atYBeginning").toBool());
        QStringList shown;
        // A list may keep items made outside its visible part. Only items whose top lies inside
        // the view count as shown, from 0 up to but not including its height.
        for (QQuickItem* numbers : findItems(h.window.get(), QStringLiteral("libraryNumbers"))) {
            if (numbers->isVisible() && numbers->mapToItem(list, QPointF(0, 0)).y() >= 0
                && numbers->mapToItem(list, QPointF(0, 0)).y() < list->height())
                shown << numbers->property("text").toString();
        }
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.contains(QStringLiteral("+16661000 → 1002")), qPrintable(shown.join('|')));
        // Finding the new first row is not enough: a row left over from the first answer would
        // still carry +1555.
        for (const QString& text : std::as_const(shown))
            QVERIFY2(text.startsWith(QLatin1String("+1666")), qPrintable(shown.join('|')));
    }

    void emptyAndFailedLoads()
    {
        // Replaces the good answer before the library is opened, so its first load is the one that
        // fails. The failure ends loading and leaves the same text as a library without
        // recordings.
        f.service->on("GET", kLibrary, Reply::json(500, Json{{"error", "down"}}));
        signIn("agent");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        QVERIFY(h.shown(QStringLiteral("libraryEmpty")));
        QCOMPARE(h.text(QStringLiteral("libraryEmpty")), QStringLiteral("No call recordings found."));
    }

    // The switch sends the policy with the auto flag kept when switching on; a refusal
    // leaves it as it was and says why; a failed policy fetch hides the card.
    void policySwitch()
    {
        signIn("tenant_admin");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        QCOMPARE(f.service->countOf("GET", kPolicy), 1);
        QTRY_VERIFY(h.shown(QStringLiteral("policyCard")));
        // Created once the library has loaded, so the counts below start with the first press of
        // the switch.
        QSignalSpy notices(state, &RecordingQaLibrarySheetState::noticeRequested);
        QCOMPARE(state->policyText(), QStringLiteral("Off by default — enable to run AI QA scoring"));
        f.service->on("PUT", kPolicy, Reply::json(Json{{"recording_transcription_enabled", true}, {"recording_auto_transcribe", true}}));
        QVERIFY(h.click(QStringLiteral("policySwitch")));
        QTRY_VERIFY(state->policyEnabled());
        // The body is compared byte for byte, so the order of the keys and the absence of blanks
        // matter too. The auto flag is true because the fetched policy had it so.
        QCOMPARE(f.service->requestsTo("PUT", kPolicy).constLast().body,
                 QByteArray(R"({"recording_transcription_enabled":true,"recording_auto_transcribe":true})"));
        QCOMPARE(state->policyText(), QStringLiteral("Enabled — admins can transcribe & score calls"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Call recording AI transcription enabled for your company."));

        f.service->on("PUT", kPolicy, Reply::json(403, Json{{"error", "Administrators only."}}));
        QVERIFY(h.click(QStringLiteral("policySwitch")));
        QTRY_COMPARE(notices.size(), 2);
        // The text of a refusal comes from the "error" field of the answer, while the notice of a
        // success is the screen's own.
        QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("Administrators only."));
        // Switching off sends both flags as false, although the auto flag was true until then.
        QCOMPARE(f.service->requestsTo("PUT", kPolicy).constLast().body,
                 QByteArray(R"({"recording_transcription_enabled":false,"recording_auto_transcribe":false})"));
        QVERIFY(state->policyEnabled());

        // Refresh reads the policy again along with the rows, so a card that was already on screen
        // disappears when that read fails.
        f.service->on("GET", kPolicy, Reply::json(500, Json::object()));
        QVERIFY(h.click(QStringLiteral("libraryRefresh")));
        QTRY_VERIFY(!state->loading());
        QVERIFY(!state->policyShown());
    }

    // The transcript and scorecard of a recording that has one; a recording without one
    // shows the message at once and asks for nothing; an administrator transcribes it and
    // the library reloads.
    void transcriptAndTranscription()
    {
        signIn("tenant_admin");
        // Only rec_1 is marked as having a transcript, so it is the one recording given a
        // transcript answer here.
        f.service->on("GET", kLibrary + QStringLiteral("/rec_1/transcript"), Reply::json(detail(92)));
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(0);
        QVERIFY(detailState);
        QTRY_VERIFY(detailState->hasDetail());
        QCOMPARE(h.text(QStringLiteral("scoreTitle")), QStringLiteral("AI Quality Scorecard (92/100)"));
        QCOMPARE(h.text(QStringLiteral("scoreValue")), QStringLiteral("92"));
        QCOMPARE(h.item(QStringLiteral("scoreSentiment"))->property("label").toString(), QStringLiteral("POSITIVE"));
        QCOMPARE(detailState->coachingLines(), QStringList{QStringLiteral("• Confirmed the new time back to the caller.")});
        QVERIFY(h.text(QStringLiteral("transcriptText")).startsWith(QStringLiteral("Agent: Northwind Dental")));
        QVERIFY(h.click(QStringLiteral("detailClose")));
        // The next openDetail() waits for a sheet to exist, so this one has to be gone first.
        QTRY_VERIFY(!detailSheet());

        // Forgets the requests of the first sheet, so the counts below belong to rec_3 alone.
        f.service->clearRequests();
        detailState = openDetail(2);
        QVERIFY(detailState);
        // Checked without waiting: the row already says there is no transcript, so the sheet never
        // enters its loading state.
        QVERIFY(!detailState->loadingTranscript());
        QCOMPARE(h.text(QStringLiteral("transcriptMessage")),
                 QStringLiteral("No AI transcript or QA scorecard has been generated for this recording yet."));
        QCOMPARE(f.service->countOf("GET", kLibrary + QStringLiteral("/rec_3/transcript")), 0);
        // Held back so that the button's busy text and its disabled state last long enough to be
        // checked.
        f.service->on("POST", kLibrary + QStringLiteral("/rec_3/transcribe"), Reply::held(Reply::json(detail(64))));
        QVERIFY(h.click(QStringLiteral("run_transcribe_btn")));
        QTRY_COMPARE(h.text(QStringLiteral("run_transcribe_btn")), QStringLiteral("Transcribing & Scoring QA..."));
        QVERIFY(!h.enabled(QStringLiteral("run_transcribe_btn")));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(f.service->requestsTo("POST", kLibrary + QStringLiteral("/rec_3/transcribe")).constLast().body, QByteArray("{}"));
        // Counted while the transcription is still held, because the reload of the library follows
        // its answer.
        const int loads = f.service->countOf("GET", kLibrary);
        f.service->releaseHeld();
        QTRY_VERIFY(detailState->hasDetail());
        QTRY_COMPARE(f.service->countOf("GET", kLibrary), loads + 1);

        // A failure keeps the scorecard and shows no message.
        f.service->on("POST", kLibrary + QStringLiteral("/rec_3/transcribe"), Reply::json(500, Json::object()));
        // The fresh failing answer replaces the held one, and the run is started on the state
        // itself rather than through the button.
        detailState->runTranscribe();
        QTRY_VERIFY(!detailState->transcribing());
        QVERIFY(detailState->hasDetail());
        QVERIFY(!h.shown(QStringLiteral("transcriptMessageCard")));
    }

    // The share link: a new one on every press, copied to the clipboard.
    void shareLink()
    {
        signIn("tenant_admin");
        f.service->on("POST", QStringLiteral("/api/recording-shares"),
                      Reply::json(Json{{"url", "https://share.quorvex.test/r/abc"}, {"expires_in_days", 7}}));
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(2);
        QVERIFY(detailState);
        QCOMPARE(h.text(QStringLiteral("rec_share_btn")), QStringLiteral("Create 7-Day Share Link"));
        QVERIFY(h.click(QStringLiteral("rec_share_btn")));
        // The changed label shows that the link has arrived; the clipboard is filled by then, so
        // it is read without a further wait.
        QTRY_COMPARE(h.text(QStringLiteral("rec_share_btn")), QStringLiteral("Copy 7-Day Share Link Again"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://share.quorvex.test/r/abc"));
        const QJsonObject body = lastBody("POST", QStringLiteral("/api/recording-shares"));
        QCOMPARE(body.value(QStringLiteral("call_uuid")).toString(), QStringLiteral("rec_3"));
        QCOMPARE(body.value(QStringLiteral("days")).toInt(), 7);
        // The second press sends a second request instead of copying the first link again,
        // whatever the label suggests.
        QVERIFY(h.click(QStringLiteral("rec_share_btn")));
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/recording-shares")), 2);
    }

    // An agent: no share or transcribe buttons.
    void agentsSeeNoAdministration()
    {
        signIn("agent");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(2);
        QVERIFY(detailState);
        // The message card shows that the sheet has been laid out. Without it, the two checks for
        // absent buttons would also pass on a sheet that had not appeared yet. The same row gives
        // an administrator both buttons.
        QVERIFY(h.shown(QStringLiteral("transcriptMessageCard")));
        QVERIFY(!h.shown(QStringLiteral("run_transcribe_btn")));
        QVERIFY(!h.shown(QStringLiteral("rec_share_btn")));
    }

    // Speed, play from fresh bytes at the chosen speed, seek only once played, a fresh
    // fetch after the end, and the player released on close.
    void playback()
    {
        signIn("agent");
        // The player's record of a play names the number of bytes, so these 4000 bytes are what
        // "play 4000" refers to below.
        f.service->on("GET", QStringLiteral("/api/recordings/rec_3"), Reply::text(200, QByteArray(4000, 'a'), "audio/wav"));
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(2);
        QVERIFY(detailState);
        // Before any audio is loaded the total comes from the record's duration_sec, 3725.
        QCOMPARE(h.text(QStringLiteral("detailTotal")), QStringLiteral("62:05"));
        QVERIFY(!h.enabled(QStringLiteral("detailSlider")));
        QStringList speeds;
        // Three presses go once round the speeds and end at 1.0x, so the press after the loop
        // leaves 1.5x for the playback.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(h.click(QStringLiteral("detailSpeed")));
            speeds << h.text(QStringLiteral("detailSpeed"));
        }
        QCOMPARE(speeds, (QStringList{"1.5x", "2.0x", "1.0x"}));
        QVERIFY(h.click(QStringLiteral("detailSpeed")));
        // The newest player made is the one of the sheet just opened. The guarded pointer turns
        // null when the sheet releases it, which the last check depends on.
        QPointer<FakeAudioBytesPlayer> player = f.players.constLast();
        QVERIFY(player);
        // Drops what was recorded before the press, so the list compared below holds only what
        // playing caused.
        player->commands.clear();
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        QTRY_VERIFY(detailState->playing());
        // The rate chosen holds for the fresh bytes.
        QCOMPARE(player->commands, QStringList{QStringLiteral("play 4000")});
        QCOMPARE(player->rate(), 1.5);
        QVERIFY(h.enabled(QStringLiteral("detailSlider")));
        player->loaded(8000);
        player->playedTo(2000);
        // The length reported by the player, 8000 ms, takes the place of the record's 62:05.
        QTRY_COMPARE(h.text(QStringLiteral("detailTotal")), QStringLiteral("00:08"));
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        QTRY_VERIFY(!detailState->playing());
        // Playing after a pause resumes the bytes already loaded, so the number of fetches stays
        // at one.
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        QTRY_VERIFY(detailState->playing());
        QCOMPARE(player->commands.constLast(), QStringLiteral("resume"));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/rec_3")), 1);
        // Reaching the end is different from a pause: the next press fetches the bytes again and
        // plays them from the start.
        player->finish();
        QTRY_VERIFY(!detailState->playing());
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        QTRY_COMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/rec_3")), 2);
        QTRY_COMPARE(player->commands.constLast(), QStringLiteral("play 4000"));
        QVERIFY(h.click(QStringLiteral("detailClose")));
        QTRY_VERIFY(!detailSheet());
        QTRY_VERIFY(!player);
    }

    // Closed while the bytes are on their way: the player goes at once and the late answer
    // plays nothing.
    void closedDuringTheFetch()
    {
        signIn("agent");
        f.service->on("GET", QStringLiteral("/api/recordings/rec_3"),
                      Reply::held(Reply::text(200, QByteArray(4000, 'a'), "audio/wav")));
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(2);
        QVERIFY(detailState);
        QPointer<FakeAudioBytesPlayer> player = f.players.constLast();
        QVERIFY(player);
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        // The request must be out before the sheet is closed; otherwise there would be no late
        // answer to test.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(h.click(QStringLiteral("detailClose")));
        QTRY_VERIFY(!detailSheet());
        // The player goes while the answer is still held, so its release does not depend on the
        // fetch ending.
        QTRY_VERIFY(!player);
        f.service->releaseHeld();
        // A read sent after the release is answered after it: the late answer has landed.
        f.service->on("GET", QStringLiteral("/api/recordings/rec_3"), Reply::text(200, QByteArray(8, 'a'), "audio/wav"));
        // Asked through the controller, because the sheet that would normally ask is gone.
        // waitFor() keeps the event loop running until the read has finished, which lets the held
        // answer be delivered.
        QVERIFY(QCoro::waitFor(f.controller->billing()->fetchRecordingBytes(QStringLiteral("rec_3"))));
        QVERIFY(!detailSheet());
        // The library under it is still there and works.
        QVERIFY(library);
        // A refresh after the late answer shows that the library state still responds.
        QVERIFY(h.click(QStringLiteral("libraryRefresh")));
        QTRY_VERIFY(!state->loading());
    }

    // No audio on the server: said in a notice; the sheet stays usable.
    void missingAudio()
    {
        signIn("agent");
        f.service->on("GET", QStringLiteral("/api/recordings/rec_3"), Reply::json(404, Json{{"error", "gone"}}));
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        RecordingTranscriptDetailSheetState* detailState = openDetail(2);
        QVERIFY(detailState);
        QSignalSpy notices(detailState, &RecordingTranscriptDetailSheetState::noticeRequested);
        QVERIFY(h.click(QStringLiteral("rec_play_btn")));
        QTRY_COMPARE(notices.size(), 1);
        // The notice is the sheet's own wording; the "gone" sent by the server does not appear in
        // it.
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Recording audio file is not available on server."));
        // Nothing counts as loaded after the failure, and the play button stays enabled so the
        // user can try again.
        QVERIFY(!detailState->audioReady());
        QVERIFY(h.enabled(QStringLiteral("rec_play_btn")));
    }

    // The Me tab's "Recordings & AI QA" row and the dialer's "AI QA" open the library, each
    // from its page as the shell hosts it.
    void entriesOpenTheLibrary_data()
    {
        // Each row gives the page's tab number and the object names to press in order. The dialer
        // needs two presses, since its entry sits in the Recent segment.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("Me tab row") << 7 << QStringList{QStringLiteral("recordingsRow")};
        QTest::newRow("dialer Recent") << 1 << QStringList{QStringLiteral("segmentRecent"), QStringLiteral("recentAiQa")};
    }
    void entriesOpenTheLibrary()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, clicks);
        signIn("agent");
        // The page is shown directly instead of through open(), because the library has to come
        // from the page's own entry. The two actions are empty functions, as neither path presses
        // them.
        const QByteArray page = "WorkspacePage { anchors.fill: parent; controller: w.controller; tab: " + QByteArray::number(tab)
            + "; isAdmin: false\n  actions: ({ openForwarding: function () {}, openActivity: function () {} }) }";
        QVERIFY(h.show(f.controller, page, 900, 1000));
        // One press each (a press inside QTRY_VERIFY would be made again by its last check).
        for (const QString& name : clicks) {
            QTRY_VERIFY2(h.shown(name), qPrintable(name));
            QVERIFY2(h.click(name), qPrintable(name));
        }
        // One library is made over the page and loads its rows once.
        QObject* sheet = nullptr;
        // The assignment inside the condition keeps the sheet found by the last check for use
        // below.
        QTRY_VERIFY((sheet = h.window->findChild<QObject*>(QStringLiteral("recordingQaLibrarySheet"))));
        auto* state = qvariant_cast<RecordingQaLibrarySheetState*>(sheet->property("library"));
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        // Finding one sheet would not show that a second had been made, so they are counted, and
        // the number of loads is checked as well.
        QCOMPARE(h.window->findChildren<QObject*>(QStringLiteral("recordingQaLibrarySheet")).size(), 1);
        QCOMPARE(f.service->countOf("GET", kLibrary), 1);
    }

    // Keyboard: Tab reaches the search field, refresh and a row; Enter opens the row.
    void keyboard()
    {
        // Signed in as an administrator so that the policy switch is there for Tab to reach.
        signIn("tenant_admin");
        RecordingQaLibrarySheetState* state = open();
        QVERIFY(state);
        QTRY_VERIFY(!state->loading());
        // The rows of the load are made and placed by the list's next layout.
        QTRY_VERIFY(!findItems(h.window.get(), QStringLiteral("libraryRowTap")).isEmpty());
        QVERIFY(h.laidOut());
        QVERIFY(tabTo(h.window.get(), QStringLiteral("policySwitch")));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("libraryRowTap")));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(detailSheet());
        QVERIFY(tabTo(h.window.get(), QStringLiteral("rec_play_btn")));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("detailSpeed")));
        // Space presses the focused speed chip, one step from 1.0x to 1.5x.
        pressKey(h.window.get(), Qt::Key_Space);
        auto* detailState = qvariant_cast<RecordingTranscriptDetailSheetState*>(detailSheet()->property("detail"));
        QTRY_COMPARE(detailState->speedLabel(), QStringLiteral("1.5x"));
    }
};

QUORVEX_TEST_MAIN(TestRecordingLibrary)
#include "tst_recording_library.moc"
