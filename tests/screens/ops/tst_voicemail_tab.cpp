// The voicemail page over the real controller, the fake service and the page's own
// (scripted) audio player, driven as a user would: the list and its "New" filter, a row
// opened and closed, playing (which fetches the audio, plays it from memory and marks the
// message heard), pause and resume, the slider, the end of playback, a second message
// started while the first still loads, audio that does not come, call back, the caller's
// history, delete behind its confirmation and a delete the service refuses, and the player
// let go with the page.

#include "controller/billing_area.h"
#include "controller/calls_state.h"
#include "controller/controller_fixture.h"
#include "screens/ops/ops_page_harness.h"
#include "screens/ops/voicemail_tab_state.h"
#include "support/test_main.h"
#include "widgets/sheet_catalog.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Path of the list read. Registering it again replaces the answer given in init(), but the page
// shows the new answer only after its next read.
const QString kList = QStringLiteral("/api/voicemails");

// Builds one entry as the service lists it. The duration is fixed at 75 seconds, so subtitles read
// "1:15" (one minute and 15 seconds) and the playback test reports a length of 75000 ms.
Json message(const char* id, const char* name, const char* number, const char* mailbox, bool heard, const char* transcript)
{
    return Json{{"id", id},           {"extension_number", mailbox}, {"caller_id", number},
                {"caller_name", name}, {"duration_sec", 75},          {"transcript", transcript},
                {"is_read", heard},    {"created_at", ""}};
}

// Three messages chosen to differ: vm_1 and vm_3 are unheard, which gives "New (2)"; vm_2 is heard
// and its caller's name is just the number; vm_3 sits in mailbox 1004 while the signed-in user has
// 1001, so its subtitle names the mailbox.
Json listAnswer()
{
    return Json::array({message("vm_1", "Maria Lopez", "+13125550142", "1001", false,
                                "Hi, this is Maria from Harbor View. Please call me back about the invoice."),
                        message("vm_2", "+17735550118", "+17735550118", "1001", true, ""),
                        message("vm_3", "Front Desk", "+16305550188", "1004", false, "Delivery at the back door.")});
}

} // namespace

// Each private slot is one test, run by Qt Test between init() and cleanup(), so no test sees the
// answers, player or page of another. The helpers above the slots are plain methods and are not
// run as tests. A test signs in, shows the page, waits for the list, then clicks through the
// harness and checks three places: the rows drawn, the page's state object and what the fake
// service or player recorded.
class TestVoicemailTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Works on `f`, so it is declared after it and is let go before the fixture is torn down.
    std::unique_ptr<OpsPageHarness> h;

    void signIn() { h->signIn(QStringLiteral("agent")); }
    bool show() { return h->show(QStringLiteral("screens/ops/VoicemailTab.qml"), QStringLiteral("voicemailTab"), 900, 1200); }
    void closePage() { h->close(); }
    // Read from the page's property at every call and null without a page, so tests use it only
    // after show() has succeeded.
    VoicemailTabState* state() const { return h->page ? qvariant_cast<VoicemailTabState*>(h->page->property("voicemail")) : nullptr; }
    // The last player in the fixture's list, or null while the list is empty. A test that must
    // outlive the page keeps its own QPointer instead of calling this again.
    FakeAudioBytesPlayer* player() const { return f.players.isEmpty() ? nullptr : f.players.last().data(); }
    QQuickItem* item(const QString& name) const { return h->item(name); }
    QQuickItem* row(const QString& id) const { return item(QStringLiteral("voicemailRow_") + id); }
    // The controls inside a row carry the same object names in every row, so a lookup has to start
    // from the row of the wanted message.
    QQuickItem* inRow(const QString& id, const QString& name) const { return h->childIn(QStringLiteral("voicemailRow_") + id, name); }
    QString textInRow(const QString& id, const QString& name) const { return h->textIn(QStringLiteral("voicemailRow_") + id, name); }
    bool click(QQuickItem* i) { return h->click(i); }
    QString noticeShown() const { return h->noticeShown(); }
    // The ids of the rows a user could use now, from top to bottom. It only asks about the three
    // known ids, so a row with another id would go unnoticed here.
    QStringList shownIds() const
    {
        QList<QQuickItem*> rows;
        // A row that is still there but hidden or disabled counts as gone.
        for (const QString& id : {QStringLiteral("vm_1"), QStringLiteral("vm_2"), QStringLiteral("vm_3")})
            if (QQuickItem* r = row(id); r && r->isVisible() && r->isEnabled())
                rows << r;
        // Sorted by position in the window, not by id, so comparing with an ordered list also
        // checks the order on screen. A refused delete, for example, must put vm_3 back below
        // vm_2.
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        QStringList ids;
        // Cuts the prefix off the object name again: "voicemailRow_vm_1" gives "vm_1".
        for (QQuickItem* r : rows)
            ids << r->objectName().mid(QStringLiteral("voicemailRow_").size());
        return ids;
    }
    // Asks the controller's own list, not the page, so it shows that the change reached the data.
    // An id that is not in the list gives false, the same as an unheard message.
    bool heard(const QString& id) const
    {
        for (const VoicemailItem& v : f.controller->billing()->voicemails())
            if (v.id == id)
                return v.isRead;
        return false;
    }
    // Looks for an open dialog among all objects of that name, since one that exists but is closed
    // must not count. Null means none is open.
    QObject* confirmDialog() const
    {
        for (QObject* o : h->window->findChildren<QObject*>(QStringLiteral("confirmDeleteDialog")))
            if (o->property("opened").toBool())
                return o;
        return nullptr;
    }
    // Waits up to five seconds for the dialog to be open before looking up the button. It returns
    // false on a timeout and does not fail the test itself, so callers wrap it in QVERIFY.
    bool pressDialogButton(const QString& name)
    {
        if (!QTest::qWaitFor([this] { return confirmDialog() != nullptr; }, 5000))
            return false;
        return click(item(name));
    }

