#include "config/timing.h"
#include "support/fake_call_media.h"
#include "support/kamailio_harness.h"
#include "services/sip_engine.h"
#include "sip/sip_user_agent.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

struct Recorder {
    QList<QPair<SipRegStatus, QString>> reports;
    QList<qint64> times; // when each report came, in ms of `clock`
    QElapsedTimer clock;
    QStringList calls;  // "ringing" and the causes of ended calls
    SipEngineCallbacks callbacks()
    {
        clock.start();
        SipEngineCallbacks cb;
        cb.onRegistrationChanged = [this](SipRegStatus s, std::optional<QString> m) {
            reports.append({s, m.value_or(QStringLiteral("<none>"))});
            times.append(clock.elapsed());
        };
        cb.onCallRinging = [this](const QString&) { calls << QStringLiteral("ringing"); };
        cb.onCallEnded = [this](const QString&, const QString& cause, bool) { calls << cause; };
        return cb;
    }
    bool saw(const QString& text) const
    {
        for (const auto& r : reports)
            if (r.second == text)
                return true;
        return false;
    }
};

} // namespace

class TestSipKamailio : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::KamailioHarness> server;

    SipRegistrationConfig account(const QString& ext, const QString& password)
    {
        SipRegistrationConfig p;
        p.domain = server->domain();
        p.extension = ext;
        p.password = password;
        p.wssUrl = server->wsUrl();
        p.displayName = QStringLiteral("Test ") + ext;
        return p;
    }

    // A fresh server for these extensions, whose nonces go stale after `nonceExpire` seconds
    // when that is given; true once it accepts.
    bool startServer(const QStringList& extensions, int nonceExpire = 0)
    {
        server.reset();
        server = std::make_unique<testing::KamailioHarness>(extensions);
        server->setNonceExpire(nonceExpire);
        return server->start();
    }

