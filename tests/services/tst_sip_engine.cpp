/*
 * Drives the SIP engine through a scripted user agent, with no network. The engine is given the
 * fake agent and registers itself as its listener; a case then raises transport, registration or
 * call events on that listener and reads the engine's reaction from the number of starts, the
 * configurations passed, the status reports and the pending reconnect delay. Delays are scaled
 * down to a thousandth, so waits of seconds pass in milliseconds.
 */
#include "config/timing.h"
#include "services/sip_engine.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

// A user agent whose events the test scripts.
class FakeUa : public sip::SipUaService {
public:
    // The helpers below call the listener without checking it, so an engine must have taken the
    // agent before they are used.
    void setListener(sip::SipUaListener* l) override { listener = l; }
    // Each start begins without a connection or a registration; only registerOk() brings them
    // back. The return value is startError, where an empty optional means success.
    std::optional<QString> start(const sip::SipUaConfig& c) override
    {
        ++starts;
        configs.append(c);
        config = c;
        running = true;
        connected = registered = false;
        return startError;
    }
    // Clears the flags without telling the listener, so reports that follow a stop are the
    // engine's own.
    void stop() override
    {
        ++stops;
        running = connected = registered = false;
    }
    bool isConnected() const override { return connected; }
    bool isRegistered() const override { return registered; }
    bool isRunning() const override { return running; }

    // The flags change before the event goes out, so an engine that asks isConnected() while
    // handling it already sees the loss. running stays true: the agent was not stopped, it only
    // lost its connection.
    void lose()
    {
        connected = registered = false;
        listener->transportStateChanged({sip::SipUaTransportState::Disconnected, 1006, QStringLiteral("lost")});
    }
    // Plays a whole successful sign-on in order: connecting, connected, registered. Each flag is
    // set just before the event that announces it.
    void registerOk()
    {
        listener->transportStateChanged({sip::SipUaTransportState::Connecting, 0, {}});
        connected = true;
        listener->transportStateChanged({sip::SipUaTransportState::Connected, 0, {}});
        registered = true;
        listener->registrationStateChanged({sip::SipUaRegistrationState::Registered, 200, {}});
    }

    sip::SipUaListener* listener = nullptr;
    sip::SipUaConfig config;
    // Gets one entry per start, so the parameters of a restart can be compared with those of the
    // first start; config holds only the latest.
    QList<sip::SipUaConfig> configs;
    std::optional<QString> startError;
    int starts = 0;
    int stops = 0;
    bool running = false, connected = false, registered = false;
};

// A call that only reports who it is.
class FakeCall : public sip::SipUaCall {
public:
    QString id() const override { return QStringLiteral("call-1"); }
    sip::SipCallDirection direction() const override { return sip::SipCallDirection::Incoming; }
    QString remoteIdentity() const override { return QStringLiteral("1002"); }
    QString remoteDisplayName() const override { return {}; }
    sip::CallMedia* media() const override { return nullptr; }
    bool isEstablished() const override { return true; }
    bool isEnded() const override { return false; }
    bool isOnHold() const override { return false; }
    bool isRemoteHold() const override { return false; }
    bool isMuted() const override { return false; }
    std::optional<QString> answer(const sip::SipCallOptions&) override { return std::nullopt; }
    std::optional<QString> hangup(int, const QByteArray&) override { return std::nullopt; }
    std::optional<QString> hold() override { return std::nullopt; }
    std::optional<QString> unhold() override { return std::nullopt; }
    std::optional<QString> mute() override { return std::nullopt; }
    std::optional<QString> unmute() override { return std::nullopt; }
    std::optional<QString> sendDtmf(const QString&) override { return std::nullopt; }
    std::optional<QString> refer(const QString&) override { return std::nullopt; }
};

// Calls without an argument give equal accounts, which connectGuards() relies on to connect again
// with the same data; another password makes a different account.
SipRegistrationConfig account(const QString& password = QStringLiteral("pw"))
{
    SipRegistrationConfig p;
    p.domain = QStringLiteral("pbx.example.test");
    p.extension = QStringLiteral("1001");
    p.password = password;
    p.wssUrl = QStringLiteral("wss://pbx.example.test/sip-ws");
    return p;
}

} // namespace

class TestSipEngine : public QObject {
    Q_OBJECT

    FakeUa* ua = nullptr;
    // Owns the agent that ua points to, so ua must not be used once this has been reset.
    std::unique_ptr<SipEngine> engine;
    QList<QPair<SipRegStatus, QString>> reports;

