// The display wake lock against a fake screen saver on a private bus: one inhibit per call
// however often it is asked, released with its cookie, a release asked for while the inhibit
// is on its way, and no screen saver at all.

#include "platform/screensaver_wake_lock.h"
#include "support/private_bus.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTest>

using namespace quorvex;

// org.freedesktop.ScreenSaver as a desktop serves it; it can hold its answers back.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;        // "Inhibit <application> <reason>", "UnInhibit <cookie>"
    QList<uint> active;       // cookies held
    bool holdAnswers = false;
    QList<QDBusMessage> held; // Inhibit requests not answered yet
    uint nextCookie = 41;

    void answerHeld()
    {
        for (const QDBusMessage& request : std::exchange(held, {}))
            QDBusConnection::connectToBus(m_address, m_name).send(request.createReply(grant()));
    }
    void serveOn(const QString& address, const QString& name)
    {
        m_address = address;
        m_name = name;
    }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
        if (holdAnswers) {
            setDelayedReply(true);
            held << message();
            return 0;
        }
        return grant();
    }
    void UnInhibit(uint cookie)
    {
        calls << QStringLiteral("UnInhibit %1").arg(cookie);
        active.removeAll(cookie);
    }

private:
    uint grant()
    {
        active << ++nextCookie;
        return nextCookie;
    }
    QString m_address;
    QString m_name;
};

class TestScreenSaverWakeLock : public QObject {
    Q_OBJECT

    testing::PrivateBus m_bus;
    int m_round = 0;

    struct Pair {
        QDBusConnection server;
        QDBusConnection client;
    };
    Pair connect(FakeScreenSaver* saver)
    {
        ++m_round;
        const QString serverName = QStringLiteral("saver-%1").arg(m_round);
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), serverName);
        QDBusConnection client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client-%1").arg(m_round));
        if (saver) {
            saver->serveOn(m_bus.address(), serverName);
            server.registerObject(ScreenSaverWakeLock::kPath, saver, QDBusConnection::ExportAllSlots);
            server.registerService(ScreenSaverWakeLock::kService);
        }
        return {server, client};
    }
    void disconnect(const Pair& pair)
    {
        QDBusConnection server = pair.server;
        server.unregisterService(ScreenSaverWakeLock::kService);
        server.unregisterObject(ScreenSaverWakeLock::kPath);
        QDBusConnection::disconnectFromBus(pair.server.name());
        QDBusConnection::disconnectFromBus(pair.client.name());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!testing::PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.start());
    }

    void inhibitsOnceAndReleasesItsCookie()
    {
        FakeScreenSaver saver;
        const Pair pair = connect(&saver);
        {
            ScreenSaverWakeLock lock(pair.client);
            lock.enable();
            lock.enable(); // a second connected report while the first is on its way
            QTRY_VERIFY(lock.cookie());
            lock.enable();
            QCOMPARE(saver.active, QList<uint>{*lock.cookie()});

            // The release reaches the screen saver after anything the last enable sent.
            const uint cookie = *lock.cookie();
            lock.disable();
            QVERIFY(!lock.cookie());
            QTRY_VERIFY(saver.active.isEmpty());
            QCOMPARE(saver.calls, (QStringList{QStringLiteral("Inhibit Quorvex A call is in progress"),
                                               QStringLiteral("UnInhibit %1").arg(cookie)}));

            // Nothing held: nothing sent before the next call inhibits again.
            lock.disable();
            lock.enable();
            QTRY_VERIFY(lock.cookie());
            QCOMPARE(saver.calls.size(), 3);
            QCOMPARE(saver.calls.last(), QStringLiteral("Inhibit Quorvex A call is in progress"));
        }
        // The lock's end releases it.
        QTRY_VERIFY(saver.active.isEmpty());
        QCOMPARE(saver.calls.size(), 4);
        disconnect(pair);
    }

    void releaseAskedForWhileInhibiting()
    {
        FakeScreenSaver saver;
        saver.holdAnswers = true;
        const Pair pair = connect(&saver);
        ScreenSaverWakeLock lock(pair.client);
        lock.enable();
        QTRY_COMPARE(saver.held.size(), 1);
        lock.disable(); // the call ended before the screen saver answered
        saver.answerHeld();
        QTRY_COMPARE(saver.calls.size(), 2);
        QVERIFY(saver.calls.last().startsWith(QLatin1String("UnInhibit ")));
        QVERIFY(saver.active.isEmpty());
        QVERIFY(!lock.cookie());
        disconnect(pair);
    }

    void withoutAScreenSaverNothingBreaks()
    {
        const Pair pair = connect(nullptr);
        ScreenSaverWakeLock lock(pair.client);
        lock.enable();
        // The bus has turned the inhibit away by the time it answers a later call.
        QVERIFY(testing::roundTrip(pair.client));
        QVERIFY(!lock.cookie());
        lock.disable();
        disconnect(pair);
        // No bus at all.
        ScreenSaverWakeLock lonely(QDBusConnection::connectToBus(QStringLiteral("unix:path=") + m_bus.folder()
                                                                     + QStringLiteral("/no-such-bus"),
                                                                 QStringLiteral("none")));
        lonely.enable();
        lonely.disable();
        QVERIFY(!lonely.cookie());
    }
};

QUORVEX_TEST_MAIN(TestScreenSaverWakeLock)
#include "tst_screensaver_wake_lock.moc"
