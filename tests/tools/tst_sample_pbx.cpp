// The run command's sample PBX: the sample tenant's Kamailio (its users' extensions and the
// echo-test extension, STUN on its port) beside the sample service, whose credentials and
// ICE answers point at it. The sample agent signs in, its softphone registers there, and a
// call to the echo test, dialled on the Calls tab's keypad as the README tells a newcomer,
// plays the agent's voice back.

#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "echo-extension/echo_extension.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_service.h"
#include "screens/dialer/dialer_harness.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_transaction.h"
#include "sip/sip_ua_service.h"
#include "support/media_listening.h"
#include "support/sip_test_peer.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

class TestSamplePbx : public QObject {
    Q_OBJECT

    ControllerFixture f;
    sample::SampleState state;
    std::unique_ptr<sipserver::KamailioServer> pbx;
    std::shared_ptr<media::TestMediaFactory> sounds;

    // The echo test registered with the sample PBX, and the sample agent signed in and
    // registered beside it.
    void startEchoTestAndSignIn(const sample::EchoTestAccount& account, std::unique_ptr<echo::EchoExtension>& echoTest)
    {
        echoTest = std::make_unique<echo::EchoExtension>(
            echo::EchoAccount{pbx->wsUrl(), account.domain, account.extension, account.password, account.displayName,
                              {{{QStringLiteral("urls"), pbx->stunUrl()}}}},
            std::chrono::milliseconds(account.delayMs), QStringList{QStringLiteral("127.0.0.1")});
        echoTest->start();
        const auto error = QCoro::waitFor(f.controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                               QStringLiteral("sample-agent-1"), true));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->sipStatus(), SipRegStatus::registered, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(echoTest->isRegistered(), 5000);
    }