    // The first start comes from the connect itself, so the first reconnect is awaited with n = 2.
    // The 2 s are ample, as the longest scaled back-off is 45 ms.
    void waitForStarts(int n)
    {
        QTRY_COMPARE_WITH_TIMEOUT(ua->starts, n, 2000);
    }

private Q_SLOTS:
    void init()
    {
        Timing::reset();
        // Has to follow the reset, which would undo it. A back-off of 12 s now takes 12 ms.
        Timing::setScale(0.001);
        // The watchdog gets its own test; elsewhere it would add reconnects of its own.
        Timing::set(Delay::SipKeepalive, 1h);
        auto fake = std::make_unique<FakeUa>();
        // The plain pointer is taken before the agent moves into the engine, as the unique_ptr is
        // empty afterwards.
        ua = fake.get();
        reports.clear();
        SipEngineCallbacks cb;
        cb.onRegistrationChanged = [this](SipRegStatus s, std::optional<QString> m) {
            reports.append({s, m.value_or(QStringLiteral("<none>"))});
        };
        engine = std::make_unique<SipEngine>(cb, std::move(fake));
    }
    void cleanup()
    {
        engine.reset();
        Timing::reset();
    }

    void startConfiguresAgent()
    {
        auto p = account();
        p.settings.turnRelayOnly = true;
        p.settings.dtmfMode = QStringLiteral("info");
        p.settings.registerExpiresSec = 300;
        QCoro::waitFor(engine->connectAndRegister(p));
        QCOMPARE(ua->starts, 1);
        QCOMPARE(ua->config.uri, QStringLiteral("sip:1001@pbx.example.test"));
        QCOMPARE(ua->config.authorizationUser, QStringLiteral("1001"));
        // account() sets no display name, so this one is derived from the extension.
        QCOMPARE(ua->config.displayName, QStringLiteral("Ext 1001"));
        QVERIFY(ua->config.userAgent.startsWith(QStringLiteral("Quorvex/")));
        QCOMPARE(ua->config.registerExpires, 300);
        QCOMPARE(ua->config.dtmfMode, sip::SipDtmfMode::Info);
        QCOMPARE(ua->config.iceTransportPolicy, sip::SipIceTransportPolicy::Relay);
        QVERIFY(!ua->config.sessionTimers);
        // The fake raises no event from start(), so the first report is the engine's own, made
        // before the agent says anything.
        QCOMPARE(reports.first().second, QStringLiteral("Registering Ext 1001..."));
        ua->registerOk();
        QCOMPARE(reports.last(), qMakePair(SipRegStatus::registered, QStringLiteral("Registered")));
        QVERIFY(engine->keepaliveRunning());
    }

    void backoffAfterRepeatedLosses()
    {
        QCoro::waitFor(engine->connectAndRegister(account()));
        QList<qint64> delays;
        // Nothing registers between the losses, so they count as failures in a row. Each round
        // waits for the restart before it loses the connection again.
        for (int i = 0; i < 6; ++i) {
            ua->lose();
            QCOMPARE(reports.last().second, QStringLiteral("SIP connection lost \u2022 Retrying..."));
            QVERIFY(engine->pendingReconnectDelay());
            // No event loop has run since the loss, so even the shortest timer cannot have fired
            // and the delay is still there to read.
            delays.append(engine->pendingReconnectDelay()->count());
            waitForStarts(i + 2);
        }
        QList<qint64> expected;
        // Seconds before scaling. The first wait is the 12 s that a lost connection starts with,
        // where other events start with 6 or 8 (see backoffBases). The second is shorter, then
        // they rise to 45 and stay there: 12, 10, 18, 30, 45 and 45 ms as measured.
        for (int s : {12, 10, 18, 30, 45, 45})
            expected.append(Timing::scaled(std::chrono::milliseconds(s * 1000)).count());
        QCOMPARE(delays, expected);
        QVERIFY(reports.contains(qMakePair(SipRegStatus::connecting, QStringLiteral("Reconnecting SIP WSS..."))));
    }

