// The services the controller builds and where it hands work to them: sign-out
// disconnects the engine and stops ringing; start-up prepares the call alerts and the
// push bridge and loads the softphone profiles; a push wake reaches the call-screen
// coordinator, which sign-out resets.

#include "controller/controller_fixture.h"
#include "platform/binary_messenger.h"
#include "platform/method_channel.h"
#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "services/voip_push_service.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

// Lets the controller work with the fixture's recorders for tones, notifications and the SIP user
// agent, and checks what reaches them. Two linked messengers stand for the two sides of the
// platform channels: the controller gets one, and the test answers and calls from the other. The
// tests first bring the services into a busy state and confirm it, then sign out and check that
// the state is gone. The messengers have to outlive the fixture's controller, which sets the order
// in init() and cleanup().
class TestControllerWiring : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    // The end handed to the fixture as a plain pointer, so this class owns it and must keep it
    // until tearDown() is done. The other end, host, is the one the tests speak through.
    std::unique_ptr<BinaryMessenger> app;
    std::unique_ptr<BinaryMessenger> host;

    static SipRegistrationConfig account()
    {
        SipRegistrationConfig c;
        c.domain = QStringLiteral("pbx.sample.test");
        c.extension = QStringLiteral("1002");
        c.password = QStringLiteral("sip-secret");
        c.wssUrl = QStringLiteral("wss://pbx.sample.test/sip-ws");
        return c;
    }

private Q_SLOTS:
    void init()
    {
        // The native side of the platform channels: present, but it knows no push tokens.
        app = std::make_unique<BinaryMessenger>();
        host = std::make_unique<BinaryMessenger>();
        // Links the two ends, so that a call made on one arrives at the handler of the other.
        BinaryMessenger::link(*app, *host);
        // Every call on the push channel is answered with "not implemented". This is the state in
        // which the start-up test finds the push bridge initialised but not available.
        MethodChannel(VoipPushService::kChannel, host.get())
            .setMethodCallHandler([](const MethodCall&, const MethodReply& reply) { reply.notImplemented(); });
        // Has to be set before setUp(), so that the messenger is in place when the fixture does
        // its work.
        f.messenger = app.get();
        f.setUp(this);
    }
    void cleanup()
    {
        // The reverse of init(): the fixture goes first, because f.messenger still points into
        // app.
        f.tearDown();
        host.reset();
        app.reset();
    }

    // Brings up a registered engine and a ringing alert, then checks that one sign-out ends both.
    void signOutDisconnectsEngineAndStopsRinging()
    {
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->sipEngine()->connectAndRegister(account()));
        // Confirms the state before sign-out. Without it, the check for false further down would
        // also pass if the engine had never connected.
        QVERIFY(f.controller->sipEngine()->reconnectWanted());
        QCoro::waitFor(f.controller->callAlerts()->triggerIncomingCallAlert(QStringLiteral("Ann"),
                                                                           QStringLiteral("+15550100"),
                                                                           QStringLiteral("1002")));
        QVERIFY(f.notifications->visible.contains(CallAlertService::kIncomingCallNotificationId));
        QCOMPARE(f.tones->last(), QStringLiteral("play:sounds/quorvex_ring.wav"));

        QCoro::waitFor(f.controller->logoutAsync());
        QCOMPARE(f.tones->last(), QStringLiteral("stop"));
        // Polled, because the notification may be withdrawn slightly after logoutAsync() has
        // returned; the tone is expected to have stopped by then.
        QTRY_VERIFY(!f.notifications->visible.contains(CallAlertService::kIncomingCallNotificationId));
        QCOMPARE(f.sipUa->stops, 1);
        QVERIFY(!f.sipUa->running);
        QVERIFY(!f.controller->sipEngine()->reconnectWanted());
        // The parameters of the last connection must go too, so nothing is left from which the
        // engine could register the old account again.
        QVERIFY(!f.controller->sipEngine()->lastConnectParams());
        QCOMPARE(f.controller->sipEngine()->status(), SipRegStatus::unregistered);
    }

    void startUpPreparesServicesAndLoadsProfiles()
    {
        SoftphoneSettings settings;
        settings.dtmfMode = QStringLiteral("info");
        settings.autoAnswerEnabled = true;
        SipAccountProfile profile;
        profile.id = QStringLiteral("acct-2");
        profile.label = QStringLiteral("Front desk");
        profile.extensionNumber = QStringLiteral("2001");
        profile.domain = QStringLiteral("pbx.sample.test");
        profile.password = QStringLiteral("desk-secret");
        // A store object of the test's own. What the controller shows later can therefore come
        // only from storage, not from a shared object.
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveSettings(settings));
        // The second argument names the active profile and matches the id given above.
        QCoro::waitFor(store.saveProfiles({profile}, QStringLiteral("acct-2")));

        QCoro::waitFor(f.controller->initializeAsync());
        QCOMPARE(f.controller->softphoneSettings(), settings);
        // Checked before first() below, which needs a list that is not empty.
        QCOMPARE(f.controller->customSipProfiles().size(), 1);
        const SipAccountProfile loaded = f.controller->customSipProfiles().first();
        QCOMPARE(loaded.id, profile.id);
        QCOMPARE(loaded.label, profile.label);
        QCOMPARE(loaded.extensionNumber, profile.extensionNumber);
        QCOMPARE(loaded.password, profile.password);
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("acct-2")));
        QVERIFY(f.controller->callAlerts()->initialized());
        QCOMPARE(f.notifications->initializeCalls, 1);
        QVERIFY(f.controller->voipPush()->initialized());
        // Initialised and available are separate: the bridge is set up, but the host side answered
        // that it has nothing to offer.
        QVERIFY(!f.controller->voipPush()->available());
        QVERIFY(f.controller->nativeCalls());

        // A session ends with the custom accounts forgotten.
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->logoutAsync());
        QVERIFY(f.controller->customSipProfiles().isEmpty());
        QVERIFY(!f.controller->activeSipProfileId());
        // Sign-out forgets the accounts and the active id, while the softphone settings outlive
        // the session.
        QCOMPARE(f.controller->softphoneSettings(), settings);
    }

    void pushWakeReachesCoordinatorAndSignOutResetsIt()
    {
        // Start-up has to run first, since it prepares the push bridge that takes the wake.
        QCoro::waitFor(f.controller->initializeAsync());
        f.signIn(makeJwt(3600));
        // Sent from the host end, as the platform would do it. The wake crosses the link to the
        // controller's push service, which hands the call's id on to the coordinator.
        const MethodResult answer = QCoro::waitFor(MethodChannel(VoipPushService::kChannel, host.get())
                                                       .invokeMethod(QStringLiteral("onIncomingVoipWake"),
                                                                     ChannelValue::textMap({{"call_uuid", ChannelValue("w1")}})));
        QVERIFY(answer.ok());
        QVERIFY(f.controller->nativeCalls());
        QCOMPARE(f.controller->nativeCalls()->nativeUuid(), std::optional<QString>(QStringLiteral("w1")));

        QCoro::waitFor(f.controller->logoutAsync());
        // The coordinator itself stays after sign-out; only the id of the call is cleared.
        QVERIFY(!f.controller->nativeCalls()->nativeUuid());
    }
};

QUORVEX_TEST_MAIN(TestControllerWiring)
#include "tst_controller_wiring.moc"
