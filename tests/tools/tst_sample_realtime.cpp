// The run command's sample tenant as the realtime and directory areas read it: the message
// threads with their read and send routes, the staff-chat unread count, and the agent's
// own call features from the extension list; and the staff chat between two sample users,
// the agent in the chat sheet and the administrator on a client of their own.

#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "sample-service/sample_service.h"
#include "screens/team/team_chat_sheet_state.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

using namespace quorvex;
using namespace quorvex::testing;

// Signs sample users in through the controller and checks what the controller and the chat sheet's
// state show afterwards. Before each test, init() sets up the fixture and installs the sample
// areas on its service over a fresh state; cleanup() takes the fixture down again. In the two-user
// test the agent acts through the sheet and the administrator through a socket and HTTP requests,
// and what one does is awaited on the other's side. Results that arrive in their own time are
// polled with the QTRY macros, while coroutines are run to their end with QCoro::waitFor.
class TestSampleRealtime : public QObject {
    Q_OBJECT

    ControllerFixture f;
    sample::SampleState state;

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // Qt Test runs all slots on one object, so this member would otherwise carry the previous
        // test's changes along. The reset comes before the loop so that the areas are installed
        // over the new state.
        state = sample::SampleState();
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
    }
    void cleanup() { f.tearDown(); }

    void agentReadsThreadsAndOwnFeatures()
    {
        const auto error = QCoro::waitFor(f.controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                               QStringLiteral("sample-agent-1"), true));
        // login() yields an optional error text; an empty optional means the sign-in worked.
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_VERIFY(f.controller->realtimeConnected());
        QTRY_COMPARE(f.controller->messageThreads().size(), 6);
        QCOMPARE(f.controller->unreadMessagesCount(), 3);
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 1); // Priya's newest line
        // The two call features below are read with no wait of their own, so the extension list
        // has to be there first.
        QTRY_VERIFY(!f.controller->admin()->extensions().isEmpty());
        QCOMPARE(f.controller->forwardNoAnswer(), QStringLiteral("voicemail"));
        QVERIFY(f.controller->callWaiting());

        const QString id = f.controller->messageThreads().first().id;
        const QList<MessageBubbleItem> messages = QCoro::waitFor(f.controller->fetchThreadMessages(id));
        QVERIFY(!messages.isEmpty());
        QVERIFY(QCoro::waitFor(f.controller->sendMessageToThread(id, QStringLiteral("10:30 works, see you then."))).sent);
        // Reading the thread marked its one unread message read.
        QTRY_COMPARE(f.controller->unreadMessagesCount(), 2);
        const std::optional<QString> suggested = QCoro::waitFor(f.controller->generateAiMessageReply(id));
        // Fails both when no suggestion came back and when it came back empty.
        QVERIFY(suggested && !suggested->isEmpty());

        // This flips the setting, so the check below relies on it being off in the fresh state.
        QCoro::waitFor(f.controller->toggleDnd());
        QVERIFY(f.controller->dndEnabled());
        QVERIFY(!f.controller->lastActionError());
    }

    // Two sample users chat: the agent in the sheet, the administrator on a socket and
    // requests of their own. Each sees the other's messages, typing and reads.
    void twoUsersChat()
    {
        const auto error = QCoro::waitFor(f.controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                               QStringLiteral("sample-agent-1"), true));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_VERIFY(f.controller->realtimeConnected());

        // The administrator's client.
        const QString adminToken = sample::makeAccessToken("usr_admin", 300);
        QWebSocket adminSocket;
        QStringList adminEvents;
        // Connected before the socket opens, so no early event is missed. The list is never
        // cleared: the searches below find an event that came at any time since the connection,
        // not just after the latest step.
        connect(&adminSocket, &QWebSocket::textMessageReceived, this, [&adminEvents](const QString& text) { adminEvents << text; });
        adminSocket.open(QUrl(f.service->wsUrl(QStringLiteral("/ws?token=") + adminToken)));
        QTRY_VERIFY(adminSocket.state() == QAbstractSocket::ConnectedState);
        QNetworkAccessManager http;
        const auto adminSends = [&](const QByteArray& method, const QString& path, const Json& body) {
            QNetworkRequest request(QUrl(f.service->baseUrl().toString() + path));
            // The same token goes into the socket's address as a query parameter and here as a
            // bearer header.
            request.setRawHeader("Authorization", "Bearer " + adminToken.toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QNetworkReply* reply = http.sendCustomRequest(request, method, json::dump(body));
            // Waiting this way keeps the event loop running, so the reply and the agent's own
            // connection both make progress. Without an answer within 5000 ms the status returned
            // is 0, which matches none of the expected codes.
            const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
            const int status = finished ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
            reply->deleteLater();
            return status;
        };

        // A local, so it is gone before cleanup() tears down the fixture whose controller it uses.
        TeamChatSheetState chat;
        chat.setController(f.controller);
        QTRY_VERIFY(!chat.loading());
        QVERIFY(!chat.blocked());
        QVERIFY(chat.rooms().size() >= 4);
        chat.showPeople();
        TeamChatPerson admin;
        for (const TeamChatPerson& p : chat.people())
            if (p.id == QLatin1String("usr_admin"))
                admin = p;
        // If usr_admin is not among the people, admin stays default-constructed and this check
        // ends the test before startDm() is given a blank person.
        QCOMPARE(admin.name, QStringLiteral("Avery Admin"));
        chat.startDm(admin);
        QTRY_COMPARE(chat.view(), TeamChatSheetState::Chat);
        QTRY_VERIFY(!chat.opening());
        // The room is dereferenced here, so the waits for the chat view and for the end of opening
        // must come first.
        const QString roomId = chat.room()->id;
        QTRY_VERIFY(adminEvents.join(QString()).contains(QStringLiteral("team:room")));

        chat.setDraft(QStringLiteral("Hi Avery, can you approve my Friday off?"));
        // The draft alone causes the typing event, so it is awaited before send() is called.
        QTRY_VERIFY(adminEvents.join(QString()).contains(QStringLiteral("team:typing")));
        chat.send();
        QTRY_VERIFY(adminEvents.join(QString()).contains(QStringLiteral("can you approve my Friday off?")));
        // The message has reached the administrator's socket, but no read has been posted for it
        // yet; delivery alone does not count as seen.
        QCOMPARE(chat.receiptText(), QStringLiteral("Sent"));

        QCOMPARE(adminSends("POST", QStringLiteral("/api/team/rooms/") + roomId + QStringLiteral("/messages"),
                            Json{{"body", "Approved, enjoy!"}, {"client_message_id", "1-1"}}),
                 201);
        // The sheet is not told to reload, so the reply has to arrive in the open chat by itself.
        QTRY_COMPARE(chat.messages().constLast().body, QStringLiteral("Approved, enjoy!"));
        // The agent read it on screen, and the administrator hears of it.
        QTRY_VERIFY(adminEvents.join(QString()).contains(QStringLiteral("team:read")));
        // The administrator's reads show as seen.
        QCOMPARE(adminSends("POST", QStringLiteral("/api/team/rooms/") + roomId + QStringLiteral("/read"), Json::object()), 200);
        chat.openRoom(*chat.room(), true);
        QTRY_VERIFY(!chat.opening());
        // The newest message is now the administrator's, so the agent's own last message must
        // still be found behind it.
        QCOMPARE(chat.lastMineId().has_value(), true);
        QTRY_COMPARE(chat.receiptText(), QStringLiteral("Seen"));
    }

    void staffChatIsOffForTheReseller()
    {
        const auto error = QCoro::waitFor(f.controller->login(QStringLiteral("reseller@sample.quorvex.test"),
                                                               QStringLiteral("sample-reseller-1"), true));
        // The reseller's sign-in itself succeeds; only the staff chat is refused.
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        TeamChatSheetState chat;
        chat.setController(f.controller);
        // Loading ends for a refused user too, and blocked() is read only after that.
        QTRY_VERIFY(!chat.loading());
        QVERIFY(chat.blocked());
        // Matches just a part of the text, which leaves the rest of the wording free to change.
        QVERIFY(chat.blockedError().contains(QStringLiteral("turned off")));
    }
};

QUORVEX_TEST_MAIN(TestSampleRealtime)
#include "tst_sample_realtime.moc"
