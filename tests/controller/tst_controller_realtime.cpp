// The realtime area against the fake service's real WebSocket: the socket's URL, the
// connection changes, the event routing (announced calls and the bound on their ring,
// meeting invitations, live-call events, staff-chat events), the staff-chat feed's delivery
// rules, the staff-chat notifications and unread count, the message threads, and what
// sign-out and the end of a call clear.

#include "controller/ai_area.h"
#include "controller/controller_fixture.h"
#include "services/call_alert_service.h"
#include "services/realtime_socket_io.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

// Lets `Reply` be a test data column: addColumn<Reply>() and QFETCH need its metatype. The macro
// has to stand outside every namespace and before the first use.
Q_DECLARE_METATYPE(quorvex::testing::Reply)

namespace {

// The entry the fake tone player logs when the ring starts; counting it tells how often the phone
// rang.
const QString kRing = QStringLiteral("play:") + CallAlertService::kRingAsset;
const int kCallNotice = CallAlertService::kIncomingCallNotificationId;

// Reads the name out of the envelope the feed delivers, an object with "event" and "data".
QString eventName(const Json& event) { return textAt(event, "event"); }

// The sample user with another extension. An empty string stands for a user who has none
// registered, which the announced-call rows make use of.
Json userWithExtension(const QString& extension)
{
    Json user = sampleUser();
    user["extension_number"] = json::str(extension);
    return user;
}

// Wraps a message as the data of a "team:message" event in room_ops. The extra fields are written
// last, so they may also replace "room_id" or "message".
Json chatMessage(const Json& message, const Json& extra = Json::object())
{
    Json data = Json::object();
    data["room_id"] = "room_ops";
    data["message"] = message;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data[it.key()] = it.value();
    return data;
}

// A message that should notify: its sender is not the signed-in user, whose id is usr_agent, and
// its kind is "user". The rows that must stay silent change one of these. The body is a Json
// value, so a row can pass converted text.
Json fromColleague(const Json& body = "Chair 3 is free")
{
    Json m = Json::object();
    m["id"] = "msg_1";
    m["sender_id"] = "usr_hygienist";
    m["sender_name"] = "Priya Shah";
    m["kind"] = "user";
    m["body"] = body;
    return m;
}

} // namespace

