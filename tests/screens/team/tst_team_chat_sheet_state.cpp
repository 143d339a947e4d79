// The staff chat sheet's state over the real controller and the fake service, with the
// realtime events pushed over the real socket: reloads and the blocked state, opening a
// room, sending, typing both ways, read receipts, message events, presence, reconnection,
// older messages, mute, groups and direct rooms, and answers that land too late.

#include "team_chat_fixture.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Joins the first argument of each recorded signal with '|', so one comparison checks the texts,
// their number and their order at once. Two notices "A" and "B" give "A|B"; a spy that recorded
// nothing gives an empty string.
QString noticeTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& args : spy)
        texts << args.at(0).toString();
    return texts.join(QLatin1Char('|'));
}

// Builds one entry for the reads list of a messages page. The time goes in as plain text, so a
// test chooses its precision down to the microsecond.
Json readEntry(const char* user, const char* at) { return Json{{"user_id", user}, {"last_read_at", at}}; }

} // namespace

// QtTest runs each private slot as a test of its own, except init, cleanup and the _data slots. A
// _data slot fills the table for the test of the same name, which then runs once per row.
class TestTeamChatSheetState : public QObject {
    Q_OBJECT

    TeamChatFixture t;
    // A short name for the controller fixture inside t. Members are initialised in the order they
    // are declared, so this has to stay below t.
    ControllerFixture& f = t.f;

private Q_SLOTS:
    // Runs before every test and before every data row, with cleanup after each, even when a check
    // failed. Replies set with f.service->on belong in the test body, not in state shared between
    // tests.
    void init() { t.setUp(this); }
    void cleanup() { t.tearDown(); }

    // ---- reloads ----

    // The rooms answer decides whether staff chat is available; a later good answer
    // brings the views back.
    void blockedByTheRoomsAnswer_data()
    {
        // The column types have to match the QFETCH types exactly. QtTest stores a bare string
        // literal in a row as a QString, which is why the bodies are wrapped in QByteArray and the
        // texts are not.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("403 with a reason") << 403 << QByteArray(R"({"error": "Ask your administrator to turn staff chat on."})")
                                           << "Ask your administrator to turn staff chat on.";
        // Valid JSON without an "error" text falls back to the fixed sentence. The 400 row gets
        // the same sentence from a body that is not JSON at all, so a body that cannot be parsed
        // must not upset the state.
        QTest::newRow("403 without") << 403 << QByteArray("{}") << "Staff chat is not available for this account.";
        QTest::newRow("400") << 400 << QByteArray("not json") << "Staff chat is not available for this account.";
        // Status 0 is this table's own mark for a connection that closes without an answer; the
        // test turns it into dropConnection below.
        QTest::newRow("no answer") << 0 << QByteArray() << "Could not reach the server. Check your connection.";
    }
    void blockedByTheRoomsAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        Reply answer = Reply::text(status, body, "application/json");
        if (status == 0)
            answer.dropConnection = true;
        // Has to be in place before the sheet opens, because it is the sheet's first load that
        // runs into the refusal.
        f.service->on("GET", kRoomsPath, answer);
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        // QVERIFY returns from the test when it fails, so the lines below do not use a null
        // pointer. Every test that opens a sheet guards itself this way.
        QVERIFY(chat);
        QVERIFY(chat->blocked());
        QCOMPARE(chat->blockedError(), text);
        // The people answer still counts.
        QCOMPARE(chat->people().size(), 4);

