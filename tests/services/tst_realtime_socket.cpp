/*
 * Runs the realtime socket against a fake service and records what its two callbacks report:
 * events with their data, and connection changes. init() builds both sides anew for each test,
 * with delays short enough for pings and reconnections to happen while the test waits. Tests send
 * frames, drop connections or refuse them, then wait for the recorded lists to reach the expected
 * state. To show that something did not happen, they send a later event or open a witness
 * connection and check what came before it.
 */
#include "config/timing.h"
#include "fake-service/fake_service.h"
#include "services/realtime_socket_io.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

class TestRealtimeSocket : public QObject {
    Q_OBJECT
private:
    FakeService* service = nullptr;
    QuorvexRealtimeSocket* socket = nullptr;
    // The data is kept as JSON text, so key order is compared too.
    QList<QPair<QString, QByteArray>> events;
    // One item per callback, so a repeated report shows up as well: true, false, true is a
    // connection, its loss and a reconnection.
    QList<bool> changes;
    bool throwOnNext = false;

    QString url() const { return service->wsUrl(QStringLiteral("/ws?token=abc")); }

    // A connection of the test's own, opened now: once the service holds it, what the
    // socket under test set off before has reached the service too.
    bool witnessConnection(QWebSocket& witness)
    {
        // The spy has to exist before open(), or the signal could be missed. The client can also
        // be connected before the service has listed the target, so both are waited for.
        QSignalSpy opened(&witness, &QWebSocket::connected);
        witness.open(QUrl(service->wsUrl(QStringLiteral("/ws?token=witness"))));
        return opened.wait(5000) && QTest::qWaitFor([this] { return service->webSocketTargets().contains(QStringLiteral("/ws?token=witness")); });
    }

private Q_SLOTS:
    void init()
    {
        // Clears what an earlier test set, such as the longer reconnection delay in
        // disconnectDuringTheWaitCancelsIt().
        Timing::reset();
        Timing::set(Delay::SocketReconnect, 100ms);
        Timing::set(Delay::SocketPing, 100ms);
        Timing::set(Delay::SocketOpen, 500ms);
        service = new FakeService(this);
        QVERIFY(service->start());
        events.clear();
        changes.clear();
        throwOnNext = false;
        socket = new QuorvexRealtimeSocket(
            [this](const QString& e, const Json& d) {
                // The flag is cleared before the throw, so exactly one event fails, and that event
                // is not recorded.
                if (throwOnNext) {
                    throwOnNext = false;
                    throw std::runtime_error("handler failed");
                }
                events.append({e, json::dump(d)});
            },
            [this](bool c) { changes.append(c); }, this);
    }
    void cleanup()
    {
        // The socket goes first, while the service it talks to still exists.
        delete socket;
        delete service;
    }

