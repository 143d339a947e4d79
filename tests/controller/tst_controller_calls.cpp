// Calls: the call state as its own notifying object; start-up prepares the call alerts and
// the push bridge; sign-out stops ringing; a push wake reaches the call-screen coordinator,
// which sign-out resets.

#include "controller/controller_fixture.h"
#include "platform/binary_messenger.h"
#include "platform/method_channel.h"
#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/voip_push_service.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QSignalSpy>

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

    void callStateNotifiesOnItsOwn()
    {
        CallState* call = f.controller->call();
        QVERIFY(call);
        QCOMPARE(call->parent(), f.controller);
        QCOMPARE(call->callSeconds(), 0);
        QVERIFY(!call->activeCall());
        QVERIFY(!call->callQualitySample());

        QSignalSpy seconds(call, &CallState::callSecondsChanged);
        QSignalSpy quality(call, &CallState::callQualitySampleChanged);
        QSignalSpy active(call, &CallState::activeCallChanged);
        QSignalSpy controllerChanged(f.controller, &QuorvexController::changed);
        call->setCallSeconds(1);
        call->setCallSeconds(1); // unchanged: no signal
        call->setCallQualitySample(CallQualitySample::fromStats(QStringLiteral("opus"), QStringLiteral("udp"), {}, {},
                                                                {}, {}, 2.0, 0.0, 40.0));
        QCOMPARE(seconds.size(), 1);
        QCOMPARE(quality.size(), 1);
        QCOMPARE(active.size(), 0);
        QCOMPARE(controllerChanged.size(), 0);

        // A QML binding reads it through the controller's constant `call`.
        auto engine = makeQmlEngine();
        std::unique_ptr<QObject> view(createQml(
            *engine, "QtObject { property QuorvexController controller; readonly property int seconds: controller.call.callSeconds }",
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller)}}));
        QVERIFY(view);
        QCOMPARE(view->property("seconds").toInt(), 1);
        call->setCallSeconds(2);
        QCOMPARE(view->property("seconds").toInt(), 2);
    }

    void signOutResetsTheCallState()
    {
        f.signIn(makeJwt(3600));
        CallState* call = f.controller->call();
        ActiveSoftphoneCall held;
        held.callUuid = QStringLiteral("held-1");
        ActiveSoftphoneCall active;
        active.callUuid = QStringLiteral("active-1");
        call->setActiveCall(active);
        call->setHeldCall(held);
        call->setCallConnected(true);
        call->setCallSeconds(42);
        call->setRecordingActive(true);
        call->setMissedCallBadge(3);
        call->setConsultTarget(QStringLiteral("1003"));
        call->setConsultLimitNotice(QStringLiteral("One consult at a time."));
        call->setIncomingCallAlert(IncomingCallAlert{QStringLiteral("c2"), QStringLiteral("Ann"),
                                                     QStringLiteral("1004"), QStringLiteral("Ext 1002 • Live SIP")});

        QCoro::waitFor(f.controller->logout());
        QVERIFY(!call->activeCall());
        QVERIFY(!call->incomingCallAlert());
        QVERIFY(!call->callConnected());
        QCOMPARE(call->callSeconds(), 0);
        QVERIFY(!call->recordingActive());
        QCOMPARE(call->missedCallBadge(), 0);
        QVERIFY(!call->consultTarget());
        // Sign-out leaves these two as they are.
        QCOMPARE(call->heldCall()->callUuid, held.callUuid);
        QCOMPARE(call->consultLimitNotice(), std::optional<QString>(QStringLiteral("One consult at a time.")));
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