private Q_SLOTS:
    void init()
    {
        Timing::reset();
        QUORVEX_START_SIP_SERVER(startServer({QStringLiteral("1001"), QStringLiteral("1002")}));
    }
    void cleanup()
    {
        server.reset();
        Timing::reset();
    }

    void twoAgentsRegister()
    {
        Recorder r1, r2;
        SipEngine a(r1.callbacks());
        SipEngine b(r2.callbacks());
        QCoro::waitFor(a.connectAndRegister(account(QStringLiteral("1001"), QStringLiteral("secret-1001"))));
        QCoro::waitFor(b.connectAndRegister(account(QStringLiteral("1002"), QStringLiteral("secret-1002"))));
        QTRY_VERIFY_WITH_TIMEOUT(a.isRegistered() && b.isRegistered(), 5000);
        const QList<QPair<SipRegStatus, QString>> expected = {
            {SipRegStatus::connecting, QStringLiteral("Registering Ext 1001...")},
            {SipRegStatus::connecting, QStringLiteral("Connecting WSS...")},
            {SipRegStatus::connecting, QStringLiteral("WSS Connected")},
            {SipRegStatus::registered, QStringLiteral("Registered")},
        };
        QCOMPARE(r1.reports, expected);
        QCOMPARE(a.status(), SipRegStatus::registered);
        QCoro::waitFor(a.disconnect());
        QCoro::waitFor(b.disconnect());
    }

    // A refused password is reported and tried again after the 6-second retry, not sooner:
    // checked on the reports as they came (the scaled retry is 60 ms, sooner than a poll),
    // with the keep-alive watchdog, whose own retry is sooner, held off.
    void wrongPasswordFailsAndRetries()
    {
        Timing::setScale(0.01);
        Timing::set(Delay::SipKeepalive, 60000ms);
        Recorder rec;
        SipEngine e(rec.callbacks());
        QCoro::waitFor(e.connectAndRegister(account(QStringLiteral("1001"), QStringLiteral("wrong"))));
        const auto refused = qMakePair(SipRegStatus::failed, QStringLiteral("Unauthorized"));
        QTRY_VERIFY_WITH_TIMEOUT(rec.reports.count(refused) >= 2, 5000);
        const qsizetype first = rec.reports.indexOf(refused);
        QCOMPARE(rec.reports.at(first + 1), qMakePair(SipRegStatus::connecting, QStringLiteral("Reconnecting SIP WSS...")));
        const qint64 retryAfter = rec.times[first + 1] - rec.times[first];
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(retryAfter >= Timing::scaled(6000ms).count() * 0.9, qPrintable(QStringLiteral("retried after %1 ms").arg(retryAfter)));
        QVERIFY(!e.isRegistered());
        QCoro::waitFor(e.disconnect());
    }

    // The server restarts: the phone reconnects and registers again. The new server knows
    // none of the old nonces and challenges the first REGISTER afresh, which is answered
    // at once: no failure is reported on the way.
    void lostServerComesBack()
    {
        Timing::setScale(0.01);  // 12 s back-off -> 120 ms
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        Recorder rec;
        SipEngine e(rec.callbacks());
        QCoro::waitFor(e.connectAndRegister(account(QStringLiteral("1001"), QStringLiteral("secret-1001"))));
        QTRY_VERIFY_WITH_TIMEOUT(e.isRegistered(), 5000);
        server->kill();
        QTRY_VERIFY_WITH_TIMEOUT(rec.saw(QStringLiteral("SIP connection lost \u2022 Retrying...")), 5000);
        QVERIFY(!e.isRegistered());
        const qsizetype lostAt = rec.reports.size();
        QVERIFY(server->restart());
        QTRY_VERIFY_WITH_TIMEOUT(e.isRegistered(), 10000);
        QCOMPARE(rec.reports.last(), qMakePair(SipRegStatus::registered, QStringLiteral("Registered")));
        QVERIFY(rec.saw(QStringLiteral("Reconnecting SIP WSS...")));
        for (const auto& r : rec.reports.mid(lostAt))
            QVERIFY2(r.first != SipRegStatus::failed, qPrintable(r.second));
        QCoro::waitFor(e.disconnect());
    }

    // A free port is free only until someone takes it: another process may listen on the
    // port picked for the server before the server binds it. That listener is never taken
    // for the server (phones would meet a stranger there): the server starts on another
    // port, and a restart on a port taken meanwhile fails.
    void portTakenBeforeTheServerBindsIt()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        testing::KamailioHarness moved({QStringLiteral("1001")});
        QVERIFY(moved.start(other.serverPort()));
        QVERIFY(moved.port() != other.serverPort());
        Recorder rec;
        SipEngine e(rec.callbacks());
        SipRegistrationConfig p = account(QStringLiteral("1001"), QStringLiteral("secret-1001"));
        p.wssUrl = moved.wsUrl();
        QCoro::waitFor(e.connectAndRegister(p));
        QTRY_VERIFY_WITH_TIMEOUT(e.isRegistered(), 10000);
        QCoro::waitFor(e.disconnect());

        const int port = moved.port();
        moved.kill();
        QTcpServer taker;
        QVERIFY(taker.listen(QHostAddress::LocalHost, quint16(port)));
        QVERIFY(!moved.restart());
    }

    void refreshesBeforeExpiryThroughStaleNonces()
    {
        // Nonces go stale after a second; refreshes come every ~1.1 s and answer the
        // last challenge with an old nonce, so each is retried once after a stale 401.
        QVERIFY(startServer({QStringLiteral("1001")}, 1));
        Timing::setScale(0.02);  // 90 % of 60 s -> 1.08 s
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        Timing::set(Delay::SipKeepalive, 60000ms);
        Recorder rec;
        SipEngine e(rec.callbacks());
        SipRegistrationConfig p = account(QStringLiteral("1001"), QStringLiteral("secret-1001"));
        p.settings.registerExpiresSec = 60;
        QCoro::waitFor(e.connectAndRegister(p));
        QTRY_VERIFY_WITH_TIMEOUT(e.isRegistered(), 5000);
        auto registrations = [&] {
            return std::count(rec.reports.begin(), rec.reports.end(), qMakePair(SipRegStatus::registered, QStringLiteral("Registered")));
        };
        QCOMPARE(registrations(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(registrations() >= 3, 6000);
        // Refreshed in place: no failure, no new connect.
        for (const auto& r : std::as_const(rec.reports))
            QVERIFY2(r.first != SipRegStatus::failed && r.first != SipRegStatus::unregistered, qPrintable(r.second));
        QCOMPARE(std::count_if(rec.reports.begin(), rec.reports.end(),
                               [](const auto& r) { return r.second.startsWith(QLatin1String("Registering Ext")); }),
                 1);
        QVERIFY(e.isRegistered());
        QCoro::waitFor(e.disconnect());
    }

    void disconnectUnregistersAndStays()
    {
        Timing::setScale(0.01);
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        auto media = std::make_shared<testing::FakeCallMediaFactory>();
        Recorder rec;
        sip::SipUserAgent* ua = new sip::SipUserAgent;
        SipEngine e(rec.callbacks(), std::unique_ptr<sip::SipUaService>(ua));
        e.setMediaFactory(media);
        QCoro::waitFor(e.connectAndRegister(account(QStringLiteral("1001"), QStringLiteral("secret-1001"))));
        Recorder other;
        SipEngine caller(other.callbacks());
        caller.setMediaFactory(media);
        QCoro::waitFor(caller.connectAndRegister(account(QStringLiteral("1002"), QStringLiteral("secret-1002"))));
        QTRY_VERIFY_WITH_TIMEOUT(e.isRegistered() && caller.isRegistered(), 5000);
        // A second phone reaches 1001 through the proxy while it is registered.
        QVERIFY(QCoro::waitFor(caller.makeCall(QStringLiteral("1001"), false)));
        QTRY_COMPARE_WITH_TIMEOUT(other.calls, QStringList{QStringLiteral("ringing")}, 5000);
        caller.hangup();
        QTRY_VERIFY_WITH_TIMEOUT(!e.hasPrimaryCall(), 5000);

        QCoro::waitFor(e.disconnect());
        QCOMPARE(rec.reports.last(), qMakePair(SipRegStatus::unregistered, QStringLiteral("<none>")));
        QVERIFY(ua->retiringSessions() == 1);
        // The retiring session unregisters, then closes.
        QTRY_COMPARE_WITH_TIMEOUT(ua->retiringSessions(), 0, 5000);
        // The registrar has dropped the binding: the proxy knows 1001 no more.
        other.calls.clear();
        QVERIFY(QCoro::waitFor(caller.makeCall(QStringLiteral("1001"), false)));
        QTRY_COMPARE_WITH_TIMEOUT(other.calls, QStringList{QStringLiteral("Not Found")}, 5000);
        QCoro::waitFor(caller.disconnect());
        // Nothing is armed to bring it back: no reconnection, no watchdog; and past the
        // watchdog's tick and the reconnection it could start, nothing reported.
        QVERIFY(!e.pendingReconnectDelay());
        QVERIFY(!e.keepaliveRunning());
        const int count = rec.reports.size();
        QVERIFY(testing::waitPast(Timing::of(Delay::SipKeepalive) + SipEngine::backoffDelay(12, 0)));
        QCOMPARE(rec.reports.size(), count);
        QVERIFY(!ua->isRunning());
    }
};

QUORVEX_TEST_MAIN(TestSipKamailio)
#include "tst_sip_kamailio.moc"