private Q_SLOTS:
    // Runs before each test. The fixture comes first because the harness and the answers below are
    // built on it; a test may replace an answer later.
    void init()
    {
        f.setUp(this);
        h = std::make_unique<OpsPageHarness>(f);
        f.service->on("GET", kList, Reply::json(listAnswer()));
        for (const char* id : {"vm_1", "vm_2", "vm_3"}) {
            // The id at the end of the bytes tells the messages apart, so a test can see from the
            // player's bytes whose audio arrived: "RIFF....WAVEfmt vm_1" for vm_1. Nothing decodes
            // them, as the player is a fake.
            f.service->on("GET", QStringLiteral("/api/voicemails/%1/audio").arg(id),
                          Reply{200, QByteArray("RIFF....WAVEfmt ") + QByteArray(id), {{"Content-Type", "audio/wav"}}});
            // Marking as heard succeeds for all three. Deletes get no answer here; the delete test
            // registers its own.
            f.service->on("PUT", QStringLiteral("/api/voicemails/%1/read").arg(id), Reply::json(Json{{"ok", true}}));
        }
    }
    void cleanup()
    {
        // The page and its window go first, while the controller and service they use are still
        // there.
        h.reset();
        f.tearDown();
    }

    void listTitlesAndSubtitles()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds(), QStringList({"vm_1", "vm_2", "vm_3"}));
        // The subtitles below depend on this: a message for 1001 shows only its length, while one
        // for another mailbox adds "for" and the number.
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1001"));
        QCOMPARE(textInRow(QStringLiteral("vm_1"), QStringLiteral("voicemailTitle")), QStringLiteral("Maria Lopez"));
        QCOMPARE(textInRow(QStringLiteral("vm_1"), QStringLiteral("voicemailSubtitle")), QStringLiteral("1:15"));
        QCOMPARE(textInRow(QStringLiteral("vm_3"), QStringLiteral("voicemailSubtitle")),
                 QString::fromUtf8("1:15 \u00b7 for 1004"));
        QCOMPARE(textInRow(QStringLiteral("vm_2"), QStringLiteral("voicemailTitle")), QStringLiteral("+17735550118"));
        // The rows draw the card between them: each on a whole pixel, or the page shows
        // through as a seam across the card and its border.
        for (const QString& id : {QStringLiteral("vm_1"), QStringLiteral("vm_2"), QStringLiteral("vm_3")}) {
            const qreal top = row(id)->mapToScene({0, 0}).y();
            const qreal height = row(id)->height();
            // The tolerance allows only for floating-point noise. A top of 120.5 rounds to 121, is
            // 0.5 away and fails.
            QVERIFY2(std::abs(top - std::round(top)) < 1e-6, qPrintable(id + QStringLiteral(" at ") + QString::number(top)));
            QVERIFY2(std::abs(height - std::round(height)) < 1e-6, qPrintable(id + QStringLiteral(" ") + QString::number(height)));
        }
        QVERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailUnheard"))->isVisible());
        QVERIFY(!inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailUnheard"))->isVisible());
        QVERIFY(!inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailTranscript"))->isVisible());
        // A closed row cuts the transcript at four lines; once opened, the limit only has to be
        // higher than that.
        QCOMPARE(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailTranscript"))->property("maximumLineCount").toInt(), 4);
        // The number counts unheard messages, here vm_1 and vm_3, and not all three.
        QCOMPARE(item(QStringLiteral("voicemailFilterNew"))->property("text").toString(), QStringLiteral("New (2)"));
        QVERIFY(!inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailActions"))->isVisible());

        // Opening a row shows the whole transcript and the actions; again closes it.
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailRowTap"))));
        QTRY_VERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailActions"))->isVisible());
        QVERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailTranscript"))->property("maximumLineCount").toInt() > 4);
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailRowTap"))));
        QTRY_VERIFY(!inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailActions"))->isVisible());
    }

    // The page has two different empty texts: one when the filter hides every message and one when
    // there are no messages at all.
    void emptyStates()
    {
        // Replaced before signing in, so the first read already gets a single heard message.
        f.service->on("GET", kList, Reply::json(Json::array({message("vm_2", "", "+17735550118", "1001", true, "")})));
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds(), QStringList({"vm_2"}));
        // With nothing unheard the filter drops its number and does not read "New (0)".
        QCOMPARE(item(QStringLiteral("voicemailFilterNew"))->property("text").toString(), QStringLiteral("New"));
        QVERIFY(click(item(QStringLiteral("voicemailFilterNew"))));
        // The item is looked up first, because it may not have been made yet while the check is
        // being retried.
        QTRY_VERIFY(item(QStringLiteral("voicemailEmpty")) && item(QStringLiteral("voicemailEmpty"))->isVisible());
        QCOMPARE(item(QStringLiteral("voicemailEmptyTitle"))->property("text").toString(), QStringLiteral("No new voicemail"));
        QCOMPARE(item(QStringLiteral("voicemailEmptyBody"))->property("text").toString(), QStringLiteral("You've listened to everything."));

        f.service->on("GET", kList, Reply::json(Json::array()));
        // Back to "All" before the refresh, since under "New" the page would have the other empty
        // text to show.
        QVERIFY(click(item(QStringLiteral("voicemailFilterAll"))));
        QVERIFY(click(item(QStringLiteral("voicemailRefresh"))));
        QTRY_COMPARE(item(QStringLiteral("voicemailEmptyTitle"))->property("text").toString(), QStringLiteral("No voicemail yet"));
        QCOMPARE(item(QStringLiteral("voicemailEmptyBody"))->property("text").toString(),
                 QStringLiteral("Messages callers leave for you show up here."));
    }

    // Playing fetches the audio, plays it from memory and marks the message heard; under
    // "New" it stays while open and leaves when closed.
    void playingMarksHeardAndStaysWhileOpen()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        QVERIFY(click(item(QStringLiteral("voicemailFilterNew"))));
        QTRY_COMPARE(shownIds(), QStringList({"vm_1", "vm_3"}));

        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        // QList's value() gives an empty string for an index out of range, so the check can be
        // retried while no command has been recorded yet. Only the first four letters are
        // compared, whatever follows "play".
        QTRY_COMPARE(player()->commands.value(player()->commands.size() - 1).left(4), QStringLiteral("play"));
        QCOMPARE(player()->bytes, QByteArray("RIFF....WAVEfmt vm_1"));
        QTRY_VERIFY(heard(QStringLiteral("vm_1")));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/voicemails/vm_1/read")), 1);
        // Parsed and written out again, so spacing does not matter, but an extra field in the body
        // would still fail the comparison.
        QCOMPARE(json::parse(f.service->requestsTo("PUT", QStringLiteral("/api/voicemails/vm_1/read")).last().body)->dump(),
                 std::string(R"({"is_read":true})"));
        // One of the two unheard messages has now been heard: 2 - 1 = 1.
        QCOMPARE(item(QStringLiteral("voicemailFilterNew"))->property("text").toString(), QStringLiteral("New (1)"));
        QCOMPARE(shownIds(), QStringList({"vm_1", "vm_3"})); // open, so still listed
        QVERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailActions"))->isVisible());

        // The length arrives: the playback row, the slider and the clocks.
        player()->loaded(75000);
        // Positions are in milliseconds: 15000 of 75000 shows as "0:15" of "1:15".
        player()->playedTo(15000);
        QTRY_VERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailProgress"))->isVisible());
        QCOMPARE(textInRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPosition")), QStringLiteral("0:15"));
        QCOMPARE(textInRow(QStringLiteral("vm_1"), QStringLiteral("voicemailTotal")), QStringLiteral("1:15"));
        QCOMPARE(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))->property("playing").toBool(), true);

        // The slider seeks the player and moves the position at once.
        QQuickItem* slider = inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailSlider"));
        QCOMPARE(slider->property("to").toDouble(), 75000.0);
        // Called on the state directly, with a fraction as a slider can give. The player gets
        // whole milliseconds: 42000.4 becomes "seek 42000", shown as "0:42".
        state()->seek(42000.4);
        QCOMPARE(player()->commands.last(), QStringLiteral("seek 42000"));
        // Compared without waiting and before the fake player reports a new position, so the page
        // must have set it itself.
        QCOMPARE(textInRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPosition")), QStringLiteral("0:42"));
        QCOMPARE(slider->property("value").toDouble(), 42000.0);

        // Pause and resume.
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        QCOMPARE(player()->commands.last(), QStringLiteral("pause"));
        QCOMPARE(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))->property("playing").toBool(), false);
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        QCOMPARE(player()->commands.last(), QStringLiteral("resume"));

        // The end: back to idle; the next press fetches again.
        player()->finish();
        QTRY_VERIFY(!inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailProgress"))->isVisible());
        QVERIFY(state()->audioId().isEmpty());
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        // The second request shows that the audio is not kept after playback ends; the first one
        // came from the first press.
        QTRY_COMPARE(f.service->countOf("GET", QStringLiteral("/api/voicemails/vm_1/audio")), 2);
        QCOMPARE(f.service->countOf("PUT", QStringLiteral("/api/voicemails/vm_1/read")), 1); // heard already

        // Closing the open row takes the heard message off the "New" list.
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailRowTap"))));
        QTRY_COMPARE(shownIds(), QStringList({"vm_3"}));
    }

    // Only the newest start plays; audio that does not come says so.
    void secondStartWinsAndMissingAudioSaysSo()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        // Replaces vm_1's audio with an answer the service keeps back until releaseHeld(), so that
        // vm_3 can be started while vm_1 is still loading.
        f.service->on("GET", QStringLiteral("/api/voicemails/vm_1/audio"),
                      Reply::held(Reply{200, QByteArray("RIFF-first"), {{"Content-Type", "audio/wav"}}}));
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        QTRY_VERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))->property("loading").toBool());
        QVERIFY(click(inRow(QStringLiteral("vm_3"), QStringLiteral("voicemailPlay"))));
        QTRY_COMPARE(player()->bytes, QByteArray("RIFF....WAVEfmt vm_3"));
        // The service must have received vm_1's request before the release, or there would be no
        // answer to let go.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        // Gives the late answer time to arrive. Without this wait the checks below could pass
        // simply because nothing had come yet.
        QVERIFY(f.roundTrip());
        QCOMPARE(player()->bytes, QByteArray("RIFF....WAVEfmt vm_3"));
        QCOMPARE(player()->commands.filter(QStringLiteral("play")).size(), 1);
        QCOMPARE(state()->audioId(), QStringLiteral("vm_3"));
        QVERIFY(!inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))->property("loading").toBool());
        // A start that was overtaken never played, so its message stays unheard.
        QVERIFY(!heard(QStringLiteral("vm_1")));

        f.service->on("GET", QStringLiteral("/api/voicemails/vm_2/audio"), Reply::json(404, Json{{"error", "gone"}}));
        QVERIFY(click(inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailPlay"))));
        QTRY_COMPARE(noticeShown(), QStringLiteral("Could not load this voicemail. Try again."));
        // vm_3 was the current message before this press. The failed start does not bring it back:
        // no message is current and none is loading.
        QVERIFY(state()->audioId().isEmpty());
        QVERIFY(!state()->loadingAudio());
    }

    void callBackAndHistory()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        // The signal is declared in QML and has no C++ member pointer, so the spy takes its
        // signature as text. It has to exist before the click that sends the signal.
        QSignalSpy requests(h->page, SIGNAL(sheetRequested(int, QVariant)));
        QVERIFY(click(inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailRowTap"))));
        QTRY_VERIFY(inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailHistory"))->isVisible());
        QVERIFY(click(inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailHistory"))));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toInt(), int(SheetCatalog::CrmCaller));
        QCOMPARE(requests[0][1].toMap().value(QStringLiteral("number")).toString(), QStringLiteral("+17735550118"));
        QVERIFY(!requests[0][1].toMap().contains(QStringLiteral("callUuid")));

        // A caller named by number is called without a label.
        QVERIFY(click(inRow(QStringLiteral("vm_2"), QStringLiteral("voicemailCallBack"))));
        // The call starts some time after the click; waiting here also makes sure there is a call
        // before the next lines read from it.
        QTRY_VERIFY(f.controller->call()->activeCall());
        QCOMPARE(f.controller->call()->activeCall()->number, QStringLiteral("+17735550118"));
        // No label given: the controller names the number itself.
        QCOMPARE(f.controller->call()->activeCall()->label, QStringLiteral("Carrier PSTN Route"));
    }

    // The counterpart to vm_2 above: this caller has a name that differs from the number, and it
    // must reach the call as its label.
    void callBackCarriesTheName()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailRowTap"))));
        QTRY_VERIFY(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailCallBack"))->isVisible());
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailCallBack"))));
        QTRY_VERIFY(f.controller->call()->activeCall());
        QCOMPARE(f.controller->call()->activeCall()->label, QStringLiteral("Maria Lopez"));
    }

    // Deleting the playing message stops it and the row goes at once; a refused delete brings
    // it back where it was, with the service's text on the page, once.
    void deleteAndARefusedDelete()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailPlay"))));
        QTRY_COMPARE(state()->audioId(), QStringLiteral("vm_1"));
        // Loading has to be over first, so that the later "stop" is for a message being played and
        // not for a fetch still under way.
        QTRY_VERIFY(!state()->loadingAudio());

        // Cancel keeps it.
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailDelete"))));
        QTRY_VERIFY(confirmDialog());
        QCOMPARE(item(QStringLiteral("confirmDeleteTitle"))->property("text").toString(), QStringLiteral("Delete this voicemail?"));
        QVERIFY(pressDialogButton(QStringLiteral("confirmDeleteCancel")));
        QTRY_VERIFY(!confirmDialog());
        // What the press could have sent arrives before a later round trip's answer.
        QVERIFY(f.roundTrip());
        QCOMPARE(shownIds().size(), 3);
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/voicemails/vm_1")), 0);

        // Registered only now, after the cancelled attempt has been shown to send no request.
        f.service->on("DELETE", QStringLiteral("/api/voicemails/vm_1"), Reply::json(Json{{"ok", true}}));
        QVERIFY(click(inRow(QStringLiteral("vm_1"), QStringLiteral("voicemailDelete"))));
        QVERIFY(pressDialogButton(QStringLiteral("confirmDeleteAction")));
        QTRY_COMPARE(shownIds(), QStringList({"vm_2", "vm_3"}));
        QCOMPARE(player()->commands.last(), QStringLiteral("stop"));
        QVERIFY(state()->audioId().isEmpty());
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/voicemails/vm_1")), 1);

        // The refusal is held so that both states can be seen: the row gone while the request is
        // open, then back once the 409 arrives. An immediate answer could restore the row before
        // the first check.
        f.service->on("DELETE", QStringLiteral("/api/voicemails/vm_3"),
                      Reply::held(Reply::json(409, Json{{"error", "This voicemail is on legal hold."}})));
        // The actions are visible only in an open row. vm_1 was opened by playing it, but vm_3 has
        // to be opened by a tap.
        QVERIFY(click(inRow(QStringLiteral("vm_3"), QStringLiteral("voicemailRowTap"))));
        QTRY_VERIFY(inRow(QStringLiteral("vm_3"), QStringLiteral("voicemailDelete"))->isVisible());
        QVERIFY(click(inRow(QStringLiteral("vm_3"), QStringLiteral("voicemailDelete"))));
        QVERIFY(pressDialogButton(QStringLiteral("confirmDeleteAction")));
        QTRY_COMPARE(shownIds(), QStringList({"vm_2"}));
        // Gone from the list at once; released only once the service holds the request.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QTRY_COMPARE(shownIds(), QStringList({"vm_2", "vm_3"}));
        QTRY_COMPARE(noticeShown(), QStringLiteral("This voicemail is on legal hold."));
        QVERIFY(f.controller->takeLastActionError().toString().isEmpty()); // the page showed it; the shell will not
    }

    void playbackStopsWhenThePageGoes()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        QVERIFY(click(inRow(QStringLiteral("vm_3"), QStringLiteral("voicemailPlay"))));
        QTRY_VERIFY(player() && !player()->bytes.isEmpty());
        // A QPointer turns null when its object is destroyed, which is what the last check waits
        // for; a plain pointer would be left dangling.
        QPointer<FakeAudioBytesPlayer> made = player();
        closePage();
        QTRY_VERIFY(!made);
    }

    // Goes through the page with Tab, Space and Return only, in the order the controls take the
    // focus: filter, refresh, then the first row and its actions.
    void keyboardWorksTheRows()
    {
        signIn();
        QVERIFY(show());
        QTRY_COMPARE(shownIds().size(), 3);
        QVERIFY(tabTo(h->window, QStringLiteral("voicemailFilterNew")));
        pressKey(h->window, Qt::Key_Space);
        QTRY_VERIFY(state()->onlyNew());
        QVERIFY(tabTo(h->window, QStringLiteral("voicemailRefresh")));
        QQuickItem* tap = tabTo(h->window, QStringLiteral("voicemailRowTap"));
        QVERIFY(tap);
        pressKey(h->window, Qt::Key_Return);
        // Under "New" the first row is vm_1, so the first row reached after the refresh button is
        // the one that opens.
        QTRY_COMPARE(state()->expandedId(), QStringLiteral("vm_1"));
        QVERIFY(tabTo(h->window, QStringLiteral("voicemailPlay")));
        pressKey(h->window, Qt::Key_Space);
        QTRY_COMPARE(state()->audioId(), QStringLiteral("vm_1"));
        // Playing marks vm_1 heard while the "New" filter is on. Its row stays because it is open,
        // so the remaining actions can still be reached.
        QVERIFY(tabTo(h->window, QStringLiteral("voicemailCallBack")));
        QVERIFY(tabTo(h->window, QStringLiteral("voicemailDelete")));
    }
};

QUORVEX_TEST_MAIN(TestVoicemailTab)
#include "tst_voicemail_tab.moc"
