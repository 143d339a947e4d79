// Calls: the call state as its own notifying object; calls from other engines through a
// real Kamailio (ringing, answering, the ticker, media between test sources, the local
// records, waiting and held calls, declines, missed calls, the redial guard, auto-answer);
// hang-up without a SIP call, the timer text, the engine's reports without a call; start-up
// prepares the call alerts and the push bridge; sign-out stops ringing; a push wake reaches
// the call-screen coordinator, which sign-out resets.

#include "controller/controller_kamailio.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "platform/binary_messenger.h"
#include "platform/method_channel.h"
#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/softphone_profile_store.h"
#include "services/voip_push_service.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_ua_service.h"
#include "support/fake_call_media.h"
#include "support/media_listening.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

using Phone = TestPhone;

} // namespace

class TestControllerCalls : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    std::unique_ptr<BinaryMessenger> app;
    std::unique_ptr<BinaryMessenger> host;
    ControllerKamailio pbx;
    std::shared_ptr<media::TestMediaFactory> controllerSounds; // with real media only

    // The tests that call through Kamailio, and the one of them with real media.
    static bool throughKamailio(const QByteArray& test)
    {
        return test == "incomingCallRingsIsAnsweredAndEnds" || test == "waitingCallAnsweredHoldsTheFirst"
            || test == "waitingCallStillRingingAfterTheCallEnds" || test == "declineWritesCallRejected"
            || test == "callsThatEndUnanswered" || test == "redialGuardTurnsAQuickRedialAway"
            || test == "autoAnswerAnswersOnceAndNeverAWaitingCall" || test == "signOutEndsTheHeldCallToo"
            || test == "aColleagueIsNamedAsTheDirectoryNamesThemNow";
    }

    Phone* phone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>())
    {
        return pbx.phone(ext, std::move(media));
    }
    bool signInRegistered(const Json& user = sampleUser()) { return pbx.signInRegistered(f, user); }

    CallState* call() const { return f.controller->call(); }

    // `from` calls the controller; the call's id once it rings there.
    QString ringController(Phone* from)
    {
        const QString id = from->call(QStringLiteral("1002"));
        if (id.isEmpty() || !QTest::qWaitFor([&] { return call()->incomingCallAlert() && call()->incomingCallAlert()->callUuid == id; }, 5000))
            return {};
        return id;
    }

    struct TwoCalls {
        Phone* first;
        Phone* second;
        QString firstId;
        QString secondId;
    };
    // 1001's call answered here and 1003's ringing beside it; none when either did not get
    // there.
    std::optional<TwoCalls> answeredAndAnotherRinging()
    {
        TwoCalls calls{phone(QStringLiteral("1001")), phone(QStringLiteral("1003")), {}, {}};
        calls.firstId = ringController(calls.first);
        if (calls.firstId.isEmpty() || !answer(calls.first, calls.firstId))
            return std::nullopt;
        calls.secondId = ringController(calls.second);
        if (calls.secondId.isEmpty())
            return std::nullopt;
        return calls;
    }

    // The controller answers; true once both ends are connected.
    bool answer(Phone* from, const QString& id)
    {
        f.controller->answerIncomingCall();
        return QTest::qWaitFor([&] { return call()->callConnected() && from->saw(QStringLiteral("connected:") + id); }, 8000);
    }

    static ActiveSoftphoneCall placedCall(const QString& number)
    {
        ActiveSoftphoneCall c;
        c.callUuid = QStringLiteral("sip_1700000000000");
        c.label = number;
        c.number = number;
        c.isIncoming = false;
        return c;
    }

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
        const QByteArray test = QTest::currentTestFunction();
        if (throughKamailio(test)) {
            QUORVEX_START_SIP_SERVER(pbx.start(true));
            const bool realMedia = test == "incomingCallRingsIsAnsweredAndEnds";
            if (realMedia)
                QVERIFY2(media::MediaRuntime::checkRequirements().isEmpty(), qPrintable(media::MediaRuntime::checkRequirements()));
            controllerSounds = useControllerCallMedia(f.realSipMedia, realMedia);
        }
        f.setUp(this);
        useSipServerTimings();
    }
    void cleanup()
    {
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
        controllerSounds.reset();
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
            *engine, "QtObject { property QuorvexController controller; readonly property int seconds: controller.call.callSeconds; readonly property string timer: controller.call.formattedCallTimer }",
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller)}}));
        QVERIFY(view);
        QCOMPARE(view->property("seconds").toInt(), 1);
        call->setCallSeconds(62);
        QCOMPARE(view->property("seconds").toInt(), 62);
        QCOMPARE(view->property("timer").toString(), QStringLiteral("01:02"));
    }

    void formattedCallTimer_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "00:00";
        QTest::newRow("under a minute") << 59 << "00:59";
        QTest::newRow("an hour and three seconds") << 3603 << "60:03";
        QTest::newRow("minutes are not wrapped") << 4503 << "75:03";
    }
    void formattedCallTimer()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        f.controller->call()->setCallSeconds(seconds);
        QCOMPARE(f.controller->formattedCallTimer(), text);
    }

    // A colleague's call shows the name the directory gives their extension now, not the
    // one their phone registered with: a rename is followed from the next read of the
    // extension list, without a new sign-in on either side.
    void aColleagueIsNamedAsTheDirectoryNamesThemNow()
    {
        const auto extensions = [this](const char* name) {
            f.service->on("GET", QStringLiteral("/api/extensions"),
                          Reply::json(Json::array({Json{{"id", "ext_1001"}, {"extension_number", "1001"}, {"caller_id_name", name}},
                                                   Json{{"id", "ext_1002"}, {"extension_number", "1002"}, {"caller_id_name", "Sam Agent"}}})));
        };
        extensions("Dana Reyes");
        QVERIFY(signInRegistered());
        f.settleRefreshReads();
        QCOMPARE(f.controller->extensionName(QStringLiteral("1001")), QStringLiteral("Dana Reyes"));
        QCOMPARE(f.controller->extensionName(QStringLiteral(" 1001 ")), QStringLiteral("Dana Reyes"));
        QCOMPARE(f.controller->extensionName(QStringLiteral("1003")), QString());

        extensions("Dana Whitfield");
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(f.controller->extensionName(QStringLiteral("1001")), QStringLiteral("Dana Whitfield"));
        Phone* caller = phone(QStringLiteral("1001")); // registered as "Test 1001"
        const QString id = ringController(caller);
        QVERIFY(!id.isEmpty());
        QCOMPARE(call()->incomingCallAlert()->callerName, QStringLiteral("Dana Whitfield"));
        QVERIFY(answer(caller, id));
        QCOMPARE(call()->activeCall()->label, QStringLiteral("Dana Whitfield"));
        f.controller->hangupCall();
        QTRY_VERIFY(!call()->activeCall());

        // Someone the directory does not know keeps the name their phone sends.
        Phone* other = phone(QStringLiteral("1003"));
        QVERIFY(!ringController(other).isEmpty());
        QCOMPARE(call()->incomingCallAlert()->callerName, QStringLiteral("Test 1003"));
    }

    // A ringing call from a second engine, answered, connected with media both ways, timed,
    // ended by the caller, and recorded.
    void incomingCallRingsIsAnsweredAndEnds()
    {
        Timing::set(Delay::CallTicker, 100ms);
        QVERIFY(signInRegistered());
        auto callerSounds = std::make_shared<media::TestMediaFactory>(440, 1000);
        Phone* caller = phone(QStringLiteral("1001"), std::make_shared<WebRtcCallMediaFactory>(callerSounds, QStringList{QStringLiteral("127.0.0.1")}));

        int lastSeconds = 0;
        connect(call(), &CallState::callSecondsChanged, this, [&] {
            if (call()->callSeconds() > 0)
                lastSeconds = call()->callSeconds();
        });
        const QString id = ringController(caller);
        QVERIFY(!id.isEmpty());
        const IncomingCallAlert alert = *call()->incomingCallAlert();
        QCOMPARE(alert.callerNumber, QStringLiteral("1001"));
        QCOMPARE(alert.callerName, QStringLiteral("Test 1001"));
        QCOMPARE(alert.subtitle, QStringLiteral("Ext 1002 • Live SIP"));
        QTRY_COMPARE(f.tones->last(), QStringLiteral("play:sounds/quorvex_ring.wav"));
        QTRY_VERIFY(f.notifications->visible.contains(CallAlertService::kIncomingCallNotificationId));
        QVERIFY(!call()->activeCall());

        QVERIFY(answer(caller, id));
        const ActiveSoftphoneCall active = *call()->activeCall();
        QCOMPARE(active.callUuid, id);
        QCOMPARE(active.label, QStringLiteral("Test 1001"));
        QCOMPARE(active.number, QStringLiteral("1001"));
        QVERIFY(active.isIncoming && !active.isVideo && !active.isOnHold);
        QVERIFY(!call()->incomingCallAlert());
        QVERIFY(call()->callOverlayExpanded());
        QCOMPARE(f.tones->last(), QStringLiteral("stop"));
        QVERIFY(f.wakeLock->held);
        QVERIFY(f.controller->callTickerRunning());

        // Media both ways between the test sources, while the timer counts.
        QVERIFY(gets(*controllerSounds->probe(), *callerSounds->probe(), Heard::Tone));
        QVERIFY(gets(*callerSounds->probe(), *controllerSounds->probe(), Heard::Tone));
        QTRY_VERIFY(call()->callSeconds() >= 3);

        caller->engine->hangup();
        QTRY_VERIFY(!call()->activeCall());
        QVERIFY(!call()->callConnected());
        QCOMPARE(call()->callSeconds(), 0);
        QVERIFY(!call()->callOverlayExpanded());
        QVERIFY(!f.wakeLock->held);
        QCOMPARE(f.wakeLock->log.last(), QStringLiteral("disable"));
        QCOMPARE(f.wakeLock->log.count(QStringLiteral("disable")), 1);
        QVERIFY(!f.controller->callTickerRunning());
        QCOMPARE(call()->missedCallBadge(), 0);

        QCOMPARE(f.controller->localCdrs().size(), 1);
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.direction, QStringLiteral("inbound"));
        QCOMPARE(record.callerId, QStringLiteral("1001"));
        QCOMPARE(record.calleeId, QStringLiteral("1002"));
        QVERIFY(lastSeconds >= 3);
        QCOMPARE(record.durationSec, qint64(lastSeconds));
        QCOMPARE(record.billableSec, qint64(lastSeconds));
        QCOMPARE(record.cost, 0.0);
        QCOMPARE(record.disposition, QStringLiteral("ANSWERED"));
        QCOMPARE(record.hangupCause, QStringLiteral("NORMAL_CLEARING"));
        QCOMPARE(record.companyName, QStringLiteral("Northwind"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(record.createdAt).hasMatch());
        QVERIFY(record.crmContactName.isEmpty() && record.crmCompany.isEmpty());
        QCOMPARE(record.noteCount, 0);
        QVERIFY(!record.hasRecording);
    }

    void waitingCallAnsweredHoldsTheFirst()
    {
        Timing::set(Delay::CallTicker, 1h); // the seconds below come from the clock alone
        QVERIFY(signInRegistered());
        Phone* first = phone(QStringLiteral("1001"));
        Phone* second = phone(QStringLiteral("1003"));
        const QString firstId = ringController(first);
        QVERIFY(answer(first, firstId));
        const QDateTime answeredAt = f.now;

        const QString secondId = ringController(second);
        QVERIFY(!secondId.isEmpty());
        QCOMPARE(call()->activeCall()->callUuid, firstId); // the first call goes on while the second rings
        f.controller->answerIncomingCall();
        QCOMPARE(call()->heldCall()->callUuid, firstId);
        QVERIFY(call()->heldCall()->isOnHold);
        QCOMPARE(call()->activeCall()->callUuid, secondId);
        QTRY_VERIFY(call()->callConnected() && second->saw(QStringLiteral("connected:") + secondId));

        // The answered call ends here; the held one comes back, timed from its own start.
        f.now = answeredAt.addSecs(30);
        f.controller->hangupCall();
        QTRY_COMPARE(call()->activeCall()->callUuid, firstId);
        QVERIFY(!call()->activeCall()->isOnHold);
        QVERIFY(!call()->heldCall());
        QVERIFY(call()->callConnected());
        QCOMPARE(call()->callSeconds(), 30);
        QVERIFY(call()->callOverlayExpanded());
        QVERIFY(f.wakeLock->held);
        QCOMPARE(f.wakeLock->log.count(QStringLiteral("disable")), 0);
        QTRY_VERIFY(second->sawPrefix(QStringLiteral("ended:") + secondId));
        QCOMPARE(f.controller->localCdrs().size(), 1);
        QCOMPARE(f.controller->localCdrs().first().id, secondId);
        QCOMPARE(f.controller->localCdrs().first().disposition, QStringLiteral("ANSWERED"));

        first->engine->hangup();
        QTRY_VERIFY(!call()->activeCall());
        QVERIFY(!f.wakeLock->held);
        QCOMPARE(f.controller->localCdrs().size(), 2);
        QCOMPARE(f.controller->localCdrs().first().id, firstId);
    }

    // A waiting call that still rings after the call in progress ended can be answered.
    void waitingCallStillRingingAfterTheCallEnds()
    {
        QVERIFY(signInRegistered());
        const std::optional<TwoCalls> calls = answeredAndAnotherRinging();
        QVERIFY(calls);
        const auto [first, second, firstId, secondId] = *calls;

        first->engine->hangup();
        QTRY_VERIFY(!call()->activeCall());
        QCOMPARE(call()->incomingCallAlert()->callUuid, secondId); // it still rings
        QCOMPARE(call()->missedCallBadge(), 0);
        QVERIFY(answer(second, secondId));
        QCOMPARE(call()->activeCall()->callUuid, secondId);
        QVERIFY(!call()->heldCall());
    }

    void declineWritesCallRejected_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("callerSees");
        QTest::newRow("a ringing call") << false << "Temporarily Unavailable";
        QTest::newRow("a waiting call: busy") << true << "Busy Here";
    }
    void declineWritesCallRejected()
    {
        QFETCH(bool, waiting);
        QFETCH(QString, callerSees);
        QVERIFY(signInRegistered());
        Phone* first = phone(QStringLiteral("1001"));
        Phone* declined = first;
        QString firstId;
        if (waiting) {
            firstId = ringController(first);
            QVERIFY(answer(first, firstId));
            declined = phone(QStringLiteral("1003"));
        }
        const QString id = ringController(declined);
        QVERIFY(!id.isEmpty());
        f.controller->declineIncomingCall();
        QVERIFY(!call()->incomingCallAlert());
        QTRY_VERIFY(declined->saw(QStringLiteral("ended:%1|%2|1").arg(id, callerSees)));
        QCOMPARE(call()->missedCallBadge(), 0);
        QCOMPARE(f.controller->localCdrs().size(), 1);
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.direction, QStringLiteral("inbound"));
        QCOMPARE(record.callerId, declined->ext);
        QCOMPARE(record.calleeId, QStringLiteral("1002"));
        QCOMPARE(record.disposition, QStringLiteral("CALL_REJECTED"));
        QCOMPARE(record.hangupCause, QStringLiteral("USER_BUSY"));
        QCOMPARE(record.durationSec, 0);
        QCOMPARE(record.cost, 0.0);
        QCOMPARE(record.companyName, QStringLiteral("Northwind"));
        if (waiting) {
            QCOMPARE(call()->activeCall()->callUuid, firstId); // the call in progress goes on
            QVERIFY(call()->callConnected());
        }
    }

    void callsThatEndUnanswered_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("disposition");
        QTest::newRow("a ringing call the caller gives up") << false << "FAILED";
        QTest::newRow("a waiting call the caller gives up") << true << "NO_ANSWER";
    }
    void callsThatEndUnanswered()
    {
        QFETCH(bool, waiting);
        QFETCH(QString, disposition);
        QVERIFY(signInRegistered());
        Phone* first = phone(QStringLiteral("1001"));
        Phone* caller = first;
        if (waiting) {
            QVERIFY(answer(first, ringController(first)));
            caller = phone(QStringLiteral("1003"));
        }
        const QString id = ringController(caller);
        QVERIFY(!id.isEmpty());
        caller->engine->hangup(); // cancelled before anybody answered
        QTRY_VERIFY(!call()->incomingCallAlert());
        QTRY_COMPARE(call()->missedCallBadge(), 1);
        QTRY_COMPARE(f.tones->last(), QStringLiteral("stop"));
        QCOMPARE(f.controller->localCdrs().size(), 1);
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.callerId, caller->ext);
        QCOMPARE(record.disposition, disposition);
        QCOMPARE(record.hangupCause, QStringLiteral("Canceled"));
        QCOMPARE(record.companyName, QStringLiteral("Northwind"));
        QCOMPARE(record.durationSec, 0);
        QCOMPARE(call()->activeCall().has_value(), waiting);
    }

    // A caller declined on the native call screen is turned away, unseen, for 15 seconds;
    // a decline in the app arms nothing.
    void redialGuardTurnsAQuickRedialAway()
    {
        Timing::set(Delay::RedialGuard, 15s);
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(signInRegistered());
        Phone* caller = phone(QStringLiteral("1001"));
        MethodChannel native(VoipPushService::kChannel, host.get());
        QVERIFY(QCoro::waitFor(native.invokeMethod(QStringLiteral("onIncomingVoipWake"),
                                                   ChannelValue::textMap({{"call_uuid", ChannelValue("w1")}}))).ok());
        QVERIFY(QCoro::waitFor(native.invokeMethod(QStringLiteral("onCallEnd"), ChannelValue::textMap({{"uuid", ChannelValue("w1")}}))).ok());
        QTRY_VERIFY(f.controller->nativeCalls()->screenEndedAt());

        // The end of each call refreshes reports and live operations; their answers are kept
        // back so that only the calls themselves can notify here.
        for (const char* path : {"/api/reports/summary", "/api/callcenter/live", "/api/dashboard/stats"})
            f.service->on("GET", QString::fromLatin1(path), Reply::held(Reply::json(Json::object())));

        // The INVITE the screen was declined for ends at once, as declined.
        const QString declined = caller->call(QStringLiteral("1002"));
        QTRY_VERIFY(caller->sawPrefix(QStringLiteral("ended:") + declined));
        QCOMPARE(f.controller->localCdrs().size(), 1);
        QCOMPARE(f.controller->localCdrs().first().disposition, QStringLiteral("CALL_REJECTED"));

        // A slow (sanitizer) build may still be landing the sign-in's and the call end's reads,
        // and the declined call's caller look-up: start counting from a quiet controller.
        f.settleRefreshReads();
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/mobile/crm/lookup")) >= 1);
        QVERIFY(f.roundTrip());
        QCoreApplication::processEvents();

        // 14 seconds later the same number is hung up: no alert, no ringing, no record, no notification.
        f.now = f.now.addSecs(14);
        QSignalSpy alerts(call(), &CallState::incomingCallAlertChanged);
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        const int tones = int(f.tones->size());
        const QString turnedAway = caller->call(QStringLiteral("1002"));
        QTRY_VERIFY(caller->sawPrefix(QStringLiteral("ended:") + turnedAway));
        QCOMPARE(alerts.size(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(int(f.tones->size()), tones);
        QCOMPARE(f.controller->localCdrs().size(), 1);

        // At 15 seconds it rings as any call.
        f.now = f.now.addSecs(1);
        const QString again = ringController(caller);
        QVERIFY(!again.isEmpty());
        f.controller->declineIncomingCall(); // in the app: arms nothing
        QTRY_VERIFY(caller->sawPrefix(QStringLiteral("ended:") + again));
        QVERIFY(!ringController(caller).isEmpty());
    }

    void autoAnswerAnswersOnceAndNeverAWaitingCall()
    {
        SoftphoneSettings settings;
        settings.autoAnswerEnabled = true;
        settings.autoAnswerDelaySec = 2;
        QCoro::waitFor(SoftphoneProfileStore().saveSettings(settings));
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(signInRegistered());
        Phone* first = phone(QStringLiteral("1001"));
        Phone* second = phone(QStringLiteral("1003"));

        // Declined before the delay: nothing is answered.
        QString id = ringController(first);
        QVERIFY(f.controller->autoAnswerPending());
        f.controller->declineIncomingCall();
        QVERIFY(!f.controller->autoAnswerPending());
        QTRY_VERIFY(first->sawPrefix(QStringLiteral("ended:") + id));

        QSignalSpy answered(call(), &CallState::activeCallChanged);
        id = ringController(first);
        QVERIFY(f.controller->autoAnswerPending());
        QTRY_VERIFY(call()->callConnected() && first->saw(QStringLiteral("connected:") + id));
        QCOMPARE(call()->activeCall()->callUuid, id);
        QVERIFY(!f.controller->autoAnswerPending());
        QCOMPARE(answered.size(), 1); // answered once

        // A waiting call rings on: no timer is even started for it.
        const QString waitingId = ringController(second);
        QVERIFY(!waitingId.isEmpty());
        QVERIFY(!f.controller->autoAnswerPending());
        QCOMPARE(call()->activeCall()->callUuid, id);
    }

    void hangupWithoutAnEngineCall_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("transferredTo");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("cause");
        QTest::newRow("90 s to 11 digits") << "15550100123" << 90 << "" << 0.03 << "NORMAL_CLEARING";
        QTest::newRow("90 s to an extension") << "1002" << 90 << "" << 0.0 << "NORMAL_CLEARING";
        QTest::newRow("100 s to 10 digits") << "5550100123" << 100 << "" << 0.0333 << "NORMAL_CLEARING";
        QTest::newRow("after a transfer") << "5550100123" << 30 << "1004" << 0.01 << "BLIND_TRANSFER_1004";
    }
    void hangupWithoutAnEngineCall()
    {
        QFETCH(QString, number);
        QFETCH(int, seconds);
        QFETCH(QString, transferredTo);
        QFETCH(double, cost);
        QFETCH(QString, cause);
        f.signIn(makeJwt(3600));
        ActiveSoftphoneCall placed = placedCall(number);
        if (!transferredTo.isEmpty())
            placed.transferredTo = transferredTo;
        call()->setActiveCall(placed);
        call()->setCallConnected(true);
        call()->setCallSeconds(seconds);
        call()->setRecordingActive(true);
        call()->setCallOverlayExpanded(true);

        QSignalSpy changed(f.controller, &QuorvexController::changed);
        f.controller->hangupCall();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!call()->activeCall());
        QVERIFY(!call()->callConnected() && !call()->recordingActive() && !call()->callOverlayExpanded());
        QCOMPARE(call()->callSeconds(), 0);
        QCOMPARE(f.controller->localCdrs().size(), 1);
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.direction, QStringLiteral("outbound"));
        QCOMPARE(record.callerId, QStringLiteral("1002"));
        QCOMPARE(record.calleeId, number);
        QCOMPARE(record.durationSec, qint64(seconds));
        QCOMPARE(record.cost, cost);
        QCOMPARE(record.disposition, QStringLiteral("ANSWERED"));
        QCOMPARE(record.hangupCause, cause);
    }

    void hangupWithoutAnEngineCallTakesTheHeldCallBack()
    {
        f.signIn(makeJwt(3600));
        ActiveSoftphoneCall held = placedCall(QStringLiteral("1003"));
        held.callUuid = QStringLiteral("held-1");
        held.isOnHold = true;
        held.startedAt = f.now.addSecs(-42);
        call()->setHeldCall(held);
        call()->setActiveCall(placedCall(QStringLiteral("1004")));
        f.controller->hangupCall();
        QCOMPARE(call()->activeCall()->callUuid, QStringLiteral("held-1"));
        QVERIFY(!call()->activeCall()->isOnHold);
        QVERIFY(!call()->heldCall());
        QCOMPARE(call()->callSeconds(), 42);
        QVERIFY(call()->callConnected() && call()->callOverlayExpanded());
        QVERIFY(f.controller->callTickerRunning());
    }

    // Hold, mute and video reports change the active call, and nothing without one.
    void engineReportsChangeOnlyAnActiveCall_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("hold") << int(sip::SipCallState::Hold);
        QTest::newRow("mute") << int(sip::SipCallState::Muted);
    }
    void engineReportsChangeOnlyAnActiveCall()
    {
        QFETCH(int, state);
        f.signIn(makeJwt(3600));
        FakeSipCall sipCall(QStringLiteral("c-1"), sip::SipCallDirection::Outgoing, QStringLiteral("1003"));
        sip::SipCallEvent event;
        event.state = sip::SipCallState(state);
        event.originator = sip::SipOriginator::Local;
        event.audio = true;
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        f.sipUa->listener->callStateChanged(&sipCall, event);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!call()->activeCall());

        call()->setActiveCall(placedCall(QStringLiteral("1003")));
        f.sipUa->listener->callStateChanged(&sipCall, event);
        QCOMPARE(changed.size(), 1);
        const ActiveSoftphoneCall now = *call()->activeCall();
        QCOMPARE(now.isOnHold, event.state == sip::SipCallState::Hold);
        QCOMPARE(now.isMuted, event.state == sip::SipCallState::Muted);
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
        f.controller->hangupCall(); // a record to forget; the held call comes back
        QCOMPARE(f.controller->localCdrs().size(), 1);
        call->setActiveCall(active);
        call->setHeldCall(held);

        QCoro::waitFor(f.controller->logout());
        QVERIFY(!call->activeCall());
        QVERIFY(!call->incomingCallAlert());
        QVERIFY(!call->callConnected());
        QCOMPARE(call->callSeconds(), 0);
        QVERIFY(!call->recordingActive());
        QCOMPARE(call->missedCallBadge(), 0);
        QVERIFY(!call->consultTarget());
        QVERIFY(f.controller->localCdrs().isEmpty());
        QVERIFY(!f.controller->callTickerRunning());
        // No call outlives the session, the held one included.
        QVERIFY(!call->heldCall());
        QVERIFY(!call->consultLimitNotice());
    }

    // Two calls, one of them held, when the user signs out: both end, the display may sleep,
    // and the next session's calls know nothing of them.
    void signOutEndsTheHeldCallToo()
    {
        QVERIFY(signInRegistered());
        const std::optional<TwoCalls> calls = answeredAndAnotherRinging();
        QVERIFY(calls);
        const auto [first, second, firstId, secondId] = *calls;
        QVERIFY(answer(second, secondId));
        QCOMPARE(call()->heldCall()->callUuid, firstId);
        QVERIFY(f.wakeLock->held);

        QCoro::waitFor(f.controller->logout());
        QVERIFY(!call()->activeCall());
        QVERIFY(!call()->heldCall());
        QVERIFY(!f.wakeLock->held);
        QTRY_VERIFY(first->sawPrefix(QStringLiteral("ended:") + firstId));
        QTRY_VERIFY(second->sawPrefix(QStringLiteral("ended:") + secondId));

        // The next session: hanging up a call that never reached the engine brings no old
        // call back.
        f.signIn(makeJwt(3600));
        call()->setActiveCall(placedCall(QStringLiteral("+15550100")));
        f.controller->hangupCall();
        QVERIFY(!call()->activeCall());
        QVERIFY(!call()->heldCall());
        QVERIFY(!f.wakeLock->held);
    }

    void callerNamesFromSipAreBounded_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain name") << QStringLiteral("Margaret Ellison") << QStringLiteral("Margaret Ellison");
        QTest::newRow("right-to-left override") << QStringLiteral("Ann \u202Egnp.exe") << QStringLiteral("Ann gnp.exe");
        QTest::newRow("isolates and marks") << QStringLiteral("\u2067Bob\u2069 \u200FSmith\u061C")
                                            << QStringLiteral("Bob Smith");
        QTest::newRow("NUL and bell") << QStringLiteral("Eve") + QChar(0) + QStringLiteral("lyn") + QChar(7)
                                      << QStringLiteral("Evelyn");
        QTest::newRow("line breaks and tabs") << QStringLiteral("Dr.\nJane\t\tDoe") << QStringLiteral("Dr. Jane Doe");
        QTest::newRow("300 KB") << QString(300000, QLatin1Char('A')) << QString(64, QLatin1Char('A')) + QStringLiteral("…");
        QTest::newRow("a pair not split") << QString(63, QLatin1Char('A')) + QStringLiteral("😀 tail")
                                          << QString(63, QLatin1Char('A')) + QStringLiteral("…");
        QTest::newRow("nothing left") << QStringLiteral("\u202E") + QChar(7) << QStringLiteral("Unknown");
    }
    // The caller chooses the display name and the number: the banner and the notification
    // show the name bounded and the number without control or direction characters
    // (digits, "+", "*", "#" and a SIP user's letters stay).
    void callerNamesFromSipAreBounded()
    {
        QFETCH(QString, display);
        QFETCH(QString, shown);
        f.signIn(makeJwt(3600));
        const QString number = QStringLiteral("+15550100");
        const QString sent = QStringLiteral("+1555\u202E01") + QChar(0) + QStringLiteral("\u2066") + QStringLiteral("00");
        FakeSipCall sipCall(QStringLiteral("c-1"), sip::SipCallDirection::Incoming, sent, display);
        sip::SipCallEvent event;
        event.state = sip::SipCallState::CallInitiation;
        event.originator = sip::SipOriginator::Remote;
        f.sipUa->listener->callStateChanged(&sipCall, event);
        QTRY_VERIFY(call()->incomingCallAlert());
        QCOMPARE(call()->incomingCallAlert()->callerName, shown);
        QCOMPARE(call()->incomingCallAlert()->callerNumber, number);
        const int id = CallAlertService::kIncomingCallNotificationId;
        QTRY_VERIFY(f.notifications->visible.contains(id));
        QCOMPARE(f.notifications->visible.value(id).body, shown + QStringLiteral(" → Ext 1002"));
        QCOMPARE(f.notifications->visible.value(id).title, QStringLiteral("Incoming Call • ") + number);
        f.controller->declineIncomingCall();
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
