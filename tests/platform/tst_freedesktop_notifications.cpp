// The freedesktop notification layer against a fake org.freedesktop.Notifications
// service on a private bus started by the test: fixed ids through replaces_id,
// cancel by id, categories, escaped bodies, and a missing bus.

#include "platform/freedesktop_notifications.h"
#include "services/call_alert_service.h"
#include "support/private_bus.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QRegularExpression>
#include <QTest>

using namespace quorvex;

// The notification server as the tests script it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded call plus the id it was answered with. The slot of the same name hides this
    // type in later lookups, so the tests take entries with auto.
    struct Notify {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = -1;
        uint id = 0;
    };
    QList<Notify> notifies;
    // Filled by CloseNotification alone; a closing signal emitted by a test leaves no trace here.
    QList<uint> closed;
    // Decides whether the client escapes bodies. A test that wants another answer sets it before
    // the client initialises.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    // Starts above 0, which stands for "replaces nothing", and far from the app's own ids such as
    // 10010, so mixing up the two kinds shows at once.
    uint nextId = 41;

public Q_SLOTS:
    // Keeps the id when replacing and hands out the next one otherwise: a first call with replaces
    // 0 gets 41, a call replacing 41 gets 41 again, and the next new one gets 42.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        const uint id = replaces ? replaces : nextId++;
        notifies.append({app, replaces, summary, body, hints, timeout, id});
        return id;
    }
    void CloseNotification(uint id)
    {
        closed << id;
        // Reason 3 tells clients that the notification was closed by this very call.
        Q_EMIT NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return capabilities; }
    // Four values go out over D-Bus: the returned name first, then the reference parameters in
    // order.
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion)
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
};

// Sees the server's closing signal on the client's connection.
class ClosedWatcher : public QObject {
    Q_OBJECT
public:
    QList<uint> ids;
public Q_SLOTS:
    // The reason is ignored but must stay in the signature, which has to match the string-based
    // connection made in the test.
    void closed(uint id, uint) { ids << id; }
};

// Drives the notification layer as the app would and checks what the fake server recorded. The
// tests share one private bus, started once, but each connects its own client and server to it.
// The layer lives in an inner block so that it is destroyed before its connection is closed.
class TestFreedesktopNotifications : public QObject {
    Q_OBJECT

    testing::PrivateBus m_bus;
    // Makes connection names unique, since Qt would return the existing connection for a name
    // already in use.
    int m_round = 0;

    // A fresh client and server connection pair on the private bus.
    struct Bus {
        QDBusConnection client;
        QDBusConnection server;
    };
    // The caller keeps the fake alive until disconnectPair(). The object is registered before the
    // service name, so a client never finds the name without the object.
    Bus connectPair(FakeNotificationServer& fake)
    {
        ++m_round;
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("server-%1").arg(m_round));
        QDBusConnection client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client-%1").arg(m_round));
        server.registerObject(FreedesktopNotifications::kPath, &fake,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        server.registerService(FreedesktopNotifications::kService);
        return {client, server};
    }
    void disconnectPair(const Bus& bus)
    {
        // A non-const handle to the same connection, needed because the pair is const.
        QDBusConnection server = bus.server;
        server.unregisterService(FreedesktopNotifications::kService);
        server.unregisterObject(FreedesktopNotifications::kPath);
        QDBusConnection::disconnectFromBus(bus.server.name());
        QDBusConnection::disconnectFromBus(bus.client.name());
    }

    // The channel is what sets calls and chats apart: the first test expects category
    // call.incoming with urgency 2 for a call, and im.received with urgency 1 for a chat. The
    // payload is built from the id, so a swapped notice can be told apart.
    static LocalNotification notice(int id, const QString& title, const QString& body, bool call)
    {
        LocalNotification n;
        n.id = id;
        n.title = title;
        n.body = body;
        n.payload = QStringLiteral("payload-%1").arg(id);
        n.channel = call ? CallAlertService::incomingCallChannel() : CallAlertService::chatChannel();
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every test of the class, so the others need no check of their own.
        if (!testing::PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.start());
    }