        f.service->on("GET", kRoomsPath, Reply::json(chatRooms()));
        chat->loadAll(false); // "Try again"
        // Checked without waiting: loadAll(false) turns the progress indicator on before it
        // returns, long before an answer can arrive.
        QVERIFY(chat->loading());
        // The QTRY macros run the event loop and test again until the condition holds or the time
        // is up, which is how the network answers get handled. The plain checks after it rely on
        // that answer having been applied in full.
        QTRY_VERIFY(!chat->blocked());
        QVERIFY(!chat->loading());
        QCOMPARE(chat->rooms().size(), 2);
    }

    // Any other failure leaves rooms, people and the blocked state as they were, and the
    // progress indicator goes.
    void otherFailuresKeepWhatIsShown()
    {
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QCOMPARE(chat->rooms().size(), 2);
        // A 500 and a 503 are not in the blocking group of 400, 403 and no answer. Both requests
        // fail here, so neither list may be emptied by its failed answer.
        f.service->on("GET", kRoomsPath, Reply::json(500, Json{{"error", "Down"}}));
        f.service->on("GET", kPeoplePath, Reply::json(503, Json::object()));
        // Taken before the reload, so that the comparison at the end counts just what this reload
        // asks. The opening has asked for the count already, and comparing with zero would prove
        // nothing.
        const int unread = f.service->countOf("GET", QStringLiteral("/api/team/unread"));
        chat->loadAll(false);
        QTRY_VERIFY(!chat->loading());
        QVERIFY(!chat->blocked());
        QCOMPARE(chat->rooms().size(), 2);
        QCOMPARE(chat->people().size(), 4);
        // The list the state holds and the model the view reads are checked separately, since both
        // have to survive the failure.
        QCOMPARE(chat->roomsModel()->count(), 2);
        // Every reload asks for the unread count again.
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/team/unread")) > unread);
    }

    void readsRoomsAndPeople()
    {
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QCOMPARE(chat->view(), TeamChatSheetState::Rooms);
        QCOMPARE(chat->title(), QStringLiteral("Staff Chat"));
        QCOMPARE(chat->subtitle(), QStringLiteral("Live"));
        QVERIFY(!chat->showsBack());
        QCOMPARE(chat->rooms().at(1).unread, 0);
        // The picker: online, then do not disturb, then the rest by name.
        chat->showPeople();
        QCOMPARE(chat->title(), QStringLiteral("Message a colleague"));
        QVERIFY(chat->showsBack());
        QStringList names;
        for (int row = 0; row < chat->pickerModel()->count(); ++row)
            names << chat->pickerModel()->get(row).value<TeamChatPerson>().name;
        // Priya is online and Tom on do not disturb, so both stand before Grace and Lena, who
        // follow by name. Sorting by name alone would put Grace first.
        QCOMPARE(names, (QStringList{"Priya Shah", "Tom Alvarez", "Grace Kim", "Lena Park"}));
        // None of the four names contains "100", so the search has to look at more than the name.
        // Three of the four people match.
        chat->setQuery(QStringLiteral("100"));
        QCOMPARE(chat->pickerModel()->count(), 3);
        chat->setQuery(QStringLiteral("zed"));
        QCOMPARE(chat->pickerModel()->count(), 0);
        QCOMPARE(chat->pickerEmptyText(), QStringLiteral("Nobody matches."));
        // Going back also clears the search, so the picker does not open filtered the next time.
        chat->back();
        QCOMPARE(chat->query(), QString());
        QCOMPARE(chat->view(), TeamChatSheetState::Rooms);
    }

    // ---- a room ----

    void opensARoom()
    {
        // The page has two messages, the flag that says older ones exist, and a reads list with
        // one good entry and a stray number. The 7 is not an object and has to be skipped without
        // losing the entry beside it, so reads() has size 1.
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "Hi", "2026-07-03T09:00:00Z"),
                                                        chatMessage("m2", "usr_agent", "Hello", "2026-07-03T09:01:00Z")}),
                                           true, Json::array({readEntry("usr_priya", "2026-07-03T09:02:00Z"), 7}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        const int rooms = f.service->countOf("GET", kRoomsPath);
        // The fixture's openRoom waits for the messages answer, so the checks below need no
        // polling. It returns true for a refused room as well, as aFailedOpenLeavesAnEmptyChat
        // shows.
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // The controller is told which room is on screen, and back() takes that away again below.
        // The sheet has to keep the two in step.
        QCOMPARE(f.controller->openTeamRoomId(), std::optional<QString>(QStringLiteral("room_desk")));
        QCOMPARE(chat->view(), TeamChatSheetState::Chat);
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2"}));
        QCOMPARE(chat->messagesModel()->count(), 2);
        QVERIFY(chat->hasMore());
        QVERIFY(chat->canLoadOlder());
        QCOMPARE(chat->reads().size(), 1);
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m2")));
        // The user's newest message, m2, is from 09:01 and Priya has read up to 09:02, so one
        // colleague has seen it.
        QCOMPARE(chat->receiptText(), QStringLiteral("Seen by 1"));
        QCOMPARE(chat->title(), QStringLiteral("Front desk"));
        QCOMPARE(chat->subtitle(), QStringLiteral("3 members · 2 online"));
        // A group has no single other member to ring, so calling is offered in direct rooms and
        // not here.
        QVERIFY(!chat->canCall());
        // Opening reads no room by itself, and reloads quietly.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/team/rooms/room_desk/read")), 0);
        // Opening a room starts a reload of the rooms. It is compared with the count from before,
        // and loading() stays false through it, so the user sees no progress indicator.
        QTRY_VERIFY(f.service->countOf("GET", kRoomsPath) > rooms);
        QVERIFY(!chat->loading());

        chat->back();
        QCOMPARE(f.controller->openTeamRoomId(), std::nullopt);
        QVERIFY(!chat->roomOpen());
        QCOMPARE(chat->view(), TeamChatSheetState::Rooms);
    }

    // In a direct room the title, the subtitle and the call target all come from the other member,
    // so they hold even with an empty message list.
    void aDirectRoomCallsItsMember()
    {
        f.service->on("GET", kPriyaMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_priya")));
        QCOMPARE(chat->title(), QStringLiteral("Priya Shah"));
        QCOMPARE(chat->subtitle(), QStringLiteral("Ext 1008 · online"));
        QVERIFY(chat->canCall());
        QCOMPARE(chat->callTip(), QStringLiteral("Call Priya Shah"));
        QSignalSpy closing(chat.get(), &TeamChatSheetState::closeRequested);
        chat->callOther();
        // The sheet asks to be closed and the call is active by the time callOther() returns;
        // neither check waits.
        QCOMPARE(closing.count(), 1);
        const std::optional<ActiveSoftphoneCall> call = f.controller->call()->activeCall();
        QVERIFY(call);
        QCOMPARE(call->number, QStringLiteral("1008"));
        QCOMPARE(call->label, QStringLiteral("Priya Shah"));
    }

    void aFailedOpenLeavesAnEmptyChat()
    {
        f.service->on("GET", kDeskMessages, Reply::json(404, Json{{"error", "You left this chat."}}));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        // The refused room still becomes the open one, with an empty list. The server's own reason
        // is shown when it gives one.
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        QCOMPARE(noticeTexts(notice), QStringLiteral("You left this chat."));
        QCOMPARE(chat->view(), TeamChatSheetState::Chat);
        QVERIFY(chat->messages().isEmpty());
        f.service->on("GET", kDeskMessages, Reply::json(500, Json::object()));
        // Opening the room that is already open asks for its messages again. This answer has no
        // reason, so the fixed text is used; the spy still holds the first notice, and both appear
        // joined.
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        QCOMPARE(noticeTexts(notice), QStringLiteral("You left this chat.|Could not open this chat"));
    }

    // The answer for a room the user has left by now is dropped.
    void anAnswerForARoomNoLongerOpenIsDropped()
    {
        // A held reply stays in the service until releaseHeld(), while its request is already out.
        // This lets a test decide what happens between the question and the answer.
        f.service->on("GET", kDeskMessages, Reply::held(Reply::json(chatPage(Json::array({chatMessage("d1", "usr_priya", "Desk", "2026-07-03T09:00:00Z")})))));
        f.service->on("GET", kPriyaMessages,
                      Reply::json(chatPage(Json::array({chatMessage("p1", "usr_priya", "Direct", "2026-07-03T09:00:00Z", "room_priya")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        // Called on the state itself, without waiting for the messages, because the desk's answer
        // is being held.
        chat->openRoom(chat->rooms().at(0));
        // The request has to have reached the service before the user goes back; otherwise there
        // would be no late answer to drop.
        QTRY_COMPARE(f.service->heldCount(), 1);
        chat->back();
        chat->openRoom(chat->rooms().at(1));
        QTRY_COMPARE(idsOf(chat->messages()), QStringList{"p1"});
        // The opening stays busy until the desk's answer is in too; then it is dropped.
        f.service->releaseHeld();
        // This wait is what gives the check below its meaning: opening() goes false once the late
        // answer has been handled. Without it the list would be compared before the desk's
        // messages could do any harm.
        QTRY_VERIFY(!chat->opening());
        QCOMPARE(idsOf(chat->messages()), QStringList{"p1"});
        QCOMPARE(chat->room()->id, QStringLiteral("room_priya"));
    }

    // ---- sending ----

    void sendsTheTrimmedTextWithItsIdAndReply()
    {
        const Json first = chatMessage("m1", "usr_priya", "Lunch?", "2026-07-03T09:00:00Z");
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array({first}))));
        // Kept as a variable because the second part of the test sends the same message again
        // under the id m3.
        Json sent = chatMessage("m2", "usr_agent", "Sure", "2026-07-03T09:01:00Z");
        f.service->on("POST", kDeskMessages, Reply::json(201, Json{{"message", sent}}));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->replyTo(chat->messages().first());
        QCOMPARE(chat->replyTitle(), QStringLiteral("Replying to usr_priya"));
        chat->setDraft(QStringLiteral("  Sure  "));
        // send() marks itself busy before it returns, and a second call in that time does nothing.
        // The count of one POST below proves it.
        chat->send();
        QVERIFY(chat->sending());
        chat->send(); // one at a time
        QTRY_VERIFY(!chat->sending());
        QCOMPARE(f.service->countOf("POST", kDeskMessages), 1);
        const Json body = f.service->requestsTo("POST", kDeskMessages).first().json();
        // The spaces around the draft are cut when it is sent, not while the user types: "  Sure
        // " goes out as "Sure".
        QCOMPARE(textAt(body, "body"), QStringLiteral("Sure"));
        QCOMPARE(textAt(body, "reply_to"), QStringLiteral("m1"));
        // The client's own id is sixteen digits, a hyphen and at least one more digit. QVERIFY2
        // prints the id that was really sent when the pattern does not match.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{16}-[0-9]+$")).match(textAt(body, "client_message_id")).hasMatch(),
                 qPrintable(textAt(body, "client_message_id")));
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2"}));
        // A successful send clears both the draft and the reply, so the next message does not
        // carry the old "reply_to". The second send below checks exactly that.
        QCOMPARE(chat->draft(), QString());
        QVERIFY(!chat->replying());

        // Its event came first: the answer adds no second copy; without a reply no "reply_to".
        sent["id"] = "m3";
        // The event puts m3 in the list first, and the answer to the send then brings the same id.
        // Messages are matched by id, so the list goes from two to three and not to four. The
        // answer is a 200 this time, which counts as sent just like a 201.
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", sent}});
        f.service->on("POST", kDeskMessages, Reply::json(200, Json{{"message", sent}}));
        chat->setDraft(QStringLiteral("Again"));
        chat->send();
        QTRY_VERIFY(!chat->sending());
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3"}));
        QVERIFY(!f.service->requestsTo("POST", kDeskMessages).last().json().contains("reply_to"));

        // An answer without the message adds nothing until its event arrives.
        f.service->on("POST", kDeskMessages, Reply::json(201, Json::object()));
        chat->setDraft(QStringLiteral("Third"));
        chat->send();
        QTRY_VERIFY(!chat->sending());
        QCOMPARE(chat->draft(), QString());
        // The send counts as done and the draft is cleared, but there is nothing to show yet. The
        // list stays at three messages instead of getting an empty row.
        QCOMPARE(chat->messages().size(), 3);
    }

    void aRefusedSendKeepsTheText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("with a reason") << QByteArray(R"({"error": "You are muted in this room."})") << "You are muted in this room.";
        QTest::newRow("without") << QByteArray("{}") << "Message not sent";
    }
    void aRefusedSendKeepsTheText()
    {
        QFETCH(QByteArray, body);
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "Hi", "2026-07-03T09:00:00Z")}))));
        f.service->on("POST", kDeskMessages, Reply::text(403, body, "application/json"));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // Created after the room is open, so it records nothing but what the send gives rise to.
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        chat->replyTo(chat->messages().first());
        chat->setDraft(QStringLiteral("Hello"));
        chat->send();
        QTRY_VERIFY(!chat->sending());
        // QTEST compares with the column "notice" of the current row directly, so that column
        // needs no QFETCH.
        QTEST(noticeTexts(notice), "notice");
        // Text and reply both have to survive a refusal, so the user can try again without typing.
        // The list is not touched either, as a message is added on success and not in advance.
        QCOMPARE(chat->draft(), QStringLiteral("Hello"));
        QVERIFY(chat->replying());
        QCOMPARE(chat->messages().size(), 1);
    }

    void blankTextsAndNoRoomSendNothing()
    {
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        chat->setDraft(QStringLiteral("No room"));
        // With no room open there is nowhere to send to, so the call ends without a request. The
        // blank draft further down ends the same way, although a room is open by then.
        chat->send();
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->setDraft(QStringLiteral("   "));
        chat->send();
        QVERIFY(!chat->sending());
        QCOMPARE(f.service->countOf("POST", kDeskMessages), 0);
        // The composer keeps at most 4000 characters, and says so when it cuts.
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        // The limit itself is allowed: 4000 characters pass without a notice. 4100 are cut to 4000
        // and give one notice.
        chat->setDraft(QString(4000, QLatin1Char('x')));
        QVERIFY(notice.isEmpty());
        chat->setDraft(QString(4100, QLatin1Char('x')));
        QCOMPARE(chat->draft().size(), 4000);
        QCOMPARE(noticeTexts(notice), QStringLiteral("A message can be at most 4,000 characters."));
    }

    // Mend: messages the service sent without an id took each other's place (one was lost).
    // Each is its own message; a message with an id is still changed in place by its update.
    void messagesWithoutAnIdStayApart()
    {
        // The helper takes an id, so the message is built with one and the field is removed
        // afterwards. The second message keeps the field with a null value; both have to be
        // treated as having no id.
        Json noId = chatMessage("x", "usr_priya", "First without an id", "2026-07-03T09:00:00Z");
        noId.erase("id");
        Json nullId = chatMessage("x", "usr_priya", "Second, with a null id", "2026-07-03T09:00:30Z");
        nullId["id"] = nullptr;
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({noId, nullId, chatMessage("m1", "usr_agent", "Mine", "2026-07-03T09:01:00Z")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        // Watches the model for row changes that do not fit its signals and fails the test if it
        // finds one. It is attached before the room opens, so the first filling of the list is
        // checked too.
        QAbstractItemModelTester tester(chat->messagesModel());
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        QCOMPARE(chat->messages().size(), 3);

        Json third = chatMessage("x", "usr_tom", "Third without an id", "2026-07-03T09:02:00Z");
        third.erase("id");
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", third}});
        // An update without an id cannot be tied to the message it belongs to, even with an
        // identical body. It is added as a fifth message, which is why the first text appears
        // twice in the expected list.
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", noId}});
        QStringList bodies;
        for (const TeamChatMessage& message : chat->messages())
            bodies << message.body;
        QCOMPARE(bodies, (QStringList{"First without an id", "Second, with a null id", "Mine", "Third without an id",
                                      "First without an id"}));

        // The answer to a send without an id is shown too, beside the others.
        Json sent = chatMessage("x", "usr_agent", "Sent", "2026-07-03T09:03:00Z");
        sent.erase("id");
        f.service->on("POST", kDeskMessages, Reply::json(201, Json{{"message", sent}}));
        chat->setDraft(QStringLiteral("Sent"));
        chat->send();
        QTRY_VERIFY(!chat->sending());
        // Three from the page, two from the events and one from the answer to the send make six.
        QCOMPARE(chat->messages().size(), 6);
        QCOMPARE(chat->messages().last().body, QStringLiteral("Sent"));
        // The receipt's message is named by its key. For a message with an id the other tests see
        // the id here; one without an id still has a key of its own, so the receipt can point at
        // it.
        QCOMPARE(chat->lastMineId(), std::optional<QString>(chat->messages().last().key));
    }

    // Mend: each message of a busy room started a reload and a read request of its own (500
    // messages gave 1,887 requests). With one of each out, a burst of messages asks for
    // exactly one more of each, sent when it comes back.
    void aBurstOfMessagesIsCoalesced()
    {
        // Set to an hour before the sheet opens, so that nothing waiting on this delay adds a
        // request to the exact counts below.
        Timing::set(Delay::ChatRefresh, std::chrono::hours(1));
        const QString read = QStringLiteral("/api/team/rooms/room_desk/read");
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // The held answers are set after the room has opened, so the opening itself is not stopped
        // by them. From here on one read request and one rooms request can be out without coming
        // back.
        f.service->on("POST", read, Reply::held(Reply::json(Json{{"ok", true}})));
        f.service->on("GET", kRoomsPath, Reply::held(Reply::json(chatRooms())));
        for (int i = 0; i < 40; ++i) {
            // The string has to outlive the call that uses its c_str(), so it is a variable and
            // not a temporary. Each id is new, so each of the 40 counts as a new message from a
            // colleague.
            const std::string id = "b" + std::to_string(i);
            t.push("team:message", Json{{"room_id", "room_desk"},
                                        {"message", chatMessage(id.c_str(), "usr_priya", "Busy", "2026-07-03T09:02:00Z")}});
        }
        // All 40 messages are in the list right after the loop: showing a message does not wait
        // for the requests, which are the part that is held back.
        QCOMPARE(chat->messages().size(), 40);
        QTRY_COMPARE(f.service->heldCount(), 2); // one read request, one reload
        QCOMPARE(f.service->countOf("POST", read), 1);
        // This count already includes the reload that is being held, so exactly one more may
        // follow.
        const int reloads = f.service->countOf("GET", kRoomsPath);

        // The replies are changed before the held ones are released. Otherwise the follow-up
        // requests would be held in their turn and never finish.
        f.service->on("POST", read, Reply::json(Json{{"ok", true}}));
        f.service->on("GET", kRoomsPath, Reply::json(chatRooms()));
        f.service->releaseHeld();
        // One read request for the first message and one for the other 39 together. The reload
        // follows the same rule, giving reloads + 1.
        QTRY_COMPARE(f.service->countOf("POST", read), 2);
        QTRY_COMPARE(f.service->countOf("GET", kRoomsPath), reloads + 1);
        // Every reload asks for rooms and people as a pair, so the two counts have to end up
        // equal.
        QTRY_COMPARE(f.service->countOf("GET", kPeoplePath), f.service->countOf("GET", kRoomsPath));
        // The counts have just been reached, but a further request could still be on its way.
        // After a round trip to the service they are checked again and have to be unchanged.
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", read), 2);
        QCOMPARE(f.service->countOf("GET", kRoomsPath), reloads + 1);
    }

    // Typing goes out on the first change with text, then at most once per spacing.
    void typingGoesOutOncePerSpacing()
    {
        const QString typing = QStringLiteral("/api/team/rooms/room_desk/typing");
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        // Text typed before a room is open has no room to report typing to, so nothing goes out.
        chat->setDraft(QStringLiteral("no room yet"));
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        Timing::set(Delay::TypingSendSpacing, std::chrono::hours(1));
        // Blank text is no typing and does not use up the first report either: the "a" after it
        // still goes out. "ab" then falls within the hour and is held back, which leaves one
        // request.
        chat->setDraft(QStringLiteral("   "));
        chat->setDraft(QStringLiteral("a"));
        chat->setDraft(QStringLiteral("ab"));
        QTRY_COMPARE(f.service->countOf("POST", typing), 1);
        QVERIFY(f.service->requestsTo("POST", typing).first().body == "{}");
        // With no spacing left, the next change with text is reported at once. The blank draft
        // that follows is not, so it is the missing text and not the spacing that stops it.
        Timing::set(Delay::TypingSendSpacing, std::chrono::milliseconds(0));
        chat->setDraft(QStringLiteral("abc"));
        QTRY_COMPARE(f.service->countOf("POST", typing), 2);
        chat->setDraft(QStringLiteral("  "));
        // There is no condition to wait for when nothing should happen, so the test gives an
        // unwanted request 30 ms to turn up and then counts.
        QTest::qWait(30);
        QCOMPARE(f.service->countOf("POST", typing), 2);
    }

    // ---- events ----

    void colleaguesTyping()
    {
        // An hour keeps the entries from running out while the test is still adding them.
        Timing::set(Delay::TypingShown, std::chrono::hours(1));
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // Neither of these two may show: the first belongs to a room that is not open, the second
        // names no user and could not be ended later by that user's message.
        t.push("team:typing", Json{{"room_id", "room_priya"}, {"user_id", "usr_priya"}, {"name", "Priya"}});
        t.push("team:typing", Json{{"room_id", "room_desk"}, {"name", "Nobody"}});
        QCOMPARE(chat->typingText(), QString());
        t.push("team:typing", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"name", "Priya"}});
        t.push("team:typing", Json{{"room_id", "room_desk"}, {"user_id", "usr_tom"}});
        t.push("team:typing", Json{{"room_id", "room_desk"}, {"user_id", "usr_lena"}, {"name", "Lena"}});
        // The names stand in the order the events came. Tom's event had no name, so he appears as
        // "Someone".
        QCOMPARE(chat->typingText(), QStringLiteral("Priya, Someone, Lena are typing…"));
        // A message of Tom's ends his entry.
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m9", "usr_tom", "Done", "2026-07-03T09:00:00Z")}});
        QCOMPARE(chat->typingText(), QStringLiteral("Priya, Lena are typing…"));
    }

    void typingEntriesExpire()
    {
        // Both delays are set before the sheet opens, and are short enough for the entry to run
        // out while the test waits. No further event arrives, so time alone has to remove it.
        Timing::set(Delay::TypingSweep, std::chrono::milliseconds(20));
        Timing::set(Delay::TypingShown, std::chrono::milliseconds(60));
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        t.push("team:typing", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"name", "Priya"}});
        QCOMPARE(chat->typingText(), QStringLiteral("Priya is typing…"));
        QTRY_COMPARE(chat->typingText(), QString());
    }

    // Receipts count the others' reads at or after the user's newest message; the user's
    // own read entry counts for nobody.
    void readReceipts()
    {
        // The user's own read is late enough to count but is left out because it is their own.
        // Tom's is 100 microseconds before the message. Both fall in the same millisecond, so a
        // comparison in milliseconds would wrongly count him.
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_agent", "Hi all", "2026-07-03T09:00:00.000500Z")}), false,
                                           Json::array({readEntry("usr_agent", "2026-07-03T09:05:00Z"),
                                                        readEntry("usr_tom", "2026-07-03T09:00:00.000400Z")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        QCOMPARE(chat->receiptText(), QStringLiteral("Sent"));
        // A read to the microsecond counts.
        t.push("team:read", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"at", "2026-07-03T09:00:00.000500Z"}});
        QCOMPARE(chat->receiptText(), QStringLiteral("Seen by 1"));
        // Tom's new time takes the place of his old one, so he now counts, once. Lena's two events
        // change nothing: one is for another room, and "later" is not a time. That leaves Priya
        // and Tom.
        t.push("team:read", Json{{"room_id", "room_desk"}, {"user_id", "usr_tom"}, {"at", "2026-07-03T09:10:00Z"}});
        t.push("team:read", Json{{"room_id", "room_priya"}, {"user_id", "usr_lena"}, {"at", "2026-07-03T09:10:00Z"}});
        t.push("team:read", Json{{"room_id", "room_desk"}, {"user_id", "usr_lena"}, {"at", "later"}});
        QCOMPARE(chat->seenCount(), 2);
        QCOMPARE(chat->receiptText(), QStringLiteral("Seen by 2"));
    }

    // A colleague's new message in the open room is read at once and the badge asked for
    // again; the user's own, and edits, are not read.
    void messageEventsInTheOpenRoom()
    {
        const QString read = QStringLiteral("/api/team/rooms/room_desk/read");
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "Hi", "2026-07-03T09:00:00Z"),
                                                        chatMessage("m2", "usr_agent", "Hello", "2026-07-03T09:01:00Z")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // Created after the opening, so a scroll asked for by the opening itself cannot satisfy
        // the check below.
        QSignalSpy toEnd(chat.get(), &TeamChatSheetState::scrollToEndRequested);
        const int unread = f.service->countOf("GET", QStringLiteral("/api/team/unread"));
        const int reloads = f.service->countOf("GET", kRoomsPath);

        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m3", "usr_priya", "Coffee?", "2026-07-03T09:02:00Z")}});
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3"}));
        QTRY_COMPARE(f.service->countOf("POST", read), 1);
        QVERIFY(toEnd.count() >= 1);
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/team/unread")) > unread);
        QTRY_VERIFY(f.service->countOf("GET", kRoomsPath) > reloads);

        // The user's own message and the three updates follow without a pause. None may send a
        // read request, so the count has to stay at the one that m3 caused.
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m4", "usr_agent", "Yes", "2026-07-03T09:03:00Z")}});
        Json edited = chatMessage("m1", "usr_priya", "Hi everyone", "2026-07-03T09:00:00Z");
        edited["edited_at"] = "2026-07-03T09:04:00Z";
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", edited}});
        // An update for a message the list does not hold adds it: m5 appears at the end without a
        // message event having come first.
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", chatMessage("m5", "usr_tom", "Late", "2026-07-03T09:05:00Z")}});
        Json deleted = chatMessage("m2", "usr_agent", "", "2026-07-03T09:01:00Z");
        // A deleted message keeps its row and its place and is merely marked, so the ids stay the
        // same before and after.
        deleted["deleted"] = true;
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", deleted}});
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
        QCOMPARE(chat->messages().at(0).body, QStringLiteral("Hi everyone"));
        QVERIFY(chat->messages().at(0).edited);
        QVERIFY(chat->messages().at(1).deleted);
        // The receipt moves to the newest message of the user's that is not deleted.
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m4")));
        // Time for an unwanted read request to arrive before the count is taken.
        QTest::qWait(30);
        QCOMPARE(f.service->countOf("POST", read), 1);

        // Another room's messages are not shown here, but reload the rooms.
        const int before = f.service->countOf("GET", kRoomsPath);
        t.push("team:message", Json{{"room_id", "room_priya"}, {"message", chatMessage("p1", "usr_priya", "Psst", "2026-07-03T09:06:00Z", "room_priya")}});
        QCOMPARE(chat->messages().size(), 5);
        QTRY_VERIFY(f.service->countOf("GET", kRoomsPath) > before);
        // The message in the other room stays unread, because the user has not seen it.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/team/rooms/room_priya/read")), 0);
    }

    // Outside the chat view no message list changes, whatever the room; a room event, or a
    // message event without a message, still reloads.
    void messageEventsOutsideTheChat()
    {
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        chat->showPeople();
        const int reloads = f.service->countOf("GET", kRoomsPath);
        // Three different reasons to reload: a message, a room that is not in the list, and an
        // update with no message in it. The last one also must not be taken for a message to show.
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m3", "usr_priya", "Coffee?", "2026-07-03T09:02:00Z")}});
        t.push("team:room", Json{{"room_id", "room_new"}});
        t.push("team:update", Json{{"room_id", "room_desk"}});
        QVERIFY(chat->messages().isEmpty());
        // One reload out at a time: the three events ask for one more after it at most.
        QTRY_VERIFY(f.service->countOf("GET", kRoomsPath) > reloads);
        // An event does not move the user to another view, not even one about a room.
        QCOMPARE(chat->view(), TeamChatSheetState::People);
    }

    // People keep their own "do not disturb" against presence events until the next
    // reload; room members, the open room's too, always follow.
    void presenceEvents()
    {
        f.service->on("GET", kPriyaMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_priya")));
        t.push("team:presence", Json{{"user_id", "usr_tom"}, {"presence", "online"}});
        t.push("team:presence", Json{{"user_id", "usr_priya"}, {"presence", "on_call"}});
        // Gives an empty string when nobody has the id, so a person who is not in the list fails
        // the comparison instead of passing unnoticed.
        const auto presenceOf = [](const QList<TeamChatPerson>& people, const char* id) {
            for (const TeamChatPerson& p : people)
                if (p.id == QLatin1String(id))
                    return p.presence;
            return QString();
        };
        // The same event has two results for Tom: the people list keeps "dnd", while his entry as
        // a room member goes to "online". Priya has not set do not disturb, so she changes in both
        // places.
        QCOMPARE(presenceOf(chat->people(), "usr_tom"), QStringLiteral("dnd"));
        QCOMPARE(presenceOf(chat->rooms().at(0).members, "usr_tom"), QStringLiteral("online"));
        QCOMPARE(presenceOf(chat->people(), "usr_priya"), QStringLiteral("on_call"));
        // The open room is checked apart from the rooms list, since its members have to follow as
        // well; the subtitle below is built from them.
        QCOMPARE(presenceOf(chat->room()->members, "usr_priya"), QStringLiteral("on_call"));
        QCOMPARE(chat->subtitle(), QStringLiteral("Ext 1008 · on a call"));
    }

    // A reload asked before a presence event answers with what the service knew then: the
    // members keep the newer word.
    void presenceHeardDuringAReloadOutlivesItsAnswer()
    {
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        // Just the people answer is held. It was put together before the event below and so
        // carries Tom's older presence.
        f.service->on("GET", kPeoplePath, Reply::held(Reply::json(chatPeople())));
        chat->loadAll(true);
        // The request has to be out before the event is pushed, or the answer would not be older
        // than the event.
        QTRY_COMPARE(f.service->heldCount(), 1);
        t.push("team:presence", Json{{"user_id", "usr_tom"}, {"presence", "online"}});
        // Starts after the event, so the change that the event itself caused cannot end the wait
        // below too early.
        QSignalSpy changed(chat.get(), &TeamChatSheetState::changed);
        f.service->releaseHeld();
        QTRY_VERIFY(!changed.isEmpty());
        for (const TeamChatPerson& member : chat->rooms().at(0).members)
            if (member.id == QLatin1String("usr_tom"))
                QCOMPARE(member.presence, QStringLiteral("online"));
    }

    // When the socket connects again the open room's first page replaces the whole list,
    // older pages included, in place: the chat view and the reply stay.
    void reconnectingReloadsTheOpenRoom()
    {
        const Reply older = Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "Old", "2026-07-03T09:01:00Z")})));
        // The first reply is for the newest page and the second for the pages before it. The
        // newest page says there are more, without which loadOlder() would have nothing to ask
        // for.
        t.answerPages(kDeskMessages, Reply::json(chatPage(Json::array({chatMessage("m2", "usr_priya", "New", "2026-07-03T09:02:00Z")}), true)),
                      older);
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->loadOlder();
        QTRY_COMPARE(chat->messages().size(), 2);
        // Replies to m2 because it is in the new first page as well.
        chat->replyTo(chat->messages().last());
        t.answerPages(kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m2", "usr_priya", "New", "2026-07-03T09:02:00Z"),
                                                        chatMessage("m3", "usr_priya", "Newer", "2026-07-03T09:03:00Z")}))),
                      older);
        const int pages = f.service->countOf("GET", kDeskMessages);
        f.service->dropWebSockets();
        // The loss has to be seen before the return is waited for. Otherwise the second wait could
        // pass at once on the old connection.
        QTRY_VERIFY(!f.controller->realtimeConnected());
        QTRY_VERIFY(f.controller->realtimeConnected());
        QTRY_VERIFY(f.service->countOf("GET", kDeskMessages) > pages);
        // m1 came from an older page and is gone, since the first page replaces everything.
        // Keeping it could leave a gap between old and new messages that nobody would notice.
        QTRY_COMPARE(idsOf(chat->messages()), (QStringList{"m2", "m3"}));
        QCOMPARE(chat->view(), TeamChatSheetState::Chat);
        QVERIFY(chat->replying());
    }

    // ---- older messages ----

    void olderMessagesGoInFront()
    {
        t.answerPages(kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m3", "usr_priya", "Three", "2026-07-03T09:03:00.123456Z"),
                                                        chatMessage("m4", "usr_priya", "Four", "2026-07-03T09:04:00Z")}),
                                           true)),
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "One", "2026-07-03T09:01:00Z"),
                                                        chatMessage("m2", "usr_priya", "Two", "2026-07-03T09:02:00Z")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->loadOlder();
        QVERIFY(chat->loadingOlder());
        // Ignored while a page is on its way. A second request would carry the same cursor and
        // bring the same messages again; the two requests counted below are the first page and one
        // older page.
        chat->loadOlder(); // one page at a time
        QTRY_COMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3", "m4"}));
        const QList<RecordedRequest> pages = f.service->requestsTo("GET", kDeskMessages);
        QCOMPARE(pages.size(), 2);
        // The cursor is the time of the oldest message as the service wrote it, with the colons
        // encoded as %3A. Rounding it to milliseconds would name a different moment.
        QCOMPARE(pages.last().rawQuery, QStringLiteral("before=2026-07-03T09%3A03%3A00.123456Z"));
        // The older page did not say that more exist, so its answer ends the paging.
        QVERIFY(!chat->hasMore());
        QVERIFY(!chat->canLoadOlder());
    }

    // Without a time on the oldest message there is no cursor: nothing is asked, and
    // "Load earlier messages" is not offered.
    void noOlderPageWithoutATime()
    {
        // The message without a time is the oldest one, and that is the one the cursor is taken
        // from. The time on m4 does not help.
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m3", "usr_priya", "Three", nullptr),
                                                        chatMessage("m4", "usr_priya", "Four", "2026-07-03T09:04:00Z")}),
                                           true)));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // Two separate facts: the service says there are older messages, but without a cursor they
        // cannot be asked for. The view has to go by canLoadOlder().
        QVERIFY(chat->hasMore());
        QVERIFY(!chat->canLoadOlder());
        chat->loadOlder();
        QVERIFY(!chat->loadingOlder());
        QTest::qWait(30);
        QCOMPARE(f.service->countOf("GET", kDeskMessages), 1);
    }

    // An older page that lands after the user opened another room would put one room's
    // messages into another's: it is dropped.
    void anOlderPageForALeftRoomIsDropped()
    {
        t.answerPages(kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m3", "usr_priya", "Three", "2026-07-03T09:03:00Z")}), true)),
                      Reply::held(Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "One", "2026-07-03T09:01:00Z")})))));
        f.service->on("GET", kPriyaMessages,
                      Reply::json(chatPage(Json::array({chatMessage("p1", "usr_priya", "Direct", "2026-07-03T09:00:00Z", "room_priya")}))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->loadOlder();
        // Waits until the older page is really being asked for, so that leaving the room happens
        // in the middle of the request.
        QTRY_COMPARE(f.service->heldCount(), 1);
        chat->back();
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_priya")));
        f.service->releaseHeld();
        // The busy mark has to go even for a page that is dropped, or no older page could be
        // loaded in the new room. When it is gone the late answer has been dealt with, and the
        // list can be compared.
        QTRY_VERIFY(!chat->loadingOlder());
        QCOMPARE(idsOf(chat->messages()), QStringList{"p1"});
    }

    // Edits and deletes that arrive while an older page is on its way land on their own
    // messages, in the state and in the rows the list shows, before and after the page
    // goes in front; the receipt follows the user's newest message through both.
    void editsWhileAnOlderPageLoads()
    {
        t.answerPages(kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m3", "usr_agent", "Three", "2026-07-03T09:03:00Z"),
                                                        chatMessage("m4", "usr_priya", "Four", "2026-07-03T09:04:00Z")}),
                                           true, Json::array({readEntry("usr_priya", "2026-07-03T09:02:00Z")}))),
                      Reply::held(Reply::json(chatPage(Json::array({chatMessage("m1", "usr_agent", "One", "2026-07-03T09:01:00Z"),
                                                                    chatMessage("m2", "usr_priya", "Two", "2026-07-03T09:02:00Z")})))));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        // Set to report through QtTest, so a broken row change fails this test. It stays attached
        // while rows are changed, put in front and added at the end.
        QAbstractItemModelTester tester(chat->messagesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m3")));
        chat->loadOlder();
        QTRY_COMPARE(f.service->heldCount(), 1);

        Json edited = chatMessage("m4", "usr_priya", "Four, edited", "2026-07-03T09:04:00Z");
        edited["edited_at"] = "2026-07-03T09:05:00Z";
        // Arrives while m3 and m4 are still rows 0 and 1. The held page will push them down to
        // rows 2 and 3, so a remembered row number would be wrong afterwards.
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", edited}});
        Json deleted = chatMessage("m3", "usr_agent", "", "2026-07-03T09:03:00Z");
        deleted["deleted"] = true;
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", deleted}});
        // No message of the user's is left in view: no receipt.
        QVERIFY(!chat->lastMineId());
        QCOMPARE(chat->receiptText(), QStringLiteral("Sent"));

        f.service->releaseHeld();
        QTRY_VERIFY(!chat->loadingOlder());
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3", "m4"}));
        // The older page holds the user's newest message now, read by Priya at its time.
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m1")));
        // Priya's 09:02 is after m1's 09:01, so the count goes to one although no new read has
        // arrived. It has to be worked out again whenever the receipt moves.
        QCOMPARE(chat->seenCount(), 1);

        Json first = chatMessage("m1", "usr_agent", "One, edited", "2026-07-03T09:01:00Z");
        first["edited_at"] = "2026-07-03T09:06:00Z";
        // After the page has gone in front, the edits have to find the first row and the fourth.
        // This catches an index by id that was not moved along with the rows.
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", first}});
        Json last = chatMessage("m4", "usr_priya", "Four, again", "2026-07-03T09:04:00Z");
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", last}});
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m5", "usr_tom", "Five", "2026-07-03T09:07:00Z")}});

        const QStringList bodies{"One, edited", "Two", "", "Four, again", "Five"};
        QCOMPARE(idsOf(chat->messages()), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
        const QAbstractItemModel* rows = chat->messagesModel();
        QCOMPARE(rows->rowCount(), 5);
        // Compares what the view would read from each row with the state's own list, and both with
        // the expected text. A change that reached just one of the two would show here.
        for (int row = 0; row < 5; ++row) {
            const TeamChatMessage shown = rows->index(row, 0).data(RecordListModel::RecordRole).value<TeamChatMessage>();
            QCOMPARE(shown, chat->messages().at(row));
            QCOMPARE(shown.body, bodies.at(row));
        }
        QVERIFY(chat->messages().at(0).edited);
        QVERIFY(chat->messages().at(2).deleted);
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m1")));

        // Deleting the receipt's message gives the receipt to none, and a new message of the
        // user's takes it.
        Json gone = chatMessage("m1", "usr_agent", "", "2026-07-03T09:01:00Z");
        gone["deleted"] = true;
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", gone}});
        // m1 and m3 are both deleted now and the rest are from colleagues, so no message is left
        // to carry a receipt and nobody is counted.
        QVERIFY(!chat->lastMineId());
        QCOMPARE(chat->seenCount(), 0);
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m6", "usr_agent", "Six", "2026-07-03T09:08:00Z")}});
        QCOMPARE(chat->lastMineId(), std::optional<QString>(QStringLiteral("m6")));
    }

    // ---- writes ----

    void deletesAMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // An empty notice stands for success, which is silent. The failed row has an empty body,
        // so its text has to come from the client.
        QTest::newRow("done") << 200 << QByteArray("{}") << "";
        QTest::newRow("refused") << 403 << QByteArray(R"({"error": "Only your own messages."})") << "Only your own messages.";
        QTest::newRow("failed") << 500 << QByteArray() << "Could not delete";
    }
    void deletesAMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The slash in the id has to travel as %2F; sent as it is, it would split the id into two
        // parts of the path.
        const QString path = QStringLiteral("/api/team/messages/m%2F1");
        f.service->on("DELETE", QStringLiteral("/api/team/messages/*"), Reply::text(status, body, "application/json"));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QSignalSpy noticeSpy(chat.get(), &TeamChatSheetState::noticeRequested);
        chat->deleteMessage(QStringLiteral("m/1"));
        // The service counts requests by the decoded path, which would look the same for a wrongly
        // encoded slash. The raw path on the next line tells the two apart.
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/team/messages/m/1")), 1);
        QCOMPARE(QString::fromLatin1(f.service->requestsTo("DELETE", QStringLiteral("/api/team/messages/m/1")).first().rawPath), path);
        QFETCH(QString, notice);
        // With no notice expected the comparison below would pass at once, before the answer is
        // in. The pause gives an unwanted notice the time to appear.
        if (notice.isEmpty())
            QTest::qWait(30);
        QTRY_COMPARE(noticeTexts(noticeSpy), notice);
    }

    void mutesTheOpenRoom()
    {
        const QString mute = QStringLiteral("/api/team/rooms/room_desk/mute");
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        f.service->on("POST", mute, Reply::json(Json{{"muted", true}}));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        Json muted = chatRooms();
        // The rooms answer is changed before the toggle, because the new state reaches the sheet
        // through the room's record.
        muted["rooms"][0]["muted"] = true;
        f.service->on("GET", kRoomsPath, Reply::json(muted));
        chat->toggleMute();
        QTRY_COMPARE(noticeTexts(notice), QStringLiteral("Chat muted"));
        // The request names the state that is wanted and not just "switch": true from a room that
        // is not muted, and false from the muted one further down.
        QCOMPARE(f.service->requestsTo("POST", mute).first().json(), Json({{"muted", true}}));
        // The open room follows its new record.
        QVERIFY(chat->muted());

        f.service->on("POST", mute, Reply::json(409, Json::object()));
        chat->toggleMute();
        QTRY_COMPARE(noticeTexts(notice), QStringLiteral("Chat muted|Could not change the setting"));
        QCOMPARE(f.service->requestsTo("POST", mute).last().json(), Json({{"muted", false}}));
        // The refused change leaves the room as it was. The text is the fixed one, since the 409
        // gives no reason.
        QVERIFY(chat->muted());
    }

    void createsAGroup()
    {
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        chat->showGroup();
        chat->toggleSelected(QStringLiteral("usr_priya"));
        chat->toggleSelected(QStringLiteral("usr_tom"));
        chat->toggleSelected(QStringLiteral("usr_lena"));
        // Selecting Lena a second time takes her out again, which leaves two people. The label
        // says 3, one more than the ids that are sent, so the user is counted as well.
        chat->toggleSelected(QStringLiteral("usr_lena"));
        QCOMPARE(chat->createGroupLabel(), QStringLiteral("Create group (3)"));
        chat->setGroupName(QStringLiteral("   "));
        chat->createGroup();
        // A name of nothing but spaces is refused on the client, before any request.
        QCOMPARE(noticeTexts(notice), QStringLiteral("Give the group a name"));
        QCOMPARE(f.service->countOf("POST", kRoomsPath), 0);

        // 200 is not a created group.
        f.service->on("POST", kRoomsPath, Reply::json(200, Json{{"room_id", "room_desk"}}));
        chat->setGroupName(QStringLiteral(" Lunch crew "));
        chat->createGroup();
        QTRY_COMPARE(noticeTexts(notice), QStringLiteral("Give the group a name|Could not create the group"));
        QCOMPARE(f.service->requestsTo("POST", kRoomsPath).first().json(),
                 Json({{"kind", "group"}, {"name", "Lunch crew"}, {"member_ids", Json::array({"usr_priya", "usr_tom"})}}));
        // After the failure the view, the name and the selection all stay, which is why the second
        // createGroup() can be called without entering anything again.
        QCOMPARE(chat->view(), TeamChatSheetState::Group);

        f.service->on("POST", kRoomsPath, Reply::json(201, Json{{"room_id", "room_desk"}}));
        // Set before the group is created, because a created group is opened at once and its
        // messages are asked for.
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        chat->createGroup();
        QTRY_COMPARE(chat->view(), TeamChatSheetState::Chat);
        // The chat view comes up before the messages have arrived, so the view alone does not mean
        // that the opening is finished.
        QTRY_VERIFY(!chat->opening());
        QCOMPARE(chat->room()->id, QStringLiteral("room_desk"));
        QCOMPARE(chat->groupName(), QString());
        QVERIFY(chat->selectedIds().isEmpty());
    }

    void startsADirectChat_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opens");
        // A direct chat may exist already, so 200 and 201 both open the room. This differs from a
        // group, where a 200 counts as a failure.
        QTest::newRow("existing") << 200 << true;
        QTest::newRow("new") << 201 << true;
        QTest::newRow("refused") << 403 << false;
    }
    void startsADirectChat()
    {
        QFETCH(int, status);
        QFETCH(bool, opens);
        // The refused row carries a room_id as well. The status has to decide, so that id must not
        // open anything.
        f.service->on("POST", kRoomsPath, Reply::json(status, Json{{"room_id", "room_priya"}}));
        f.service->on("GET", kPriyaMessages, Reply::json(chatPage(Json::array())));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QSignalSpy notice(chat.get(), &TeamChatSheetState::noticeRequested);
        chat->showPeople();
        chat->startDm(chat->people().first());
        QTRY_COMPARE(f.service->countOf("POST", kRoomsPath), 1);
        QCOMPARE(f.service->requestsTo("POST", kRoomsPath).first().json(), Json({{"kind", "dm"}, {"user_id", "usr_priya"}}));
        if (opens) {
            // The same call has two possible ends. Refused, it leaves the user in the people list
            // with a notice, and the fixed text is used because the answer has no "error".
            QTRY_COMPARE(chat->view(), TeamChatSheetState::Chat);
            QCOMPARE(chat->room()->id, QStringLiteral("room_priya"));
        } else {
            QTRY_COMPARE(noticeTexts(notice), QStringLiteral("Could not start the chat"));
            QCOMPARE(chat->view(), TeamChatSheetState::People);
        }
    }

    // ---- the sheet goes ----

    // Answers and events that arrive after the sheet went touch nothing of it; the room
    // it showed is no longer on screen.
    void afterTheSheetWent()
    {
        f.service->on("GET", kDeskMessages, Reply::json(chatPage(Json::array())));
        // Held so that the send is still unanswered when the sheet is destroyed.
        f.service->on("POST", kDeskMessages, Reply::held(Reply::json(201, Json{{"message", chatMessage("m1", "usr_agent", "Hi", "2026-07-03T09:00:00Z")}})));
        std::unique_ptr<TeamChatSheetState> chat = t.open();
        QVERIFY(chat);
        QVERIFY(t.openRoom(*chat, QStringLiteral("room_desk")));
        chat->setDraft(QStringLiteral("Hi"));
        chat->send();
        QTRY_COMPARE(f.service->heldCount(), 1);
        // Puts a reload on its way as well, so that several kinds of answer arrive for a sheet
        // that no longer exists.
        chat->loadAll(false);
        chat.reset();
        // Destroying the sheet has to do what back() does for the room, and also remove its
        // listener from the team events. A listener left behind would be called by the event
        // pushed below.
        QCOMPARE(f.controller->openTeamRoomId(), std::nullopt);
        QCOMPARE(f.controller->teamEvents().listenerCount(), 0);
        f.service->releaseHeld();
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m2", "usr_priya", "Hi", "2026-07-03T09:00:00Z")}});
        // Runs the event loop so that the late answers are really delivered. There is nothing left
        // to compare: the test passes if none of them reaches into the destroyed sheet.
        QTest::qWait(50);
    }
};

// The moc include after it is needed because the class with Q_OBJECT is declared in a source file
// and not in a header.
QUORVEX_TEST_MAIN(TestTeamChatSheetState)
#include "tst_team_chat_sheet_state.moc"