    void eventsFollowTheDataRule()
    {
        QCoro::waitFor(socket->connect(url()));
        QVERIFY(socket->isConnected());
        QCOMPARE(changes, QList<bool>{true});
        QTRY_COMPARE(service->webSocketCount(), 1);
        QCOMPARE(service->webSocketTargets().value(0), QStringLiteral("/ws?token=abc"));

        // Seven frames go out and three events come back. Missing data and data that is not an
        // object both become {}, while an empty event name, an array, text that is not JSON and a
        // binary frame are dropped. The last frame is a valid one, so its arrival in third place
        // shows that the dropped ones before it left nothing.
        service->sendText(R"({"event":"calls:update"})");
        service->sendText(R"({"event":"","data":{}})");
        service->sendText(R"([1,2])");
        service->sendText(R"(not json)");
        service->sendBinary(R"({"event":"bin","data":{}})");
        service->sendText(R"({"event":"x","data":[1]})");
        service->sendText(R"({"event":"cdr:new","data":{"b":2,"a":1}})");
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events[0], qMakePair(QStringLiteral("calls:update"), QByteArray("{}")));
        QCOMPARE(events[1], qMakePair(QStringLiteral("x"), QByteArray("{}")));
        QCOMPARE(events[2], qMakePair(QStringLiteral("cdr:new"), QByteArray(R"({"b":2,"a":1})")));
    }

    // A frame nested deeper than any event is dropped like any unreadable frame; the
    // socket stays and the next frame arrives.
    void deeplyNestedFramesAreDropped_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("one past the limit") << json::kMaxDepth + 1;
        QTest::newRow("100000 deep") << 100000;
    }
    void deeplyNestedFramesAreDropped()
    {
        QFETCH(int, levels);
        QCoro::waitFor(socket->connect(url()));
        QByteArray data;
        // The data gets levels - 1 objects and the enclosing frame adds one, so the whole is
        // exactly `levels` deep. With levels = 3 the data is {"a":{"a":1}}.
        for (int i = 1; i < levels; ++i)
            data += "{\"a\":";
        data += "1";
        data += QByteArray(levels - 1, '}');
        service->sendText(QString::fromLatin1("{\"event\":\"deep\",\"data\":" + data + "}"));
        service->pushEvent(QStringLiteral("after"), Json::object());
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].first, QStringLiteral("after"));
        QVERIFY(socket->isConnected());
    }

    // A message above the limit closes the connection before it is read whole; the socket
    // reconnects as after any loss.
    void oversizedMessagesCloseTheConnection()
    {
        QCoro::waitFor(socket->connect(url()));
        QTRY_COMPARE(service->webSocketCount(), 1);
        // The filler alone is as long as the limit, so the JSON around it takes the message over.
        const QString big = QStringLiteral("{\"event\":\"big\",\"data\":{\"s\":\"")
            + QString(int(QuorvexRealtimeSocket::kMaxMessageBytes), QLatin1Char('x')) + QStringLiteral("\"}}");
        service->sendText(big);
        // The loss has to be seen before the reconnection adds a third item; the 100 ms delay
        // leaves time for that.
        QTRY_COMPARE(changes, (QList<bool>{true, false}));
        QTRY_COMPARE(changes, (QList<bool>{true, false, true}));
        service->pushEvent(QStringLiteral("small"), Json::object());
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].first, QStringLiteral("small"));
    }

    void failingCallbackKeepsTheSocket()
    {
        QCoro::waitFor(socket->connect(url()));
        // "first" meets the exception and is lost; "second" must still be delivered over the same
        // connection.
        throwOnNext = true;
        service->pushEvent(QStringLiteral("first"), Json::object());
        service->pushEvent(QStringLiteral("second"), Json::object());
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].first, QStringLiteral("second"));
        QVERIFY(socket->isConnected());
    }

    void applicationPingIsSent()
    {
        QCoro::waitFor(socket->connect(url()));
        QTRY_VERIFY(service->webSocketReceived().contains(QStringLiteral("{\"type\":\"ping\"}")));
    }

    void sendPingWhileNotConnectedSendsNothing()
    {
        socket->sendPing();
        QVERIFY(!socket->isConnected());
    }

    void reconnectsAfterServerClose()
    {
        QCoro::waitFor(socket->connect(url()));
        QTRY_COMPARE(service->webSocketCount(), 1);
        service->dropWebSockets();
        QTRY_COMPARE(changes, (QList<bool>{true, false}));
        // A new connection comes after the reconnection delay.
        QTRY_COMPARE(changes, (QList<bool>{true, false, true}));
        QTRY_COMPARE(service->webSocketCount(), 1);
        // The target list keeps closed connections too, so it holds two items while only one
        // connection is open.
        QCOMPARE(service->webSocketTargets().size(), 2);
    }

    void retriesWhileOpeningFails()
    {
        service->setAcceptWebSockets(false);
        // connect() finishes even though the opening failed: it reports false once and leaves a
        // retry pending.
        QCoro::waitFor(socket->connect(url()));
        QCOMPARE(changes, QList<bool>{false});
        QVERIFY(socket->reconnectPending());
        // Each failed attempt reports false again, so three items mean at least two retries.
        QTRY_VERIFY(changes.size() >= 3);
        QVERIFY(!changes.contains(true));
        service->setAcceptWebSockets(true);
        QTRY_VERIFY(socket->isConnected());
    }

    void disconnectDuringTheWaitCancelsIt()
    {
        // A longer delay than the one from init(), so that disconnect() surely falls within the
        // wait.
        Timing::set(Delay::SocketReconnect, 300ms);
        QCoro::waitFor(socket->connect(url()));
        service->dropWebSockets();
        QTRY_VERIFY(socket->reconnectPending());
        QCoro::waitFor(socket->disconnect());
        QVERIFY(!socket->reconnectPending());
        // Past the reconnection delay, and past what a reconnection would have sent.
        QVERIFY(waitPast(Timing::of(Delay::SocketReconnect)));
        QWebSocket witness;
        QVERIFY(witnessConnection(witness));
        // A reconnection that was not cancelled would have put a second abc target before the
        // witness.
        QCOMPARE(service->webSocketTargets(), (QStringList{QStringLiteral("/ws?token=abc"), QStringLiteral("/ws?token=witness")}));
        QVERIFY(!socket->url());
    }

    void disconnectWhileOpeningClosesQuietly()
    {
        // A QCoro task starts running when it is called, so the opening is already under way when
        // disconnect() comes. The task is awaited afterwards to show that an abandoned connect()
        // still finishes.
        auto task = socket->connect(url());
        QCoro::waitFor(socket->disconnect());
        QCoro::waitFor(std::move(task));
        QVERIFY(!changes.contains(true));
        QVERIFY(!socket->isConnected());
        // The attempt, closed before the witness opened, holds nothing at the service.
        QWebSocket witness;
        QVERIFY(witnessConnection(witness));
        // Only the witness may remain. The service can notice the other side's close a little
        // later, hence the wait.
        QTRY_COMPARE(service->webSocketCount(), 1);
        QVERIFY(!changes.contains(true));
    }

    void overlappingConnectsLeaveOneSocket()
    {
        auto first = socket->connect(url());
        // The second call takes over from the first, whose target never reaches the service. Both
        // tasks still finish, and the connection is reported once.
        auto second = socket->connect(service->wsUrl(QStringLiteral("/ws?token=second")));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QVERIFY(socket->isConnected());
        QCOMPARE(changes, QList<bool>{true});
        QTRY_COMPARE(service->webSocketCount(), 1);
        QCOMPARE(service->webSocketTargets(), QStringList{QStringLiteral("/ws?token=second")});
        // Each event once: a later one comes after any second delivery of the first.
        service->pushEvent(QStringLiteral("once"), Json::object());
        service->pushEvent(QStringLiteral("later"), Json::object());
        // Waiting for a size of two could succeed on a doubled "once". Waiting for "later" lets
        // any duplicate arrive before the count is checked.
        QTRY_VERIFY(!events.isEmpty() && events.last().first == QLatin1String("later"));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.first().first, QStringLiteral("once"));
        QCOMPARE(changes, QList<bool>{true});
    }
};

QUORVEX_TEST_MAIN(TestRealtimeSocket)
#include "tst_realtime_socket.moc"