    // Follows the server's ids through the whole life of two notices: call 10010 becomes 41 and
    // stays 41 when shown again, chat 10201 becomes 42, cancelling the call closes 41, and once 42
    // has been dismissed the next chat notice starts afresh.
    void showsReplacesAndCancelsByOurIds()
    {
        FakeNotificationServer fake;
        const Bus bus = connectPair(fake);
        {
            FreedesktopNotifications notifications(bus.client);
            // No value means no error, here and in the other calls of the layer.
            QCOMPARE(QCoro::waitFor(notifications.initialize()), std::nullopt);
            QCOMPARE(QCoro::waitFor(notifications.requestPermission()), std::nullopt);

            QCOMPARE(QCoro::waitFor(notifications.show(notice(10010, QStringLiteral("Incoming Call • +1 <555>"),
                                                              QStringLiteral("Ann <b>&amp; → Ext 201"), true))),
                     std::nullopt);
            QCOMPARE(fake.notifies.size(), 1);
            const auto first = fake.notifies.at(0);
            QCOMPARE(first.app, QStringLiteral("Quorvex"));
            QCOMPARE(first.replaces, 0u);
            // The title goes out as it is, angle brackets included; only the body is escaped.
            QCOMPARE(first.summary, QStringLiteral("Incoming Call • +1 <555>"));
            // An ampersand that already begins an entity is escaped once more, so the user sees
            // the text exactly as it was sent.
            QCOMPARE(first.body, QStringLiteral("Ann &lt;b&gt;&amp;amp; → Ext 201"));
            QCOMPARE(first.hints.value(QStringLiteral("category")).toString(), QStringLiteral("call.incoming"));
            QCOMPARE(first.hints.value(QStringLiteral("urgency")).toInt(), 2);
            QCOMPARE(first.hints.value(QStringLiteral("x-quorvex-payload")).toString(), QStringLiteral("payload-10010"));
            QCOMPARE(first.hints.value(QStringLiteral("x-quorvex-channel")).toString(), QStringLiteral("quorvex_incoming_calls"));
            // Zero asks the server not to let the notice expire, so an incoming call stays until
            // it is closed.
            QCOMPARE(first.timeout, 0);

            // Our fixed id maps to the server's: showing it again replaces.
            QCoro::waitFor(notifications.show(notice(10010, QStringLiteral("Incoming Call • 2"), QStringLiteral("Bob"), true)));
            QCOMPARE(fake.notifies.at(1).replaces, first.id);

            QCoro::waitFor(notifications.show(notice(10201, QStringLiteral("Alice"), QStringLiteral("hi"), false)));
            const auto chat = fake.notifies.at(2);
            // A different id of ours never replaces another notice, even while the call's is still
            // showing.
            QCOMPARE(chat.replaces, 0u);
            QVERIFY(chat.id != first.id);
            QCOMPARE(chat.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
            QCOMPARE(chat.hints.value(QStringLiteral("urgency")).toInt(), 1);

            QCOMPARE(QCoro::waitFor(notifications.cancel(10010)), std::nullopt);
            QCOMPARE(fake.closed, QList<uint>{first.id});
            QCoro::waitFor(notifications.cancel(10010)); // gone already: nothing to close
            QCoro::waitFor(notifications.cancel(10999)); // never shown
            QCOMPARE(fake.closed.size(), 1);

            // The user dismissed the chat notice: the next one is a new notification.
            ClosedWatcher watcher;
            // Connecting needs a non-const handle. Listening on the client's own connection lets
            // the test wait until the closing signal has arrived there.
            QDBusConnection client = bus.client;
            QVERIFY(client.connect(FreedesktopNotifications::kService, FreedesktopNotifications::kPath,
                                   FreedesktopNotifications::kInterface, QStringLiteral("NotificationClosed"), &watcher,
                                   SLOT(closed(uint,uint))));
            // Emitted by hand with reason 2, dismissed by the user, as no call from the client
            // leads to it.
            Q_EMIT fake.NotificationClosed(chat.id, 2);
            QTRY_VERIFY(watcher.ids.contains(chat.id));
            QCoro::waitFor(notifications.show(notice(10201, QStringLiteral("Alice"), QStringLiteral("again"), false)));
            QCOMPARE(fake.notifies.last().replaces, 0u);
        }
        disconnectPair(bus);
    }

    // All three operations start before any is awaited. They have to run in order: a second show
    // sent before the first has its answer would not know id 41 and would carry replaces 0,
    // leaving two notices, and the cancel would have no id to close.
    void quickShowsOfOneIdStillReplace()
    {
        FakeNotificationServer fake;
        const Bus bus = connectPair(fake);
        {
            FreedesktopNotifications notifications(bus.client);
            QCoro::waitFor(notifications.initialize());
            auto first = notifications.show(notice(10010, QStringLiteral("one"), QStringLiteral("a"), true));
            auto second = notifications.show(notice(10010, QStringLiteral("two"), QStringLiteral("b"), true));
            auto cancel = notifications.cancel(10010);
            QCoro::waitFor(first);
            QCoro::waitFor(second);
            QCoro::waitFor(cancel);
            QCOMPARE(fake.notifies.size(), 2);
            QCOMPARE(fake.notifies.at(1).replaces, fake.notifies.at(0).id);
            QCOMPARE(fake.closed, QList<uint>{fake.notifies.at(0).id});
        }
        disconnectPair(bus);
    }

    void plainBodiesForServersWithoutMarkup()
    {
        FakeNotificationServer fake;
        // Without body-markup the server shows the text literally, so escaping would put entities
        // in front of the user.
        fake.capabilities = {QStringLiteral("body")};
        const Bus bus = connectPair(fake);
        {
            FreedesktopNotifications notifications(bus.client);
            QCoro::waitFor(notifications.initialize());
            QCoro::waitFor(notifications.show(notice(10300, QStringLiteral("Alice"), QStringLiteral("a < b"), false)));
            QCOMPARE(fake.notifies.at(0).body, QStringLiteral("a < b"));
        }
        disconnectPair(bus);
    }

    void callAlertsThroughTheBus()
    {
        FakeNotificationServer fake;
        const Bus bus = connectPair(fake);
        {
            BinaryMessenger app; // no host: the raise fails quietly
            // The factory yields no tone player, so the alert has to do without sound.
            CallAlertService alerts(std::make_shared<FreedesktopNotifications>(bus.client),
                                    [] { return std::unique_ptr<AlertTonePlayer>(); }, &app);
            // The arguments are name, number and extension: the number goes into the title and the
            // payload, the name and extension into the body, where the name's markup is escaped.
            QCoro::waitFor(alerts.triggerIncomingCallAlert(QStringLiteral("<i>Eve</i>"), QStringLiteral("+4930"), QStringLiteral("12")));
            QCOMPARE(fake.notifies.size(), 1);
            QCOMPARE(fake.notifies.at(0).summary, QStringLiteral("Incoming Call • +4930"));
            QCOMPARE(fake.notifies.at(0).body, QStringLiteral("&lt;i&gt;Eve&lt;/i&gt; → Ext 12"));
            QCOMPARE(fake.notifies.at(0).hints.value(QStringLiteral("x-quorvex-payload")).toString(), QStringLiteral("incoming_call:+4930"));
            // Closes by the server's id, 41 here, although the alert service knows only its own.
            QCoro::waitFor(alerts.stopRingingAndClearNotification());
            QCOMPARE(fake.closed, QList<uint>{fake.notifies.at(0).id});
        }
        disconnectPair(bus);
    }

    void withoutABusEverythingFailsSoftly()
    {
        // The path lies in the test bus's folder but nothing listens there, so the connection
        // fails without touching the real session bus.
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + m_bus.folder() + QStringLiteral("/no-such-bus"),
                                                             QStringLiteral("nobus"));
        QVERIFY(!none.isConnected());
        {
            FreedesktopNotifications notifications(none);
            const auto error = QCoro::waitFor(notifications.initialize());
            QVERIFY(error && error->startsWith(QStringLiteral("no D-Bus session bus")));
            // Passes when an error is returned: showing must report the failure, whereas
            // cancelling below succeeds because nothing was ever shown.
            QVERIFY(QCoro::waitFor(notifications.show(notice(10010, QStringLiteral("t"), QStringLiteral("b"), true))));
            QCOMPARE(QCoro::waitFor(notifications.cancel(10010)), std::nullopt);

            CallAlertService alerts(std::make_shared<FreedesktopNotifications>(none),
                                    [] { return std::unique_ptr<AlertTonePlayer>(); }, nullptr);
            // An ignored message is also an expected one: the test fails if it does not come. Both
            // lines must therefore be logged by the single alert below, first for initialising and
            // then for showing.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^CallAlertService.initialize skipped: no D-Bus session bus")));
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^CallAlertService notification show error: no D-Bus session bus")));
            QCoro::waitFor(alerts.triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("1"), QStringLiteral("2")));
        }
        // Drops the name from Qt's table even though the connection never opened, after the
        // objects that use it are gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
    }
};

// The moc output is included below because the classes with Q_OBJECT are defined in this source
// file and not in a header.
QUORVEX_TEST_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktop_notifications.moc"