    // event picks what goes wrong, and base is the first wait in seconds before scaling, so 6 is
    // expected as 6 ms.
    void backoffBases_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("base");
        QTest::newRow("registration failed") << 0 << 6;
        QTest::newRow("unregistered") << 1 << 8;
        QTest::newRow("start failed") << 2 << 6;
    }
    void backoffBases()
    {
        QFETCH(int, event);
        QFETCH(int, base);
        // Must be set before the connect, as start() returns it from there; the other two events
        // are raised once the agent has started.
        if (event == 2)
            ua->startError = QStringLiteral("boom");
        QCoro::waitFor(engine->connectAndRegister(account()));
        if (event == 0)
            ua->listener->registrationStateChanged({sip::SipUaRegistrationState::RegistrationFailed, 401, QStringLiteral("Unauthorized")});
        else if (event == 1)
            ua->listener->registrationStateChanged({sip::SipUaRegistrationState::Unregistered, 0, {}});
        // A failure passes on the text it came with. The Unregistered event brings none, so that
        // wording is the engine's.
        const QString text = event == 0 ? QStringLiteral("Unauthorized") : event == 1 ? QStringLiteral("Unregistered") : QStringLiteral("boom");
        QCOMPARE(reports.last().second, text);
        QCOMPARE(engine->pendingReconnectDelay()->count(), Timing::scaled(std::chrono::milliseconds(base * 1000)).count());
    }

    void connectGuards()
    {
        // A long guard keeps the next calls inside it, and a guard of zero puts them past it, so
        // no step has to wait.
        Timing::set(Delay::SipConnectGuard, 60s);
        QCoro::waitFor(engine->connectAndRegister(account()));
        QCOMPARE(ua->starts, 1);
        // Forced with the same key inside the guard: nothing.
        QCoro::waitFor(engine->connectAndRegister(account(), true));
        QCOMPARE(ua->starts, 1);
        // Same key while registered, not forced: nothing.
        ua->registerOk();
        // With the guard out of the way, only the existing registration can be the reason why the
        // next connect does nothing.
        Timing::set(Delay::SipConnectGuard, 0ms);
        QCoro::waitFor(engine->connectAndRegister(account()));
        QCOMPARE(ua->starts, 1);
        // After the guard a forced connect restarts the agent.
        QCoro::waitFor(engine->connectAndRegister(account(), true));
        QCOMPARE(ua->starts, 2);
        // A changed password always registers again.
        ua->registerOk();
        // The agent is registered and the guard is long again, so both reasons to skip a connect
        // apply; the new password has to win over both.
        Timing::set(Delay::SipConnectGuard, 60s);
        QCoro::waitFor(engine->connectAndRegister(account(QStringLiteral("other"))));
        QCOMPARE(ua->starts, 3);
        QCOMPARE(ua->config.password, QStringLiteral("other"));
    }

    void localCloseAndDisconnectDoNotReconnect()
    {
        QCoro::waitFor(engine->connectAndRegister(account()));
        ua->registerOk();
        // 1000 is the WebSocket code for a normal close, unlike the 1006 that lose() sends, so no
        // retry may follow.
        ua->listener->transportStateChanged({sip::SipUaTransportState::Disconnected, 1000, QStringLiteral("close by local")});
        QVERIFY(!engine->pendingReconnectDelay());
        QCoro::waitFor(engine->disconnect());
        QCOMPARE(reports.last(), qMakePair(SipRegStatus::unregistered, QStringLiteral("<none>")));
        QCOMPARE(ua->stops, 1);
        QVERIFY(!engine->keepaliveRunning());
        // While an account is in use, these two events would arm retries of 12 s and 6 s; after
        // disconnect() they must have no effect.
        ua->lose();
        ua->listener->registrationStateChanged({sip::SipUaRegistrationState::RegistrationFailed, 503, {}});
        // Only a timer reconnects, and none runs; nothing is queued either.
        QVERIFY(!engine->pendingReconnectDelay());
        QVERIFY(!engine->keepaliveRunning());
        // Delivers whatever is queued for this thread, so a start posted for later would be
        // counted below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ua->starts, 1);
    }

    // During a call, a reconnect leaves a registered agent alone and says so; a change
    // of the registration settings waits. When the connection drops, nothing claims a
    // registration that is gone: the engine reconnects on the back-off table at once,
    // with the parameters the agent runs with (an agent started again with them keeps
    // its calls), and on a return to the foreground too.
    void reconnectDuringCall()
    {
        Timing::set(Delay::SipConnectGuard, 0ms);
        QCoro::waitFor(engine->connectAndRegister(account()));
        ua->registerOk();
        FakeCall call;
        sip::SipCallEvent initiation;
        initiation.state = sip::SipCallState::CallInitiation;
        ua->listener->callStateChanged(&call, initiation);
        QVERIFY(engine->hasPrimaryCall());
        // Forced and with no guard in the way, so only the call can hold this reconnect back.
        QCoro::waitFor(engine->reconnect(true));
        QCOMPARE(reports.last(), qMakePair(SipRegStatus::registered, QStringLiteral("Active Call \u2022 Preserving media")));
        QCOMPARE(ua->starts, 1);
        SoftphoneSettings held = engine->settings();
        held.registerExpiresSec = 600;
        // Without a call, a new expiry restarts the agent (see settingsChanges). Here the engine
        // takes the settings but leaves the agent running as it is.
        QCoro::waitFor(engine->updateSoftphoneSettings(held));
        QCOMPARE(ua->starts, 1);
        // Marks where the reports of the loss begin, as "registered" was rightly reported before
        // it.
        const int before = int(reports.size());

        ua->lose();
        QCOMPARE(reports.last(), qMakePair(SipRegStatus::connecting, QStringLiteral("SIP connection lost \u2022 Retrying...")));
        QCOMPARE(engine->pendingReconnectDelay()->count(), Timing::scaled(12000ms).count());
        waitForStarts(2);
        QVERIFY(engine->hasPrimaryCall());
        // The restart uses the parameters of the first start, so the expiry of 600 s is not among
        // them yet.
        QCOMPARE(ua->configs.last(), ua->configs.first());
        QVERIFY(reports.mid(before).contains(qMakePair(SipRegStatus::connecting, QStringLiteral("Reconnecting SIP WSS..."))));
        for (const auto& r : reports.mid(before))
            QVERIFY2(r.first != SipRegStatus::registered, qPrintable(r.second));
        ua->registerOk();
        QCOMPARE(reports.last(), qMakePair(SipRegStatus::registered, QStringLiteral("Registered")));
        // The changed settings are still held by the engine, although the agent was started
        // without them.
        QCOMPARE(engine->settings(), held);

        // Back from the background with the connection gone: at once.
        ua->connected = ua->registered = false;
        QCoro::waitFor(engine->handleAppResumed());
        // Compared at once, without polling: the resume has to start the agent itself and not
        // merely arm a timer.
        QCOMPARE(ua->starts, 3);
        QCOMPARE(ua->configs.last(), ua->configs.first());
    }

    // The agent is started with the expiry, the relay policy and the DTMF mode (see
    // startConfiguresAgent), so a change to one of them needs a new start. The other settings are
    // only stored.
    void settingsChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("reregisters");
        QTest::newRow("codec") << 0 << false;
        QTest::newRow("echo cancellation") << 1 << false;
        QTest::newRow("expiry") << 2 << true;
        QTest::newRow("relay only") << 3 << true;
        QTest::newRow("dtmf") << 4 << true;
        QTest::newRow("auto answer (not the engine's)") << 5 << false;
    }
    void settingsChanges()
    {
        QFETCH(int, change);
        QFETCH(bool, reregisters);
        Timing::set(Delay::SipConnectGuard, 0ms);
        QCoro::waitFor(engine->connectAndRegister(account()));
        ua->registerOk();
        SoftphoneSettings s = engine->settings();
        switch (change) {
        case 0: s.preferredCodec = QStringLiteral("pcmu"); break;
        case 1: s.echoCancellation = false; break;
        case 2: s.registerExpiresSec = 600; break;
        case 3: s.turnRelayOnly = true; break;
        case 4: s.dtmfMode = QStringLiteral("info"); break;
        case 5: s.autoAnswerEnabled = true; break;
        }
        QCoro::waitFor(engine->updateSoftphoneSettings(s));
        // One start is the connect; a change that registers again adds the second.
        QCOMPARE(ua->starts, reregisters ? 2 : 1);
        QCOMPARE(engine->settings(), s);
    }

    void resumeAndKeepalive()
    {
        Timing::set(Delay::SipConnectGuard, 0ms);
        // Overrides the hour set in init(), so the watchdog ticks while the case waits.
        Timing::set(Delay::SipKeepalive, 20ms);
        QCoro::waitFor(engine->connectAndRegister(account()));
        ua->registerOk();
        QCoro::waitFor(engine->handleAppResumed());
        QCOMPARE(ua->starts, 1);
        // A silent loss: only the watchdog sees it, and reconnects on base 5.
        ua->registered = false;
        // Accepts either sign, because the scaled wait of 5 ms can begin and end between two
        // polls; the delay is then gone again and only the extra start shows.
        QTRY_VERIFY_WITH_TIMEOUT(engine->pendingReconnectDelay() || ua->starts > 1, 2000);
        waitForStarts(2);
        ua->registered = false;
        QCoro::waitFor(engine->handleAppResumed());
        QCOMPARE(ua->starts, 3);
    }

    void statusText()
    {
        // The text is the type's name, a dot and the value, not the bare value.
        QCOMPARE(sipRegStatusName(SipRegStatus::failed), QStringLiteral("SipRegStatus.failed"));
        QCOMPARE(sipRegStatusName(SipRegStatus::unregistered), QStringLiteral("SipRegStatus.unregistered"));
    }
};

QUORVEX_TEST_MAIN(TestSipEngine)
#include "tst_sip_engine.moc"