private Q_SLOTS:
    void init()
    {
        if (!sipserver::KamailioServer::available())
            QSKIP("kamailio is not installed");
        if (!echo::EchoMediaFactory::available())
            QSKIP("GStreamer's inter elements are missing");
        media::MediaRuntime::prepareCertificate();
        pbx = std::make_unique<sipserver::KamailioServer>(sample::samplePbxOptions());
        QVERIFY(pbx->start());
        sounds = std::make_shared<media::TestMediaFactory>(440, 440);
        f.realSipMedia = std::make_shared<WebRtcCallMediaFactory>(sounds, QStringList{QStringLiteral("127.0.0.1")});
        f.setUp(this);
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        Timing::set(Delay::SipKeepalive, 20000ms);
        Timing::set(Delay::IceGathering, 1800ms);
        // Room for a loaded machine before the echo test takes a quiet call for a vanished one.
        Timing::set(Delay::EchoMediaTimeout, 3000ms);
        state = sample::SampleState();
        state.sipServer = Json{{"wss_url", pbx->wsUrl().toStdString()},
                               {"stun_url", pbx->stunUrl().toStdString()},
                               {"rpc_url", pbx->rpcUrl().toStdString()}};
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && pbx)
            qWarning().noquote() << pbx->log().right(3000);
        f.tearDown();
        f.realSipMedia.reset();
        pbx.reset();
    }

    void agentRegistersAndHearsTheEchoTest()
    {
        const sample::EchoTestAccount account = sample::echoTestAccount();
        std::unique_ptr<echo::EchoExtension> echoTest;
        startEchoTestAndSignIn(account, echoTest);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        QVERIFY(pbx->log().contains(QLatin1String("REGISTER 1002 accepted")));
        QCOMPARE(f.controller->iceServers().first().value(QStringLiteral("urls")), pbx->stunUrl());

        SipEngine* engine = f.controller->sipEngine();
        QVERIFY(QCoro::waitFor(engine->makeCall(account.extension, false)));
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->call()->callConnected(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(sounds->probe()->toneBuffers > 20, 8000);
        QCOMPARE(echoTest->answeredCalls(), 1);
        engine->hangup();
        QTRY_VERIFY(!engine->hasPrimaryCall());
    }

    // The busy lamps of the sample users follow the PBX: the agent's phone is available once
    // it registered and on a call while it talks to the echo test; the administrator, whose
    // phone is not registered, is offline; and the service's own names for them are one.
    void lampsFollowThePbx()
    {
        const sample::EchoTestAccount account = sample::echoTestAccount();
        std::unique_ptr<echo::EchoExtension> echoTest;
        startEchoTestAndSignIn(account, echoTest);
        if (QTest::currentTestFailed())
            return;
        const auto lamp = [this](const QString& extension) {
            QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
            return f.controller->blfStatusForExtension(extension);
        };
        QTRY_COMPARE_WITH_TIMEOUT(lamp(QStringLiteral("1002")), QStringLiteral("Available"), 8000);
        QCOMPARE(lamp(QStringLiteral("1001")), QStringLiteral("Offline"));
        // The agent's own lamp on the wallboard, not the controller's own call state.
        const auto wallboard = [this](const QString& extension) {
            QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
            for (const AgentPresence& agent : f.controller->liveOps()->liveOps().agents)
                if (agent.extension == extension)
                    return agent.status;
            return QString();
        };

        f.controller->startOutboundCall(account.extension);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->call()->callConnected(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(wallboard(QStringLiteral("1002")), QStringLiteral("On Call (Outbound)"), 8000);
        // One name for the person on 1002 in the CRM as in the directory.
        const std::optional<CrmCallerProfile> crm = QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("1002")));
        QVERIFY(crm && crm->matched);
        QCOMPARE(crm->contactName, QStringLiteral("Sam Agent"));
        f.controller->hangupCall();
        QTRY_VERIFY(!f.controller->sipEngine()->hasPrimaryCall());
        QTRY_COMPARE_WITH_TIMEOUT(wallboard(QStringLiteral("1002")), QStringLiteral("Available"), 8000);
    }

    // The README's walkthrough: the Calls tab's pill says the line is up, 9196 on the
    // keypad and the Call button reach the echo test, and the agent hears itself.
    void echoTestDialledFromTheKeypad()
    {
        const sample::EchoTestAccount account = sample::echoTestAccount();
        std::unique_ptr<echo::EchoExtension> echoTest;
        startEchoTestAndSignIn(account, echoTest);
        if (QTest::currentTestFailed())
            return;
        DialerHarness h;
        QVERIFY(h.show(f.controller));
        QTRY_COMPARE(h.textOf(QStringLiteral("sipPillText")), QStringLiteral("Calling from 1002"));
        for (const QChar digit : account.extension)
            QVERIFY(h.click(QStringLiteral("key_") + digit));
        QCOMPARE(h.dialed(), QStringLiteral("9196"));
        QVERIFY(h.click(QStringLiteral("callButton")));
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->call()->callConnected(), 8000);
        QCOMPARE(f.controller->call()->activeCall()->number, QStringLiteral("9196"));
        QTRY_VERIFY_WITH_TIMEOUT(sounds->probe()->toneBuffers > 20, 8000);
        QCOMPARE(echoTest->answeredCalls(), 1);
        f.controller->hangupCall();
        QTRY_VERIFY(!f.controller->sipEngine()->hasPrimaryCall());
    }

    // A caller that vanishes during its call to the echo test (the program killed: no BYE,
    // its media gone): the echo test answers the next call all the same, and echoes, and ends
    // the vanished call once its media has stayed away, or, for a caller that held the call
    // (nothing sent either way), once the caller no longer answers for it. It used to sit in
    // that call, and every later call to it did nothing until the run command was started
    // again. A live caller holding the call is left alone.
    void echoTestOutlivesAVanishedCaller_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::newRow("talking") << false;
        QTest::newRow("holding the call") << true;
    }
    void echoTestOutlivesAVanishedCaller()
    {
        QFETCH(bool, holds);
        const sample::EchoTestAccount account = sample::echoTestAccount();
        std::unique_ptr<echo::EchoExtension> echoTest;
        startEchoTestAndSignIn(account, echoTest);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy ended(echoTest.get(), &echo::EchoExtension::callEnded);

        // Another sample user's phone calls the echo test and hears itself.
        const auto users = sample::samplePbxOptions().users;
        QString extension;
        for (auto it = users.cbegin(); it != users.cend() && extension.isEmpty(); ++it)
            if (it.key() != QLatin1String("1002") && it.key() != account.extension)
                extension = it.key();
        QVERIFY(!extension.isEmpty());
        auto caller = std::make_unique<SipTestPeer>(pbx->wsUrl(), extension, users.value(extension), account.domain);
        caller->start();
        QTRY_VERIFY_WITH_TIMEOUT(caller->isRegistered(), 5000);
        auto callerSounds = std::make_shared<media::TestMediaFactory>(1000, 1000);
        media::MediaSessionOptions options;
        options.echoCancellation = options.noiseSuppression = options.autoGainControl = false;
        options.factory = callerSounds;
        options.localAddresses = {QStringLiteral("127.0.0.1")};
        auto callerMedia = std::make_unique<media::MediaSession>(options);
        sip::SipMessage invite = caller->request("INVITE", ("sip:" + account.extension + '@' + account.domain).toUtf8());
        invite.addHeader("Content-Type", "application/sdp");
        invite.body = QCoro::waitFor(callerMedia->createOffer()).toUtf8();
        caller->send(invite);
        const auto accepted = [&]() -> std::optional<sip::SipMessage> {
            for (const sip::SipMessage& r : caller->responses)
                if (r.statusCode == 200 && r.cseq() && r.cseq()->method == "INVITE")
                    return r;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(accepted(), 8000);
        QVERIFY(QCoro::waitFor(callerMedia->setRemoteAnswer(QString::fromUtf8(accepted()->body))));
        std::optional<sip::SipDialog> dialog = caller->acknowledge(*accepted());
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(callerSounds->probe()->toneBuffers > 20, 8000);
        QCOMPARE(echoTest->activeCalls(), 1);
        const QString vanishedId = QString::fromUtf8(invite.callId());

        if (holds) {
            // It holds the call: nothing goes either way. Alive, it answers when asked
            // whether it still has the call, and the call stays.
            int asked = 0;
            caller->onRequest = [&asked](sip::SipServerTransaction* t) {
                if (t->request().method == "OPTIONS") {
                    ++asked;
                    t->respond(t->makeResponse(200, "OK"));
                }
            };
            const QString hold = QCoro::waitFor(callerMedia->createOffer(MediaDirection::Inactive));
            QVERIFY(!hold.isEmpty());
            caller->sendInDialog(*dialog, "INVITE", {{"Content-Type", "application/sdp"}}, hold.toUtf8());
            const quint32 seq = caller->sent.last().cseq()->number;
            const auto held = [&]() -> std::optional<sip::SipMessage> {
                for (const sip::SipMessage& r : caller->responses)
                    if (r.statusCode >= 200 && r.cseq() && r.cseq()->number == seq)
                        return r;
                return std::nullopt;
            };
            QTRY_VERIFY_WITH_TIMEOUT(held(), 8000);
            QCOMPARE(held()->statusCode, 200);
            QVERIFY(caller->acknowledge(*held()));
            QVERIFY(QCoro::waitFor(callerMedia->setRemoteAnswer(QString::fromUtf8(held()->body))));
            // Asked twice: the first answer has been taken by then.
            QTRY_VERIFY_WITH_TIMEOUT(asked >= 2, 20000);
            QCOMPARE(echoTest->activeCalls(), 1);
            QVERIFY(ended.isEmpty());
            caller->onRequest = nullptr;
        }

        // It vanishes without a word.
        callerMedia.reset();
        caller.reset();

        // The agent calls the echo test: answered, and it hears itself.
        f.controller->startOutboundCall(account.extension);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->call()->callConnected(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(sounds->probe()->toneBuffers > 20, 8000);
        QCOMPARE(echoTest->answeredCalls(), 2);

        // The vanished call ends once its media has stayed away; the agent's goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QCOMPARE(ended.first().first().toString(), vanishedId);
        QCOMPARE(echoTest->activeCalls(), 1);
        const qint64 heard = sounds->probe()->toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(sounds->probe()->toneBuffers > heard + 20, 8000);
        f.controller->hangupCall();
        QTRY_VERIFY(!f.controller->sipEngine()->hasPrimaryCall());
    }

    // The run command's promise: a call to the echo test placed, muted, held and resumed
    // through the controller's operations; the sample's switch and telemetry answer too.
    void echoTestCallIsMutedHeldAndResumed()
    {
        const sample::EchoTestAccount account = sample::echoTestAccount();
        std::unique_ptr<echo::EchoExtension> echoTest;
        startEchoTestAndSignIn(account, echoTest);
        if (QTest::currentTestFailed())
            return;

        f.controller->startOutboundCall(account.extension);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->call()->callConnected(), 8000);
        media::AudioProbe& ours = *sounds->probe();
        QTRY_VERIFY_WITH_TIMEOUT(ours.toneBuffers > 20, 8000);
        // What was said before comes back for the echo's delay, and then some.
        const qint64 drain = account.delayMs / 5 + 100;

        f.controller->toggleMute();
        QVERIFY(f.controller->call()->activeCall()->isMuted);
        QVERIFY(speakFor(ours, drain));
        QCOMPARE(tonesHeard(ours, ours, 60), 0);
        f.controller->toggleMute();
        const qint64 unmuted = ours.toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(ours.toneBuffers > unmuted + 20, 8000);

        f.controller->toggleHold();
        QVERIFY(f.controller->call()->activeCall()->isOnHold);
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->sipEngine()->activeCall()->isOnHold(), 5000);
        QVERIFY(speakFor(ours, drain));
        QCOMPARE(tonesHeard(ours, ours, 60), 0); // the echo test may not send to a held call
        f.controller->toggleHold();
        QVERIFY(!f.controller->call()->activeCall()->isOnHold);
        const qint64 resumed = ours.toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(ours.toneBuffers > resumed + 20, 8000);

        const CallControlResult parked = QCoro::waitFor(f.controller->parkActiveCall());
        QVERIFY(parked.ok);
        QCOMPARE(parked.message, QStringLiteral("Parked on 701"));
        Timing::set(Delay::QualityTelemetry, 0ms); // the call's own samples may have just reported
        CallQualitySample poor;
        poor.mos = 2.9;
        QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(poor));
        QCOMPARE(f.controller->turnRelayNotice(),
                 std::optional<QString>(QStringLiteral("Network quality dipped (MOS 2.9). Enable TURN Relay Mode for clearer audio.")));
        f.controller->hangupCall();
        QTRY_VERIFY(!f.controller->sipEngine()->hasPrimaryCall());
    }
};

QUORVEX_TEST_MAIN(TestSamplePbx)
#include "tst_sample_pbx.moc"