// Most tests sign in against the fake service, push events down its real WebSocket and look at the
// result in the controller, in the log of shown notifications and in the log of tones. Delivery is
// asynchronous, so a test either polls with QTRY or goes through route(), which returns only after
// the event was handled.
class TestControllerRealtime : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

    CallState* call() const { return f.controller->call(); }

    // Signs in and waits for the socket and for the reads that follow. On return there has been
    // exactly one read of the threads and two of the unread count; tests that later expect a total
    // of two thread reads build on that.
    void signInConnected(const Json& user = sampleUser(), const QString& token = makeJwt(3600))
    {
        f.signIn(token, QStringLiteral("refresh-1"), true, user);
        // The connection itself asks for the unread count, so the second of the two reads below
        // cannot come before the socket is up.
        QTRY_VERIFY(f.controller->realtimeConnected());
        // The refresh's reads are in.
        QTRY_COMPARE(threadReads(), 1);
        QTRY_COMPARE(unreadReads(), 2); // the refresh's and the connection's
    }

    // Waits until no unread-count read runs (the sign-in's may still): from here each event
    // that counts starts a read of its own, or marks the one running stale.
    void settleUnreadReads() { QCoro::waitFor(f.controller->fetchTeamUnread()); }

    // Both count from the fixture's setup and so include the sign-in's own reads; tests compare
    // with a baseline or allow for those.
    int threadReads() const { return f.service->countOf("GET", QStringLiteral("/api/messages/threads")); }
    int unreadReads() const { return f.service->countOf("GET", QStringLiteral("/api/team/unread")); }

    // Pushes the event and a marker behind it; returns once the marker reached the feed,
    // so the event has been routed.
    void route(const QString& event, const Json& data)
    {
        // The listener holds a reference to this local counter, so its subscription must end with
        // the function; being a local as well, it does.
        int markers = 0;
        TeamEventFeed::Subscription marker = f.controller->teamEvents().listen([&markers](const Json& e) {
            if (eventName(e) == QLatin1String("team:marker"))
                ++markers;
        });
        // Both events travel over the same connection in order. The marker's arrival therefore
        // proves that the event before it was handled, even where that event leaves no trace. The
        // marker begins with "team:", so it is counted as unread activity itself.
        f.service->pushEvent(event, data);
        f.service->pushEvent(QStringLiteral("team:marker"), Json::object());
        QTRY_COMPARE(markers, 1);
    }

    // The player is stopped before each ring starts: stopped means after the last ring.
    bool ringStopped() const { return f.tones->lastIndexOf(QStringLiteral("stop")) > f.tones->lastIndexOf(kRing); }

    // Counts every showing in the log, replacements under the same id included, whereas `visible`
    // holds just the latest notification for an id.
    int shown(int id) const { return int(f.notifications->log.count(QStringLiteral("show:%1").arg(id))); }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void socketUrlFromTheSession()
    {
        // The token goes into the query encoded; the plain-HTTP service keeps its port.
        const QString token = makeJwt(3600) + QStringLiteral("+/=");
        signInConnected(sampleUser(), token);
        QCOMPARE(f.service->webSocketTargets().size(), 1);
        // The token ends in "+/=" so that encoding matters: a bare "+" in a query may be read back
        // as a space, and the service would see another token.
        const QString expected = QStringLiteral("/ws?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
        QCOMPARE(f.service->webSocketTargets().first(), expected);
        // Checks the expectation itself: the three characters must have become %2B, %2F and %3D,
        // or the comparison above would prove nothing about encoding.
        QVERIFY(expected.endsWith(QLatin1String("%2B%2F%3D")));
        QCOMPARE(f.controller->realtimeSocket()->url().value_or(QString()),
                 QStringLiteral("ws://127.0.0.1:%1").arg(f.service->port()) + expected);
    }

    void socketConnectionPublishesReconnected()
    {
        // The total arrives as text here and is still expected as the number 7.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", "7"}}));
        QList<Json> events;
        // Subscribed before signing in, because nothing is replayed: a listener added after the
        // connection would not see its event.
        TeamEventFeed::Subscription listening = f.controller->teamEvents().listen([&events](const Json& e) { events << e; });
        QSignalSpy realtime(f.controller, &QuorvexController::realtimeChanged);
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(events.size(), 1);
        // The first connection is announced under the same name as a later one, with an empty data
        // object, so listeners need a single rule for "load again".
        QCOMPARE(json::dump(events.first()), QByteArray(R"({"event":"team:reconnected","data":{}})"));
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 7);
        // Clears the signals of the sign-in, so that what is counted next comes from the dropped
        // connection.
        realtime.clear();
        f.service->dropWebSockets();
        QTRY_VERIFY(!f.controller->realtimeConnected());
        QVERIFY(realtime.size() >= 1);
        // The socket comes back by itself: published and counted again.
        const int unreadReads = f.service->countOf("GET", QStringLiteral("/api/team/unread"));
        // The second event needs no call from the test: the socket connects again on its own after
        // the drop.
        QTRY_COMPARE(events.size(), 2);
        QVERIFY(f.controller->realtimeConnected());
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/team/unread")) > unreadReads);
    }

    // An announcement rings when its extension equals the user's and no call is ringing or active.
    // The texts are empty in the rows that must stay silent.
    void announcedCall_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("state");
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("rings");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        Json own = {{"extension_number", "1002"}, {"caller_number", "+15550100"}, {"caller_name", "Dana Reyes"}};
        QTest::newRow("own extension") << "1002" << "idle" << own << true << "Incoming Call • +15550100"
                                       << "Dana Reyes → Ext 1002";
        // Numbers sent as JSON numbers are read as text, so 1002 matches "1002". With no caller
        // name, the number 5550100 stands in for it in the body.
        QTest::newRow("number as a number") << "1002" << "idle" << Json{{"extension_number", 1002}, {"caller_number", 5550100}}
                                            << true << "Incoming Call • 5550100" << "5550100 → Ext 1002";
        // Without a number or a name both places read "Incoming".
        QTest::newRow("no caller fields") << "1002" << "idle" << Json{{"extension_number", "1002"}} << true
                                          << "Incoming Call • Incoming" << "Incoming → Ext 1002";
        QTest::newRow("another extension") << "1002" << "idle" << Json{{"extension_number", "1003"}, {"caller_number", "1"}}
                                           << false << "" << "";
        QTest::newRow("while a call rings") << "1002" << "ringing" << own << false << "" << "";
        QTest::newRow("while a call is active") << "1002" << "active" << own << false << "" << "";
        // An absent extension reads as empty. It equals the empty extension of this user and
        // rings, while in the next row it differs from "1002" and does not.
        QTest::newRow("no extension, none registered") << "" << "idle" << Json{{"caller_number", "+15550111"}} << true
                                                       << "Incoming Call • +15550111" << "+15550111 → Ext ";
        QTest::newRow("no extension, one registered") << "1002" << "idle" << Json{{"caller_number", "+15550111"}}
                                                      << false << "" << "";
    }

    void announcedCall()
    {
        QFETCH(QString, extension);
        QFETCH(QString, state);
        QFETCH(Json, data);
        QFETCH(bool, rings);
        signInConnected(userWithExtension(extension));
        // Declared outside the branches so that the fake call still exists while the announcement
        // is routed and checked.
        std::unique_ptr<FakeSipCall> sipCall;
        if (state == QLatin1String("ringing")) {
            sipCall = f.ringIn(QStringLiteral("c-1"), QStringLiteral("1003"));
            QTRY_VERIFY(call()->incomingCallAlert());
        } else if (state == QLatin1String("active")) {
            // The active call is put straight into the call state, as the routing looks at that
            // and not at how the call came about.
            ActiveSoftphoneCall active;
            active.callUuid = QStringLiteral("c-0");
            active.number = QStringLiteral("1003");
            call()->setActiveCall(active);
        }
        // A call that already rings has shown its own notice and played its own ring. The silent
        // rows therefore compare with these baselines and not with 0.
        const int noticesBefore = shown(kCallNotice);
        const int ringsBefore = int(f.tones->count(kRing));
        QSignalSpy calls(call(), &CallState::incomingCallAlertChanged);

        // By the time this returns the announcement has been handled, so the silent rows can be
        // checked at once without a waiting period.
        route(QStringLiteral("mobile:incoming_call"), data);
        if (!rings) {
            QCOMPARE(shown(kCallNotice), noticesBefore);
            QCOMPARE(int(f.tones->count(kRing)), ringsBefore);
            return;
        }
        // The rows that ring all start idle, so the totals are those of this one announcement.
        QTRY_COMPARE(shown(kCallNotice), 1);
        QCOMPARE(f.tones->count(kRing), 1);
        const LocalNotification notice = f.notifications->visible.value(kCallNotice);
        QTEST(notice.title, "title");
        QTEST(notice.body, "body");
        // Only the SIP INVITE makes the ringing call the banner shows.
        QVERIFY(!call()->incomingCallAlert());
        QCOMPARE(calls.size(), 0);
    }

    // However often the service announces one call, it rings once; another call rings.
    void anAnnouncedCallRingsOnce()
    {
        signInConnected();
        // The "call_uuid" tells one announced call from another. The caller's number would not do,
        // as the second call below comes from the same one.
        const Json announcement{{"extension_number", "1002"}, {"caller_number", "+15550100"}, {"call_uuid", "c-77"}};
        for (int i = 0; i < 5; ++i)
            route(QStringLiteral("mobile:incoming_call"), announcement);
        Json another = announcement;
        another["call_uuid"] = "c-78";
        route(QStringLiteral("mobile:incoming_call"), another);
        // The second call's ring comes after every repeat of the first was routed.
        QTRY_COMPARE(shown(kCallNotice), 2);
        // Six announcements and two rings: one for c-77, whose four repeats are dropped, and one
        // for c-78.
        QCOMPARE(f.tones->count(kRing), 2);
    }

    // Names from the socket are the sender's to choose: shown without control or direction
    // characters and cut to a line; the number stays as it came.
    void namesFromTheSocketAreBounded()
    {
        // Sends the same overlong name by two ways, as a caller and as a chat sender, and expects
        // the same bounded text from both.
        signInConnected();
        // Holds a right-to-left override, which would display the file name reversed, then a NUL
        // character and 300000 letters.
        const QString hostile = QStringLiteral("Ann \u202Egnp.exe") + QChar(0) + QString(300000, QLatin1Char('x'));
        // The expected text: "Ann gnp.exe" is 11 characters once the two control characters are
        // gone, 53 letters fill it up to 64, and the ellipsis follows as the 65th.
        const QString shown = (QStringLiteral("Ann gnp.exe") + QString(100, QLatin1Char('x'))).left(64) + QStringLiteral("…");
        // Mend: the number kept a right-to-left override in the notification's title.
        route(QStringLiteral("mobile:incoming_call"),
              Json{{"extension_number", "1002"}, {"caller_number", "+1555\u202e01\u200b00\x07"},
                   {"caller_name", json::str(hostile)}});
        QTRY_VERIFY(f.notifications->visible.contains(kCallNotice));
        // The override, the zero-width space and the bell character are taken out of the number,
        // which leaves +15550100.
        QCOMPARE(f.notifications->visible.value(kCallNotice).title, QStringLiteral("Incoming Call • +15550100"));
        QCOMPARE(f.notifications->visible.value(kCallNotice).body, shown + QStringLiteral(" → Ext 1002"));

        Json message = fromColleague();
        message["sender_name"] = json::str(hostile);
        route(QStringLiteral("team:message"), chatMessage(message));
        // The id of a chat notification is derived from the room, so the notifications of one room
        // replace each other.
        const int id = CallAlertService::chatNotificationId(QStringLiteral("room_ops"));
        QTRY_VERIFY(f.notifications->visible.contains(id));
        QCOMPARE(f.notifications->visible.value(id).title, shown);
    }

    // A flood of staff-chat events: one unread read at a time (and one more for what came
    // meanwhile), and the room's notifications folded into one at a time, the latest last.
    void aFloodOfStaffChatIsCoalesced()
    {
        // A short window keeps the test quick, yet is long enough for many of the 200 messages to
        // fall into one.
        Timing::set(Delay::ChatNoticeFold, 300ms);
        signInConnected();
        // Without this a read left over from the sign-in could take up the first event, and the
        // exact counts below would be off by one.
        settleUnreadReads();
        const int readsBefore = unreadReads();
        const int id = CallAlertService::chatNotificationId(QStringLiteral("room_ops"));
        // The first read is held, so it stays in flight for the whole flood and all later events
        // meet a running read.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::held(Reply::json(Json{{"unread_total", 9}})));
        const int messages = 200;
        QElapsedTimer flood;
        flood.start();
        for (int i = 0; i < messages; ++i)
            f.service->pushEvent(QStringLiteral("team:message"), chatMessage(fromColleague(json::str(QStringLiteral("Line %1").arg(i)))));
        QTRY_COMPARE_WITH_TIMEOUT(f.notifications->visible.value(id).body, QStringLiteral("Line %1").arg(messages - 1), 20000);
        // At most one notification per fold window, and the first at once.
        const int windows = int(flood.elapsed() / 300) + 2;
        // The allowance grows with the time the flood took: 900 ms make 3 full windows plus 2, so
        // at most 5 notifications for the 200 messages.
        QVERIFY2(shown(id) <= windows, qPrintable(QStringLiteral("%1 notifications").arg(shown(id))));

        QTRY_COMPARE(f.service->heldCount(), 1);
        // 200 events, one request so far: the others only marked the running read as out of date.
        QCOMPARE(unreadReads(), readsBefore + 1);
        // The read in flight lands; the events that came meanwhile ask for exactly one more.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 11}}));
        // The answer was replaced before this release, so the follow-up read is answered at once
        // and not held as well.
        f.service->releaseHeld();
        // The held read brings 9 and the one after it 11. Seeing 11 proves that the count is asked
        // again after the flood and does not rest on an answer from its beginning.
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 11);
        QCOMPARE(unreadReads(), readsBefore + 2);
    }

    void announcedRingEndsWithoutAnInvite()
    {
        // This delay bounds the wait for the SIP INVITE that an announcement promises; 250 ms let
        // the test see it run out.
        Timing::set(Delay::SipTransactionTimeout, 250ms);
        signInConnected();
        route(QStringLiteral("mobile:incoming_call"), Json{{"extension_number", "1002"}, {"caller_number", "+15550100"}});
        QTRY_COMPARE(f.tones->count(kRing), 1);
        // Checked first, so that the stop seen next is the one at the end of the wait and not the
        // stop that comes before each ring.
        QVERIFY(!ringStopped());
        QTRY_VERIFY(ringStopped());
        // The notice has to go together with the ring; one left behind would offer a call that no
        // longer exists.
        QVERIFY(f.notifications->log.contains(QStringLiteral("cancel:%1").arg(kCallNotice)));
        QVERIFY(!f.notifications->visible.contains(kCallNotice));
    }

    void announcedRingTakenOverByTheInvite()
    {
        Timing::set(Delay::SipTransactionTimeout, 250ms);
        signInConnected();
        route(QStringLiteral("mobile:incoming_call"), Json{{"extension_number", "1002"}, {"caller_number", "+15550100"}});
        // The INVITE arrives before the 250 ms are over and from the announced number, and so
        // takes the ring over.
        std::unique_ptr<FakeSipCall> sipCall = f.ringIn(QStringLiteral("c-1"), QStringLiteral("+15550100"));
        QTRY_VERIFY(call()->incomingCallAlert());
        // Past the wait for the announced INVITE: the call it announced rings on until it is
        // answered or declined.
        QVERIFY(waitPast(2 * Timing::of(Delay::SipTransactionTimeout)));
        // After twice the wait the phone still rings: the timer of the announcement may not
        // silence a call that really came in.
        QVERIFY(!ringStopped());
        QVERIFY(f.notifications->visible.contains(kCallNotice));
        f.controller->declineIncomingCall();
        // Declining stops the ring within the call, with no event loop in between, hence no QTRY
        // here.
        QVERIFY(ringStopped());
    }

    // An invitation counts when its list names the user or when it has no names at all. The other
    // rows feed absent or odd fields one at a time to pin their defaults: channel "quorvex_group",
    // 3 participants, and the user's own extension as the numeric uid.
    void meetingInvite_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("uid");
        QTest::addColumn<QString>("joinUrl");
        QTest::addColumn<int>("participants");
        QTest::addColumn<QString>("note");

        Json full = Json::object();
        full["invited_extensions"] = Json::array({"1003", "1002"});
        full["channel_name"] = "implant_case_review";
        full["join_url"] = "https://meet.northwind-dental.test/j/42";
        full["participant_count"] = 4;
        full["host_extension"] = "1001";
        QTest::newRow("names us") << "1002" << full << true << "implant_case_review" << 1002
                                  << "https://meet.northwind-dental.test/j/42" << 4
                                  << "Invited by Ext 1001 to Agora Group Room implant_case_review";
        QTest::newRow("names others only") << "1002" << Json{{"invited_extensions", Json::array({"1003", "1004"})}}
                                           << false << "" << 0 << "" << 0 << "";
        // The number 1002 in the list matches the extension "1002". The note is built from the
        // fields as sent: with none given it keeps two spaces after "Ext" and ends with a space,
        // and it does not take the default channel name.
        QTest::newRow("names us as a number") << "1002" << Json{{"invited_extensions", Json::array({1002})}} << true
                                              << "quorvex_group" << 1002 << "" << 3
                                              << "Invited by Ext  to Agora Group Room ";
        QTest::newRow("names nobody: every default") << "1002" << Json::object() << true << "quorvex_group" << 1002 << ""
                                                     << 3 << "Invited by Ext  to Agora Group Room ";
        // An empty list invites everybody, just as an absent one does, and a count of "7" sent as
        // text is read as 7.
        QTest::newRow("empty list, count as text") << "1002"
                                                   << Json{{"invited_extensions", Json::array()}, {"participant_count", "7"}}
                                                   << true << "quorvex_group" << 1002 << "" << 7
                                                   << "Invited by Ext  to Agora Group Room ";
        // A negative whole number is read and raised to 0, while a fraction or a word in the next
        // rows is not read at all and gives the default of 3.
        QTest::newRow("negative count") << "1002" << Json{{"participant_count", -5}} << true << "quorvex_group"
                                        << 1002 << "" << 0 << "Invited by Ext  to Agora Group Room ";
        QTest::newRow("fractional count") << "1002" << Json{{"participant_count", 4.5}} << true << "quorvex_group"
                                          << 1002 << "" << 3 << "Invited by Ext  to Agora Group Room ";
        QTest::newRow("count as a word") << "1002" << Json{{"participant_count", "seven"}} << true << "quorvex_group"
                                         << 1002 << "" << 3 << "Invited by Ext  to Agora Group Room ";
        // A plain string is not taken as a list of one, even though it equals our extension: the
        // invitation counts as meant for others.
        QTest::newRow("list that is not one") << "1002" << Json{{"invited_extensions", "1002"}} << false << "" << 0 << ""
                                              << 0 << "";
        // The uid has to be a number, so an extension that cannot be converted falls back to 1001.
        QTest::newRow("extension that is no number") << "front-desk" << Json::object() << true << "quorvex_group" << 1001
                                                     << "" << 3 << "Invited by Ext  to Agora Group Room ";
        // Mend: fields of 300 KB were kept whole. Shown fields are bounded and plain; a link
        // too long to be one is left out.
        Json hostile = Json::object();
        // The expected channel is "room" and 116 letters, 120 characters in all, plus the
        // ellipsis; the override character does not count, as it is removed before the cut.
        hostile["channel_name"] = "room\u202e" + std::string(300000, 'r');
        // A link is either kept whole or left out. Cut short it would still look like a link but
        // lead somewhere else, so the expected value is empty.
        hostile["join_url"] = "https://meet.test/" + std::string(300000, 'j');
        hostile["host_extension"] = "10\u202e01";
        const QString channel = QStringLiteral("room") + QString(116, QLatin1Char('r')) + QStringLiteral("…");
        QTest::newRow("hostile sizes") << "1002" << hostile << true << channel << 1002 << "" << 3
                                       << "Invited by Ext 1001 to Agora Group Room " + channel;
    }

    void meetingInvite()
    {
        QFETCH(QString, extension);
        QFETCH(Json, data);
        QFETCH(bool, stored);
        signInConnected(userWithExtension(extension));
        QSignalSpy realtime(f.controller, &QuorvexController::realtimeChanged);
        route(QStringLiteral("agora:meeting_invite"), data);
        // route() has returned, so an invitation meant for others has already been looked at and
        // turned away.
        if (!stored) {
            QVERIFY(!f.controller->agoraSession());
            return;
        }
        QVERIFY(f.controller->agoraSession());
        QVERIFY(realtime.size() >= 1);
        const AgoraEscalationSession session = *f.controller->agoraSession();
        QTEST(session.channelName, "channel");
        QTEST(session.uid, "uid");
        QTEST(session.joinUrl, "joinUrl");
        QTEST(session.participantCount, "participants");
        QTEST(session.inviteNote, "note");
        // No Agora configuration was fetched in this test, so the session cannot know an app id.
        QVERIFY(!session.hasAppId);
        // The property must hand out the same session as the getter, since views bind to the
        // property.
        QCOMPARE(f.controller->property("agoraSession").value<AgoraEscalationSession>(), session);
    }

    // There is one session at a time: the later invitation replaces the earlier, and the end of a
    // call clears it.
    void meetingInviteReplacedAndClearedWhenACallEnds()
    {
        signInConnected();
        route(QStringLiteral("agora:meeting_invite"), Json{{"channel_name", "morning_huddle"}});
        route(QStringLiteral("agora:meeting_invite"), Json{{"channel_name", "implant_case_review"}});
        QCOMPARE(f.controller->agoraSession()->channelName, QStringLiteral("implant_case_review"));

        std::unique_ptr<FakeSipCall> sipCall = f.ringIn(QStringLiteral("c-1"), QStringLiteral("1003"));
        QTRY_VERIFY(call()->incomingCallAlert());
        // A call that starts to ring leaves the invitation in place; it is the end of the call
        // that removes it.
        QVERIFY(f.controller->agoraSession());
        // The caller's side ends the call before it was answered, and even such a call clears the
        // meeting.
        sip::SipCallEvent ended;
        ended.state = sip::SipCallState::Failed;
        ended.originator = sip::SipOriginator::Remote;
        f.sipUa->listener->callStateChanged(sipCall.get(), ended);
        QTRY_VERIFY(!call()->incomingCallAlert());
        QVERIFY(!f.controller->agoraSession());
    }

    void meetingInviteKnowsTheAppIdAndGoesWithClearAgoraSession()
    {
        f.service->on("GET", QStringLiteral("/api/mobile/agora/config"),
                      Reply::json(Json{{"app_id", "app-7"}, {"has_certificate", true}, {"enabled", true}}));
        signInConnected();
        // The configuration has to be in before the invitation is routed, as this test expects the
        // new session to know about the app id from the start.
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        route(QStringLiteral("agora:meeting_invite"), Json{{"channel_name", "morning_huddle"}});
        QVERIFY(f.controller->agoraSession());
        QVERIFY(f.controller->agoraSession()->hasAppId);
        f.controller->ai()->clearAgoraSession();
        QVERIFY(!f.controller->agoraSession());
    }

    // Works on the feed directly, with no sign-in and no socket, so the order of subscribing,
    // publishing and cancelling is fully in the test's hands.
    void feedDeliversAfterThePublishingCallToThoseSubscribedThen()
    {
        TeamEventFeed& feed = f.controller->teamEvents();
        QStringList early;
        QStringList late;
        QStringList cancelled;
        TeamEventFeed::Subscription first = feed.listen([&early](const Json& e) { early << eventName(e); });
        TeamEventFeed::Subscription gone = feed.listen([&cancelled](const Json& e) { cancelled << eventName(e); });
        // At this moment `first` and `gone` are subscribed. Delivery waits for the event loop,
        // which leaves room for the two changes that follow.
        feed.publish(Json{{"event", "team:typing"}, {"data", Json::object()}});
        // Not within the publishing call.
        QVERIFY(early.isEmpty());
        // Subscribed after the publication, or gone before its delivery: nothing of it.
        TeamEventFeed::Subscription second = feed.listen([&late](const Json& e) { late << eventName(e); });
        // Cancelled after the publication and before its delivery: the feed checks again when it
        // delivers, so the cancelled listener gets nothing.
        gone.cancel();
        QTRY_COMPARE(early, QStringList{QStringLiteral("team:typing")});
        QVERIFY(late.isEmpty());
        QVERIFY(cancelled.isEmpty());
        // `first` and `second` are left; the cancelled listener no longer counts.
        QCOMPARE(feed.listenerCount(), 2);

        // Nothing is replayed; the next event reaches both.
        feed.publish(Json{{"event", "team:read"}, {"data", Json::object()}});
        QTRY_COMPARE(late, QStringList{QStringLiteral("team:read")});
        QCOMPARE(early, (QStringList{QStringLiteral("team:typing"), QStringLiteral("team:read")}));
        QCOMPARE(cancelled, QStringList());
    }

    // Changes the set of listeners in the middle of a delivery: one is added and one is cancelled
    // while the same event is being handed out.
    void feedListenerAddedDuringDeliveryWaitsForTheNextEvent()
    {
        signInConnected();
        TeamEventFeed& feed = f.controller->teamEvents();
        QStringList added;
        TeamEventFeed::Subscription addedDuring;
        QStringList first;
        // The first event makes this listener add another. The check of active() keeps it to one,
        // however many events follow.
        TeamEventFeed::Subscription subscriber = feed.listen([&](const Json& e) {
            first << eventName(e);
            if (!addedDuring.active())
                addedDuring = feed.listen([&added](const Json& inner) { added << eventName(inner); });
        });
        // Runs after the first listener and cancels it on the typing event, so the first has seen
        // that event and gets none of the later ones.
        TeamEventFeed::Subscription endsOthers = feed.listen([&](const Json& e) {
            // A listener that ends its own subscription while it is being delivered.
            if (eventName(e) == QLatin1String("team:typing"))
                subscriber.cancel();
        });
        // Pushed without route(), whose marker would reach the newly added listener too and blur
        // what it received first.
        f.service->pushEvent(QStringLiteral("team:typing"), Json{{"room_id", "room_ops"}});
        QTRY_COMPARE(first, QStringList{QStringLiteral("team:typing")});
        route(QStringLiteral("team:read"), Json{{"room_id", "room_ops"}});
        // The added listener starts with the event after the one during which it was added:
        // "team:typing" is not in its list.
        QCOMPARE(added, (QStringList{QStringLiteral("team:read"), QStringLiteral("team:marker")}));
        QCOMPARE(first, QStringList{QStringLiteral("team:typing")});
    }

    // Presence changes say nothing about unread messages and start no read. Other names that begin
    // with "team:" do, including one the app has no handling of its own for.
    void teamEventsPublishedWithTheirData_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("countsUnread");
        QTest::newRow("presence") << "team:presence" << false;
        QTest::newRow("typing") << "team:typing" << true;
        QTest::newRow("read") << "team:read" << true;
        QTest::newRow("a kind of the future") << "team:pinned" << true;
    }

    void teamEventsPublishedWithTheirData()
    {
        QFETCH(QString, event);
        QFETCH(bool, countsUnread);
        signInConnected();
        // Exact counts need a quiet start: no read may be running when the event arrives.
        settleUnreadReads();
        const int before = unreadReads();
        QList<Json> events;
        TeamEventFeed::Subscription listening = f.controller->teamEvents().listen([&events](const Json& e) { events << e; });
        const Json data = {{"room_id", "room_ops"}, {"user_id", "usr_hygienist"}, {"presence", "online"}};
        route(event, data);
        // The event and the marker of route(), in this order.
        QCOMPARE(events.size(), 2);
        QCOMPARE(eventName(events.first()), event);
        // The data must come through unchanged, fields the app does not use included.
        QCOMPARE(json::dump(json::objectAt(events.first(), "data")), json::dump(data));
        // The marker is counted in any case: it starts a read, or marks the event's stale.
        // Once a later event's read of the live operations arrived, no further count follows.
        QTRY_COMPARE(unreadReads(), before + (countsUnread ? 2 : 1));
        // Gives the check that nothing more follows a firm end: once a later event has led to its
        // request, a further unread read would have had its chance as well.
        const int liveReads = f.service->countOf("GET", QStringLiteral("/api/callcenter/live"));
        f.service->pushEvent(QStringLiteral("calls:update"), Json::object());
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/callcenter/live")) > liveReads);
        QCOMPARE(unreadReads(), before + (countsUnread ? 2 : 1));
    }

    void otherEventsAreNotPublished()
    {
        signInConnected();
        QStringList names;
        TeamEventFeed::Subscription listening = f.controller->teamEvents().listen([&names](const Json& e) { names << eventName(e); });
        // "teams:message" differs from the staff-chat prefix "team:" by one letter, so a looser
        // match on the beginning would let it through.
        route(QStringLiteral("teams:message"), Json::object());
        route(QStringLiteral("mobile:unknown"), Json::object());
        QCOMPARE(names, (QStringList{QStringLiteral("team:marker"), QStringLiteral("team:marker")}));
    }

    // Each row is the data of one "team:message" event. The texts are empty where nothing may be
    // shown, and an empty `openRoom` means that no room is on screen.
    void chatNotification_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("openRoom");
        QTest::addColumn<bool>("notifies");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        const QString exactly120(120, QLatin1Char('a'));
        QTest::newRow("from a colleague") << chatMessage(fromColleague()) << "" << true << "Priya Shah" << "Chair 3 is free";
        QTest::newRow("body trimmed") << chatMessage(fromColleague("  Lunch at 1?\n")) << "" << true << "Priya Shah"
                                      << "Lunch at 1?";
        // A body with nothing left after trimming is shown as a sent file, the same as a message
        // without a body.
        QTest::newRow("blank body") << chatMessage(fromColleague("   ")) << "" << true << "Priya Shah" << "Sent a file";
        QTest::newRow("no body") << chatMessage(Json{{"sender_id", "usr_x"}, {"kind", "user"}}) << "" << true
                                 << "Colleague" << "Sent a file";
        // The bound is inclusive: 120 characters stay whole, and from 121 on the text is cut to
        // 120 with an ellipsis after it.
        QTest::newRow("120 characters") << chatMessage(fromColleague(json::str(exactly120))) << "" << true << "Priya Shah"
                                        << exactly120;
        QTest::newRow("121 characters") << chatMessage(fromColleague(json::str(exactly120 + QStringLiteral("b"))))
                                        << "" << true << "Priya Shah" << exactly120 + QStringLiteral("…");
        // The emoji takes two UTF-16 units, the 120th and the 121st. A cut at 120 would leave half
        // of it, so the text ends after the 119 letters.
        QTest::newRow("a pair not split") << chatMessage(fromColleague(json::str(QString(119, QLatin1Char('a')) + QStringLiteral("😀b"))))
                                          << "" << true << "Priya Shah" << QString(119, QLatin1Char('a')) + QStringLiteral("…");
        QTest::newRow("another room is open") << chatMessage(fromColleague()) << "room_front_desk" << true << "Priya Shah"
                                              << "Chair 3 is free";
        QTest::newRow("muted room") << chatMessage(fromColleague(), Json{{"muted", true}}) << "" << false << "" << "";
        // Only a true boolean mutes: the text "true" is no boolean, and the message is shown.
        QTest::newRow("muted as text") << chatMessage(fromColleague(), Json{{"muted", "true"}}) << "" << true << "Priya Shah"
                                       << "Chair 3 is free";
        // The message is for the room the user is looking at, so a notification would tell nothing
        // new; with another room open the row above does notify.
        QTest::newRow("the room on screen") << chatMessage(fromColleague()) << "room_ops" << false << "" << "";
        // usr_agent is the signed-in user, so this is one's own message coming back over the
        // socket.
        Json own = fromColleague();
        own["sender_id"] = "usr_agent";
        QTest::newRow("our own message") << chatMessage(own) << "" << false << "" << "";
        Json system = fromColleague();
        system["kind"] = "system";
        QTest::newRow("a system line") << chatMessage(system) << "" << false << "" << "";
        // Without a message object there is nothing to show, but the event is still published to
        // the feed and counted.
        QTest::newRow("message not an object") << chatMessage(Json("hello")) << "" << false << "" << "";
    }

    void chatNotification()
    {
        QFETCH(Json, data);
        QFETCH(QString, openRoom);
        QFETCH(bool, notifies);
        signInConnected();
        if (!openRoom.isEmpty())
            f.controller->setOpenTeamRoomId(openRoom);
        settleUnreadReads();
        const int before = unreadReads();
        QStringList names;
        TeamEventFeed::Subscription listening = f.controller->teamEvents().listen([&names](const Json& e) { names << eventName(e); });
        route(QStringLiteral("team:message"), data);
        // Published and counted whatever follows.
        QCOMPARE(names.first(), QStringLiteral("team:message"));
        // One read for the message and one for the marker behind it, in the silent rows too:
        // muting or an open room suppresses the notification, not the count.
        QTRY_COMPARE(unreadReads(), before + 2);
        const int id = CallAlertService::chatNotificationId(QStringLiteral("room_ops"));
        if (!notifies) {
            QCOMPARE(shown(id), 0);
            return;
        }
        QTRY_COMPARE(shown(id), 1);
        // The visible notification is looked up by the room's id, and its payload names the room,
        // so that a tap can lead back to it.
        const LocalNotification notice = f.notifications->visible.value(id);
        QTEST(notice.title, "title");
        QTEST(notice.body, "body");
        QCOMPARE(notice.payload, QStringLiteral("team_chat:room_ops"));
    }

    // Two kinds of failure are kept apart. An answer of 200 with an unusable total counts as 0,
    // while any other status, even 201, leaves the 9 from before.
    void unreadTotal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<int>("total");
        QTest::newRow("number") << 200 << Json{{"unread_total", 12}} << 12;
        QTest::newRow("text") << 200 << Json{{"unread_total", "5"}} << 5;
        QTest::newRow("word") << 200 << Json{{"unread_total", "five"}} << 0;
        QTest::newRow("fraction") << 200 << Json{{"unread_total", 2.5}} << 0;
        QTest::newRow("negative") << 200 << Json{{"unread_total", -3}} << 0;
        QTest::newRow("absent") << 200 << Json::object() << 0;
        QTest::newRow("refused") << 503 << Json{{"unread_total", 5}} << 9;
        QTest::newRow("created is not read") << 201 << Json{{"unread_total", 5}} << 9;
    }

    void unreadTotal()
    {
        QFETCH(int, status);
        QFETCH(Json, answer);
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 9}}));
        signInConnected();
        // The 9 must be in place before the answer is replaced, or a row that expects it to be
        // kept would have nothing to keep.
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 9);
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(status, answer));
        QCoro::waitFor(f.controller->fetchTeamUnread());
        QTEST(f.controller->teamUnreadTotal(), "total");
    }

    // Callers asking while one read is out (a page's refresh, the sign-in's, a chat event)
    // all return once it has ended; none is left waiting.
    void everyCallerDuringOneReadReturns()
    {
        signInConnected();
        f.settleRefreshReads();
        settleUnreadReads();
        // Holds the first read open so that the callers after it all meet it in flight.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::held(Reply::json(Json{{"unread_total", 3}})));
        int returned = 0;
        // The coroutine reads its captures from this closure object, so the lambda is named and
        // outlives the tasks; a temporary one would leave them dangling after the first
        // suspension.
        const auto ask = [this, &returned]() -> QCoro::Task<void> {
            co_await f.controller->fetchTeamUnread();
            ++returned;
        };
        // A QCoro task starts running when it is called, so the request is already under way
        // before anything waits on the task. The tasks are kept in variables to hold them until
        // the end.
        QCoro::Task<void> first = ask();
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::Task<void> second = ask();
        QCoro::Task<void> third = ask();
        QCoro::Task<void> fourth = ask();
        // None may return early, not even those that started no request of their own.
        QCOMPARE(returned, 0);
        // A follow-up read may come after the held one, so the plain answer is set before the
        // release; otherwise that read would be held too and the callers would go on waiting.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        f.service->releaseHeld();
        QTRY_COMPARE(returned, 4);
        QCOMPARE(f.controller->teamUnreadTotal(), 3);
    }

    void unreadTotalUnchangedNotifiesNobody()
    {
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 4}}));
        signInConnected();
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 4);
        // Other reads of the sign-in may signal a change in the same area, so they have to be in
        // before the spy starts.
        f.settleRefreshReads();
        QSignalSpy changed(f.controller, &QuorvexController::realtimeChanged);
        QCoro::waitFor(f.controller->fetchTeamUnread());
        QCOMPARE(changed.size(), 0);
    }

    // Both names concern calls and not the staff chat; the test checks that they stay off the
    // staff-chat feed.
    void liveCallEventsRefreshLiveOperations_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("calls") << "calls:update";
        QTest::newRow("call records") << "cdr:new";
    }

    void liveCallEventsRefreshLiveOperations()
    {
        QFETCH(QString, event);
        signInConnected();
        QStringList names;
        TeamEventFeed::Subscription listening = f.controller->teamEvents().listen([&names](const Json& e) { names << eventName(e); });
        route(event, Json{{"uuid", "call-9"}});
        // The marker alone arrives. It was sent after the event, so the event has been handled by
        // now and was not published.
        QCOMPARE(names, QStringList{QStringLiteral("team:marker")});
    }

    void messageThreads()
    {
        Json threads = Json::array();
        threads.push_back(Json{{"id", "th_1"}, {"channel", "whatsapp"}, {"contact_name", "Dana Reyes"},
                               {"contact_number", "+15550100"}, {"last_message_preview", "See you at 3"},
                               {"unread_count", 2}});
        // An entry that is not an object is passed over and does not spoil the list: two of the
        // three entries remain.
        threads.push_back("not a thread");
        // Without a name the contact is shown as "Contact". The count "3" sent as text is added to
        // the 2 of the first thread, which makes 5.
        threads.push_back(Json{{"id", "th_2"}, {"channel", "sms"}, {"contact_number", "+15550111"}, {"unread_count", "3"}});
        f.service->on("GET", QStringLiteral("/api/messages/threads"), Reply::json(Json{{"threads", threads}}));
        signInConnected();
        // Loaded by the full refresh.
        QTRY_COMPARE(f.controller->messageThreads().size(), 2);
        QCOMPARE(f.controller->messageThreads().at(0).contactName, QStringLiteral("Dana Reyes"));
        QCOMPARE(f.controller->messageThreads().at(1).contactName, QStringLiteral("Contact"));
        QCOMPARE(f.controller->unreadMessagesCount(), 5);
        QCOMPARE(f.controller->property("unreadMessagesCount").toInt(), 5);

        // Failures leave the list as it was and notify nobody.
        QSignalSpy realtime(f.controller, &QuorvexController::realtimeChanged);
        // Four ways to fail: an error status, a body that is not JSON, a "threads" field that is
        // no list, and an answer that is no object.
        for (const Reply& failing : {Reply::json(500, Json::object()), Reply::text(200, "<html>"),
                                     Reply::json(Json{{"threads", "none"}}), Reply::json(Json::array())}) {
            f.service->on("GET", QStringLiteral("/api/messages/threads"), failing);
            QCoro::waitFor(f.controller->fetchMessageThreads());
            QCOMPARE(f.controller->messageThreads().size(), 2);
        }
        QCOMPARE(realtime.size(), 0);

        // An object without "threads" is a valid answer with no threads and empties the list,
        // unlike the wrong type above, which keeps it.
        f.service->on("GET", QStringLiteral("/api/messages/threads"), Reply::json(Json::object()));
        QCoro::waitFor(f.controller->fetchMessageThreads());
        QVERIFY(f.controller->messageThreads().isEmpty());
        QCOMPARE(f.controller->unreadMessagesCount(), 0);
        // The spy has been running since before the failures, so this one signal belongs to the
        // emptied list.
        QCOMPARE(realtime.size(), 1);
    }

    void threadMessages()
    {
        signInConnected();
        Json messages = Json::array();
        messages.push_back(Json{{"direction", "inbound"}, {"body", "Can I move my cleaning?"}});
        messages.push_back(Json{{"body", "Of course"}});
        // Not an object, so it is passed over: two messages remain.
        messages.push_back(7);
        // The path is scripted in its decoded form; the raw path checked below shows how it was
        // really sent.
        f.service->on("GET", QStringLiteral("/api/messages/threads/th/1"), Reply::json(Json{{"messages", messages}}));
        const QList<MessageBubbleItem> read = QCoro::waitFor(f.controller->fetchThreadMessages(QStringLiteral("th/1")));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).direction, QStringLiteral("inbound"));
        // A message that gives no direction is taken as our own, outbound.
        QCOMPARE(read.at(1).direction, QStringLiteral("outbound"));
        QCOMPARE(read.at(1).body, QStringLiteral("Of course"));
        // The id is one path segment; reading a thread refreshes the list.
        QCOMPARE(f.service->requestsTo("GET", QStringLiteral("/api/messages/threads/th/1")).first().rawPath,
                 QByteArray("/api/messages/threads/th%2F1"));
        // The sign-in made the first read of the list, and reading the thread the second. It is
        // not awaited by the caller, hence the polling.
        QTRY_COMPARE(threadReads(), 2);

        // A refusal and a "messages" field that is no list both give an empty result, so the
        // caller cannot tell them from a thread without messages.
        f.service->on("GET", QStringLiteral("/api/messages/threads/th_9"), Reply::json(404, Json{{"error", "gone"}}));
        QVERIFY(QCoro::waitFor(f.controller->fetchThreadMessages(QStringLiteral("th_9"))).isEmpty());
        f.service->on("GET", QStringLiteral("/api/messages/threads/th_8"), Reply::json(Json{{"messages", "none"}}));
        QVERIFY(QCoro::waitFor(f.controller->fetchThreadMessages(QStringLiteral("th_8"))).isEmpty());
    }

    // A refusal says why: the service's reason, else the operation's sentence.
    void sendIntoThread_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("requested");
        QTest::newRow("accepted") << "  Your appointment is confirmed \n" << Reply::json(200, Json{{"ok", true}}) << true
                                  << QString() << true;
        QTest::newRow("created") << "Thanks" << Reply::json(201, Json{{"ok", true}}) << true << QString() << true;
        QTest::newRow("refused with a reason") << "Thanks" << Reply::json(422, Json{{"error", "Number not reachable"}})
                                               << false << "Number not reachable" << true;
        QTest::newRow("refused") << "Thanks" << Reply::json(500, Json{{"ok", false}}) << false << "Message not sent."
                                 << true;
        // Text that is blank after trimming sends nothing and gives no error, so `sent` is false
        // with nothing to tell the user.
        QTest::newRow("blank") << " \n " << Reply::json(200, Json{{"ok", true}}) << false << QString() << false;
    }

    void sendIntoThread()
    {
        QFETCH(QString, text);
        QFETCH(Reply, answer);
        signInConnected();
        f.service->on("POST", QStringLiteral("/api/messages/threads/th_1/send"), answer);
        const MessageSendOutcome outcome = QCoro::waitFor(f.controller->sendMessageToThread(QStringLiteral("th_1"), text));
        QTEST(outcome.sent, "sent");
        QTEST(outcome.error, "error");
        const QList<RecordedRequest> posted = f.service->requestsTo("POST", QStringLiteral("/api/messages/threads/th_1/send"));
        QFETCH(bool, requested);
        QCOMPARE(posted.size(), requested ? 1 : 0);
        if (!requested)
            return;
        // The text goes out trimmed, so the first row posts it without its leading spaces and its
        // line break.
        QCOMPARE(posted.first().json(), (Json{{"body", json::str(text.trimmed())}}));
        QFETCH(bool, sent);
        // A sent message makes the controller read the list again, a second time after the
        // sign-in's read; a refused one changed nothing and leaves the count at 1.
        QTRY_COMPARE(threadReads(), sent ? 2 : 1);
    }

    // Sent or not is the answer's status: an accepted start that names no thread is sent
    // all the same (sending again would send the message twice); a refusal keeps its reason.
    void startThread_data()
    {
        QTest::addColumn<QString>("body");
        // An invalid variant stands for "no name given" and a valid one for text that may be
        // blank, as the parameter is an optional string.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("error");

        const Reply opened = Reply::json(201, Json{{"thread", Json{{"id", "th_77"}}}});
        // The exact body expected when there is no usable name: "contact_name" is left out
        // entirely, not sent empty, for a blank name as for none.
        const QByteArray hi(R"({"channel":"whatsapp","contact_number":"+15550100","body":"Hi"})");
        // Text, name and number all carry spaces here, and the expected body has each of them
        // trimmed.
        QTest::newRow("with a name") << " Your crown is ready " << QVariant(QStringLiteral(" Dana Reyes "))
                                     << " +15550100 " << opened
                                     << QByteArray(R"({"channel":"whatsapp","contact_number":"+15550100","contact_name":"Dana Reyes","body":"Your crown is ready"})")
                                     << true << "th_77" << QString();
        QTest::newRow("blank name") << "Hi" << QVariant(QStringLiteral("  ")) << "+15550100" << opened << hi << true
                                    << "th_77" << QString();
        // An id sent as the number 77 is returned as the text "77".
        QTest::newRow("no name, numeric id") << "Hi" << QVariant() << "+15550100"
                                             << Reply::json(Json{{"thread", Json{{"id", 77}}}}) << hi << true << "77"
                                             << QString();
        // The status is a success, so the message is sent with an empty thread id; a caller has to
        // expect that combination.
        QTest::newRow("no thread in the answer") << "Hi" << QVariant() << "+15550100" << Reply::json(Json{{"ok", true}})
                                                 << hi << true << QString() << QString();
        QTest::newRow("refused") << "Hi" << QVariant() << "+15550100"
                                 << Reply::json(400, Json{{"error", "Number not reachable"}}) << hi << false << QString()
                                 << "Number not reachable";
        QTest::newRow("refused without a reason") << "Hi" << QVariant() << "+15550100" << Reply::json(503, Json::object())
                                                  << hi << false << QString() << "Message not sent.";
        // Blank after trimming, the number stops the start before any request. An empty expected
        // request marks such rows.
        QTest::newRow("no number") << "Hi" << QVariant() << "  " << opened << QByteArray() << false << QString()
                                   << QString();
        QTest::newRow("no body") << " " << QVariant() << "+15550100" << opened << QByteArray() << false << QString()
                                 << QString();
    }

    void startThread()
    {
        QFETCH(QString, body);
        QFETCH(QVariant, name);
        QFETCH(QString, number);
        QFETCH(Reply, answer);
        QFETCH(QByteArray, request);
        signInConnected();
        f.service->on("POST", QStringLiteral("/api/messages/threads"), answer);
        std::optional<QString> contactName;
        if (name.isValid())
            contactName = name.toString();
        const MessageSendOutcome outcome = QCoro::waitFor(
            f.controller->startNewMessageThread(body, QStringLiteral("whatsapp"), contactName, number));
        QTEST(outcome.sent, "sent");
        QTEST(outcome.threadId, "id");
        QTEST(outcome.error, "error");
        // Only POST requests are asked for: the list is read with GET from the same path, and
        // those reads must not count.
        const QList<RecordedRequest> sent = f.service->requestsTo("POST", QStringLiteral("/api/messages/threads"));
        QCOMPARE(sent.size(), request.isEmpty() ? 0 : 1);
        if (!request.isEmpty())
            QCOMPARE(sent.first().body, request);
    }

    // The reply may come under several names, and the rows fix the order between them:
    // "suggestion" before "reply", and "reply" before "draft".
    void aiReply_data()
    {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QVariant>("reply");
        QTest::newRow("suggestion first") << Reply::json(Json{{"reply", "b"}, {"suggestion", "a"}})
                                          << QVariant(QStringLiteral("a"));
        QTest::newRow("reply before draft") << Reply::json(Json{{"draft", "c"}, {"reply", "b"}})
                                            << QVariant(QStringLiteral("b"));
        Json nulls = Json::object();
        nulls["suggestion"] = nullptr;
        nulls["body"] = 5;
        // A null counts as absent, so the search goes on to "body", whose number 5 is returned as
        // text.
        QTest::newRow("null passed over, a number as text") << Reply::json(nulls) << QVariant(QStringLiteral("5"));
        QTest::newRow("none of them") << Reply::json(Json{{"text", "x"}}) << QVariant();
        // The status is checked before the fields: a suggestion inside a refusal is not used.
        QTest::newRow("refused") << Reply::json(503, Json{{"suggestion", "a"}}) << QVariant();
        QTest::newRow("not an object") << Reply::json(Json::array({"a"})) << QVariant();
        // A dropped connection is set through a member, so the reply is built in a lambda that is
        // called on the spot.
        QTest::newRow("connection dropped") << [] {
            Reply r;
            r.dropConnection = true;
            return r;
        }() << QVariant();
    }

    void aiReply()
    {
        QFETCH(Reply, answer);
        QFETCH(QVariant, reply);
        signInConnected();
        f.service->on("POST", QStringLiteral("/api/messages/threads/th_1/ai-reply"), answer);
        const std::optional<QString> suggested = QCoro::waitFor(f.controller->generateAiMessageReply(QStringLiteral("th_1")));
        // No suggestion is an empty optional and not an empty string, so the two are compared by
        // presence first.
        QCOMPARE(suggested.has_value(), reply.isValid());
        if (suggested)
            QCOMPARE(*suggested, reply.toString());
        const QList<RecordedRequest> sent = f.service->requestsTo("POST", QStringLiteral("/api/messages/threads/th_1/ai-reply"));
        // The network layer may send a request again once when the connection drops.
        QVERIFY(!sent.isEmpty());
        for (const RecordedRequest& request : sent)
            QCOMPARE(request.body, QByteArray(R"({"tone":"professional"})"));
    }

    void signOutClearsTheArea()
    {
        // Every part of the area is filled first, or the checks after the sign-out would hold on
        // values that were empty all along.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        f.service->on("GET", QStringLiteral("/api/messages/threads"),
                      Reply::json(Json{{"threads", Json::array({Json{{"id", "th_1"}, {"unread_count", 1}}})}}));
        signInConnected();
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 3);
        QTRY_COMPARE(f.controller->messageThreads().size(), 1);
        f.controller->setOpenTeamRoomId(QStringLiteral("room_ops"));
        route(QStringLiteral("agora:meeting_invite"), Json::object());
        QVERIFY(f.controller->agoraSession());

        QCoro::waitFor(f.controller->logout());
        // Waiting for logout() is enough for the controller's own state, so these are read at once
        // without polling.
        QVERIFY(!f.controller->realtimeConnected());
        QCOMPARE(f.controller->teamUnreadTotal(), 0);
        QVERIFY(!f.controller->openTeamRoomId());
        QVERIFY(!f.controller->agoraSession());
        QVERIFY(f.controller->messageThreads().isEmpty());
        // The service sees the closing of the socket a little later than the controller, hence the
        // polling here.
        QTRY_COMPARE(f.service->webSocketCount(), 0);
        // Signed out: no URL, no connection.
        f.controller->_connectRealtimeSocket();
        // The URL is built from the session's token. With none there is no URL, so a stray attempt
        // to connect after sign-out goes nowhere.
        QVERIFY(!f.controller->realtimeSocket()->url());
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc output has to be included
// after it.
QUORVEX_TEST_MAIN(TestControllerRealtime)
#include "tst_controller_realtime.moc"
