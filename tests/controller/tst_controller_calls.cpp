// Calls: start-up prepares the call alerts and the push bridge; sign-out stops ringing;
// a push wake reaches the call-screen coordinator, which sign-out resets.

#include "controller/controller_fixture.h"
#include "platform/binary_messenger.h"
#include "platform/method_channel.h"
#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/voip_push_service.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

class TestControllerCalls : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    std::unique_ptr<BinaryMessenger> app;
    std::unique_ptr<BinaryMessenger> host;

private Q_SLOTS:
    void init()
    {
        // The native side of the platform channels: present, but it knows no push tokens.
        app = std::make_unique<BinaryMessenger>();
        host = std::make_unique<BinaryMessenger>();
        BinaryMessenger::link(*app, *host);
        MethodChannel(VoipPushService::kChannel, host.get())
            .setMethodCallHandler([](const MethodCall&, const MethodReply& reply) { reply.notImplemented(); });
        f.messenger = app.get();
        f.setUp(this);
    }
    void cleanup()
    {
        f.tearDown();
        host.reset();
        app.reset();
    }

    void startUpPreparesCallAlertsAndPushBridge()
    {
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(f.controller->callAlerts()->initialized());
        QCOMPARE(f.notifications->initializeCalls, 1);
        QVERIFY(f.controller->voipPush()->initialized());
        QVERIFY(!f.controller->voipPush()->available());
        QVERIFY(f.controller->nativeCalls());
    }

    void signOutStopsRinging()
    {
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->callAlerts()->triggerIncomingCallAlert(QStringLiteral("Ann"),
                                                                           QStringLiteral("+15550100"),
                                                                           QStringLiteral("1002")));
        QVERIFY(f.notifications->visible.contains(CallAlertService::kIncomingCallNotificationId));
        QCOMPARE(f.tones->last(), QStringLiteral("play:sounds/quorvex_ring.wav"));

        QCoro::waitFor(f.controller->logout());
        QCOMPARE(f.tones->last(), QStringLiteral("stop"));
        QTRY_VERIFY(!f.notifications->visible.contains(CallAlertService::kIncomingCallNotificationId));
    }

    void pushWakeReachesCoordinatorAndSignOutResetsIt()
    {
        QCoro::waitFor(f.controller->initialize());
        f.signIn(makeJwt(3600));
        const MethodResult answer = QCoro::waitFor(MethodChannel(VoipPushService::kChannel, host.get())
                                                       .invokeMethod(QStringLiteral("onIncomingVoipWake"),
                                                                     ChannelValue::textMap({{"call_uuid", ChannelValue("w1")}})));
        QVERIFY(answer.ok());
        QVERIFY(f.controller->nativeCalls());
        QCOMPARE(f.controller->nativeCalls()->nativeUuid(), std::optional<QString>(QStringLiteral("w1")));

        QCoro::waitFor(f.controller->logout());
        QVERIFY(!f.controller->nativeCalls()->nativeUuid());
    }
};

QUORVEX_TEST_MAIN(TestControllerCalls)
#include "tst_controller_calls.moc"
