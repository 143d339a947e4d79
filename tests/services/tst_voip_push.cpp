// The VoIP-push bridge and the call-screen coordinator against a scripted native
// side registered on the host's end of the channel.

#include "config/timing.h"
#include "services/native_call_coordinator.h"
#include "services/voip_push_service.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

// The native push and call-screen side as the tests script it.
struct FakeNative {
    // The app end is given to the bridge under test and the host end carries the scripted handler.
    // The constructor links the two, so a call made on one end arrives at the other.
    BinaryMessenger app;
    BinaryMessenger host;
    QList<MethodCall> calls;
    // Unset and null differ here: an unset value means no implementation, while a set but null
    // ChannelValue is sent as a successful answer without a map.
    std::optional<ChannelValue> tokens; // nothing: "getPushTokens" is not implemented
    std::optional<ChannelValue> queued; // nothing: "ready" is not implemented
    bool refuseTells = false;           // the tells are answered with an error

    FakeNative() { BinaryMessenger::link(app, host); }

    // Until this runs nobody answers on the host end, which is how the tests play the desktop. The
    // handler captures this, so the FakeNative must stay in place as long as calls can arrive.
    void install()
    {
        MethodChannel(VoipPushService::kChannel, &host).setMethodCallHandler([this](const MethodCall& call, const MethodReply& reply) {
            // The call is recorded before it is answered, so refused and failed requests show up
            // in calls too.
            calls << call;
            if (call.method == u"getPushTokens") {
                if (tokens)
                    reply.success(*tokens);
                else
                    reply.notImplemented();
            } else if (call.method == u"ready") {
                // Without a queue the reply is the platform error NOT_READY, so start-up also has
                // to get through a "ready" that fails.
                if (queued)
                    reply.success(*queued);
                else
                    reply.error(QStringLiteral("NOT_READY"));
            } else if (refuseTells) {
                reply.error(QStringLiteral("GONE"), QStringLiteral("call screen closed"));
            } else {
                reply.success();
            }
        });
    }

    // A call from the native side into the application.
    MethodResult send(const QString& method, const ChannelValue& arguments)
    {
        // waitFor keeps the event loop running until the application's handler has replied, so a
        // test can check the effects of the event on the next line.
        return QCoro::waitFor(MethodChannel(VoipPushService::kChannel, &host).invokeMethod(method, arguments));
    }

    // The tells after the start-up requests, as "method:uuid".
    QStringList tells() const
    {
        QStringList out;
        for (const MethodCall& c : calls) {
            // The two start-up requests are filtered out, so a test can compare the whole list and
            // also catch a tell it did not expect.
            if (c.method != u"getPushTokens" && c.method != u"ready")
                out << c.method + u':' + c.arguments.value(QStringLiteral("uuid")).textForm();
        }
        return out;
    }
};

ChannelValue uuidArgs(const char* uuid) { return ChannelValue::textMap({{"uuid", ChannelValue(uuid)}}); }

// Turns each callback into one line of text, so that a single list comparison checks which
// callbacks ran, their arguments and their order. The lambdas point back to this object, so it
// must stay in place while the bridge may still call them.
struct Recorded {
    QStringList events;
    VoipPushService::Callbacks callbacks()
    {
        VoipPushService::Callbacks c;
        c.onCallAnswer = [this](const QString& u) { events << QStringLiteral("answer:") + u; };
        c.onCallEnd = [this](const QString& u) { events << QStringLiteral("end:") + u; };
        c.onCallExpired = [this](const QString& u) { events << QStringLiteral("expired:") + u; };
        // The flag prints as a number: muting q1 gives "mute:q1:1" and unmuting it gives
        // "mute:q1:0".
        c.onCallMute = [this](const QString& u, bool m) { events << QStringLiteral("mute:%1:%2").arg(u).arg(m); };
        c.onIncomingVoipWake = [this](const QMap<QString, ChannelValue>& d) {
            events << QStringLiteral("wake:") + d.value(QStringLiteral("call_uuid")).textForm();
        };
        c.onTokensUpdated = [this](const QString& d, const QString& v) { events << QStringLiteral("tokens:%1:%2").arg(d, v); };
        return c;
    }
};

// The coordinator's callbacks and its clock.
struct CoordinatorRig {
    FakeNative native;
    // The order of the members matters: the bridge takes the address of native.app and the
    // coordinator that of the bridge, so each must be constructed after the one it uses and
    // destroyed before it.
    VoipPushService bridge{&native.app};
    int answers = 0;
    int linkedCount = 0;
    QStringList endedFromScreen;
    // Time stands still unless a test moves it forward, so the window for a remembered decline can
    // be checked without waiting.
    std::chrono::steady_clock::time_point now{};
    // The coordinator gets the answer, end and linked callbacks and then the clock. The counters
    // they write to are declared above it and so are ready before it is built.
    NativeCallCoordinator coordinator{&bridge, [this] { ++answers; },
                                      [this](const QString& id) { endedFromScreen << id; }, [this] { ++linkedCount; },
                                      [this] { return now; }};

    // With false the bridge starts with no handler on the host end. It is then initialized but not
    // available, and a handler installed afterwards does not change that by itself.
    explicit CoordinatorRig(bool nativeSidePresent = true)
    {
        if (nativeSidePresent) {
            // A token map is needed here: answering with a null value would leave the bridge
            // unavailable, and no tell would reach the native side.
            native.tokens = ChannelValue::textMap({{"voip_token", ChannelValue("v")}});
            native.queued = ChannelValue::list({});
            native.install();
        }
        // The bridge gets no callbacks because the tests call wake, screenAnswered and the others
        // on the coordinator directly. Start-up has to finish first, since the tells depend on
        // what it found out.
        QCoro::waitFor(bridge.initialize({}));
    }

    // Lets queued tells reach the native side.
    void settle()
    {
        // The tests do not wait for the coordinator's tells, so the event loop has to be run by
        // hand before they are compared. Several rounds let a step that was queued during one
        // round be handled in a later one.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

// A Qt message handler is a plain function with no user data, so the captured lines have to live
// in a global. The handler does not pass messages on, so they are only kept here while it is
// installed.
QStringList g_pushLog;
void capturePushLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_pushLog << message; }

// The bridge's own lines of the debug log.
QStringList bridgeLog() { return g_pushLog.filter(QRegularExpression(QStringLiteral("^VoipPushService"))); }

} // namespace

// The first tests drive the bridge alone through FakeNative, the later ones the coordinator
// through CoordinatorRig. The coordinator tests check its state, the callbacks it makes and, after
// settle(), the exact order of the tells.
class TestVoipPush : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once for all tests; cleanupTestCase passes a null handler, which brings back Qt's
    // default one.
    void initTestCase() { qInstallMessageHandler(capturePushLog); }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
    // Qt Test calls this before each test function and each data row, so neither changed timings
    // nor log lines carry over from one to the next.
    void init()
    {
        Timing::reset();
        g_pushLog.clear();
    }

    // Every failure the bridge swallows leaves one line naming the class and the step; a
    // bridge that is not there at all (the desktop) is said once, at its first method.
    void failuresAreLogged()
    {
        {
            FakeNative absent; // the desktop: nobody answers
            VoipPushService bridge(&absent.app);
            QCoro::waitFor(bridge.initialize({}));
            const QStringList lines = bridgeLog();
            // Start-up normally makes two requests, but once the first one finds no plugin there
            // must be no second line about "ready".
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith(QStringLiteral("VoipPushService.initialize getPushTokens failed: missing plugin")),
                     qPrintable(lines[0]));
        }
        g_pushLog.clear();
        FakeNative native;
        native.tokens = ChannelValue::textMap({{"voip_token", ChannelValue("v")}});
        // One event waits in the queue, so the throwing callback below is first reached through
        // the replay inside initialize.
        native.queued = ChannelValue::list({ChannelValue::textMap({{"method", ChannelValue("onCallEnd")}, {"args", uuidArgs("q1")}})});
        native.refuseTells = true;
        native.install();
        VoipPushService bridge(&native.app);
        VoipPushService::Callbacks callbacks;
        // The same throwing callback serves the replay and the live event. The bridge has to catch
        // the exception both times and put its text in the log line.
        callbacks.onCallEnd = [](const QString&) { throw std::runtime_error("owner failed"); };
        QCoro::waitFor(bridge.initialize(callbacks));
        // The native side still gets a successful reply although the callback threw: the failure
        // stays in the log.
        QVERIFY(native.send(QStringLiteral("onCallEnd"), uuidArgs("n1")).ok());
        QCoro::waitFor(bridge.callLinked(QStringLiteral("n1")));
        // One line for each path, in the order they ran: the replayed q1, the live n1 and the
        // refused tell. Comparing the whole list also shows that the successful token request
        // logged nothing.
        const QStringList expected{
            QStringLiteral("VoipPushService.initialize replay failed: owner failed"),
            QStringLiteral("VoipPushService.onCallEnd failed: owner failed"),
            QStringLiteral("VoipPushService.callLinked failed: platform error GONE: call screen closed"),
        };
        QCOMPARE(bridgeLog(), expected);
    }

    void desktopWithoutNativeSideStaysInert()
    {
        FakeNative native;
        VoipPushService bridge(&native.app);
        Recorded recorded;
        QCoro::waitFor(bridge.initialize(recorded.callbacks()));
        // Being initialized only says that start-up has run. Whether a native side answered is
        // told by available().
        QVERIFY(bridge.initialized());
        QVERIFY(!bridge.available());
        QVERIFY(!bridge.hasNativeToken());
        QVERIFY(bridge.registrationTokens().isEmpty());

        native.install(); // appears later: still nothing is told
        QCoro::waitFor(bridge.callLinked(QStringLiteral("u1")));
        QCoro::waitFor(bridge.answerCall(QStringLiteral("u1")));
        QCoro::waitFor(bridge.reportCallEnded(QStringLiteral("u1")));
        // The handler would have recorded any call at all, so an empty list shows that the tells
        // returned without sending anything and that start-up was not tried again.
        QVERIFY(native.calls.isEmpty());
        QVERIFY(recorded.events.isEmpty());
    }

    void tokensAreFetchedAndUpdated()
    {
        FakeNative native;
        // The padded token must come out trimmed, as "f1", and the null one as an empty string. No
        // queue is set, so "ready" fails here and the tokens must be kept all the same.
        native.tokens = ChannelValue::textMap({{"fcm_token", ChannelValue(" f1 ")}, {"voip_token", ChannelValue("v1")}, {"apns_token", ChannelValue()}});
        native.install();
        VoipPushService bridge(&native.app);
        Recorded recorded;
        QCoro::waitFor(bridge.initialize(recorded.callbacks()));
        QCoro::waitFor(bridge.initialize(recorded.callbacks())); // runs once
        QCOMPARE(native.calls.size(), 2);
        QCOMPARE(native.calls.at(0).method, QStringLiteral("getPushTokens"));
        QCOMPARE(native.calls.at(1).method, QStringLiteral("ready"));
        QVERIFY(bridge.available());
        QCOMPARE(bridge.deviceToken(), QStringLiteral("f1"));
        QCOMPARE(bridge.apnsToken(), QString());
        // A single event although initialize was called twice. It carries the device and VoIP
        // tokens but not the APNs token.
        QCOMPARE(recorded.events, QStringList{QStringLiteral("tokens:f1:v1")});
        // The value that arrived as "fcm_token" is registered under "device_token", and the empty
        // APNs token gets no entry at all.
        const QMap<QString, QString> expected{{QStringLiteral("device_token"), QStringLiteral("f1")},
                                              {QStringLiteral("voip_token"), QStringLiteral("v1")}};
        QCOMPARE(bridge.registrationTokens(), expected);

        // An update with only the VoIP token keeps the others.
        const MethodResult answer = native.send(QStringLiteral("onTokensUpdated"),
                                                ChannelValue::textMap({{"voip_token", ChannelValue("v2")}, {"apns_token", ChannelValue(77)}}));
        QVERIFY(answer.ok());
        QVERIFY(answer.value.isNull());
        QCOMPARE(bridge.deviceToken(), QStringLiteral("f1"));
        QCOMPARE(bridge.voipToken(), QStringLiteral("v2"));
        QCOMPARE(bridge.apnsToken(), QStringLiteral("77"));
        QCOMPARE(recorded.events.last(), QStringLiteral("tokens:f1:v2"));
    }

    void nativeEventsAndTheQueuedReplay()
    {
        FakeNative native;
        native.tokens = ChannelValue(); // answered, but no map: availability unchanged
        // Of these six entries four reach a callback. The bare string and the onCallEnd whose args
        // are no map are skipped. The text "true" is not a boolean and counts as not muted, giving
        // "mute:q1:0", while the real true gives "mute:q1:1". An empty map still passes, with an
        // empty uuid, as "expired:".
        native.queued = ChannelValue::list({
            ChannelValue::textMap({{"method", ChannelValue("onCallAnswer")}, {"args", uuidArgs("q1")}}),
            ChannelValue("not an event"),
            ChannelValue::textMap({{"method", ChannelValue("onCallMute")}, {"args", ChannelValue::textMap({{"uuid", ChannelValue("q1")}, {"muted", ChannelValue("true")}})}}),
            ChannelValue::textMap({{"method", ChannelValue("onCallMute")}, {"args", ChannelValue::textMap({{"uuid", ChannelValue("q1")}, {"muted", ChannelValue(true)}})}}),
            ChannelValue::textMap({{"method", ChannelValue("onCallEnd")}, {"args", ChannelValue("q1")}}),
            ChannelValue::textMap({{"method", ChannelValue("onCallExpired")}, {"args", ChannelValue::textMap({})}}),
        });
        native.install();
        VoipPushService bridge(&native.app);
        Recorded recorded;
        QCoro::waitFor(bridge.initialize(recorded.callbacks()));
        // Neither the null token answer nor the replayed events count as proof of a native side.
        QVERIFY(!bridge.available());
        const QStringList replayed{QStringLiteral("answer:q1"), QStringLiteral("mute:q1:0"), QStringLiteral("mute:q1:1"),
                                   QStringLiteral("expired:")};
        QCOMPARE(recorded.events, replayed);

        recorded.events.clear();
        QVERIFY(native.send(QStringLiteral("onCallEnd"), ChannelValue("no map")).ok()); // ignored, still answered
        QVERIFY(native.send(QStringLiteral("onIncomingVoipWake"),
                            ChannelValue::textMap({{"call_uuid", ChannelValue("w1")}, {"caller", ChannelValue("Ann")}})).ok());
        // A live call from the native side is enough to make the bridge available, even though the
        // token request never returned a map.
        QVERIFY(bridge.available());
        QVERIFY(native.send(QStringLiteral("onCallEnd"), uuidArgs("w1")).ok());
        // An unknown method is answered with success and leaves no trace in the events compared
        // below.
        QVERIFY(native.send(QStringLiteral("unknownEvent"), uuidArgs("w1")).ok());
        const QStringList live{QStringLiteral("wake:w1"), QStringLiteral("end:w1")};
        QCOMPARE(recorded.events, live);

        QCoro::waitFor(bridge.callLinked(QStringLiteral("w1")));
        // The tell goes out now because the live events made the bridge available; after the token
        // answer alone it would not have.
        QCOMPARE(native.tells(), QStringList{QStringLiteral("callLinked:w1")});
    }

    void screenAnsweredBeforeTheInvite()
    {
        CoordinatorRig rig;
        rig.coordinator.wake(QStringLiteral("u1"));
        rig.coordinator.screenAnswered(QStringLiteral("u1"));
        // There is no SIP call to answer yet, so the answer is only remembered and the callback
        // count stays at 0.
        QVERIFY(rig.coordinator.screenAnsweredEarly());
        QCOMPARE(rig.answers, 0);
        // The invite does two things at once: it links c1 to the waiting screen u1 and then
        // carries out the remembered answer.
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        QVERIFY(rig.coordinator.linked());
        QCOMPARE(rig.linkedCount, 1);
        QCOMPARE(rig.answers, 1);
        rig.coordinator.screenAnswered(QStringLiteral("u1")); // the same answer again does nothing
        QCOMPARE(rig.answers, 1);
        rig.settle();
        // There is no "answerCall" in the list: the answer came from the screen itself, so it need
        // not be told.
        QCOMPARE(rig.native.tells(), QStringList{QStringLiteral("callLinked:u1")});
    }

    void screenAnsweredAfterTheInvite()
    {
        CoordinatorRig rig;
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        QVERIFY(!rig.coordinator.linked());
        // The order of push and invite does not matter for linking: whichever comes second
        // completes the pair.
        rig.coordinator.wake(QStringLiteral("u1"));
        QVERIFY(rig.coordinator.linked());
        QCOMPARE(rig.linkedCount, 1);
        QCOMPARE(rig.answers, 0);
        rig.coordinator.screenAnswered(QStringLiteral("other")); // not our screen
        QCOMPARE(rig.answers, 0);
        rig.coordinator.screenAnswered(QStringLiteral("u1"));
        QCOMPARE(rig.answers, 1);
        // An answer given on the call screen sets this flag as well, not only one given through
        // appAnswered.
        QVERIFY(rig.coordinator.answeredInApp());
        rig.settle();
        QCOMPARE(rig.native.tells(), QStringList{QStringLiteral("callLinked:u1")});
    }

    void answeredInTheAppBeforeTheScreenLinks()
    {
        CoordinatorRig rig;
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        rig.coordinator.appAnswered(QStringLiteral("c2")); // another call: ignored
        QVERIFY(!rig.coordinator.answeredInApp());
        rig.coordinator.appAnswered(QStringLiteral("c1"));
        rig.coordinator.wake(QStringLiteral("u1"));
        // The call was already answered in the application, so linking must not ask for a second
        // answer. Instead the screen is told to show the call as answered.
        QCOMPARE(rig.answers, 0);
        rig.settle();
        // The order is part of the check: the screen learns that it is linked before it is told of
        // the answer.
        const QStringList expected{QStringLiteral("callLinked:u1"), QStringLiteral("answerCall:u1")};
        QCOMPARE(rig.native.tells(), expected);
    }

    // The rows lie on both sides of the limit: a decline 30 s old still ends the call, one 40 s
    // old no longer does.
    void declineIsRememberedForItsWindow_data()
    {
        QTest::addColumn<int>("secondsBeforeInvite");
        QTest::addColumn<bool>("endedAtOnce");
        QTest::newRow("10 s") << 10 << true;
        QTest::newRow("30 s") << 30 << true;
        QTest::newRow("40 s") << 40 << false;
    }

    void declineIsRememberedForItsWindow()
    {
        QFETCH(int, secondsBeforeInvite);
        QFETCH(bool, endedAtOnce);
        CoordinatorRig rig;
        rig.coordinator.wake(QStringLiteral("u1"));
        rig.coordinator.screenAnswered(QStringLiteral("u1"));
        rig.coordinator.screenEnded(QStringLiteral("u1"));
        QVERIFY(rig.coordinator.screenEndedAt());
        // The decline takes back the earlier answer; otherwise the invite below would be answered
        // although the user had hung up.
        QVERIFY(!rig.coordinator.screenAnsweredEarly());
        rig.now += std::chrono::seconds(secondsBeforeInvite);
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        rig.settle();
        QVERIFY(rig.native.tells().isEmpty()); // never "callLinked"
        QCOMPARE(rig.answers, 0);
        QCOMPARE(rig.linkedCount, 0);
        if (endedAtOnce) {
            // The callback receives the SIP call id c1, not the screen's uuid u1. The invite is
            // still linked to the declined screen, but the linked callback does not run.
            QCOMPARE(rig.endedFromScreen, QStringList{QStringLiteral("c1")});
            QVERIFY(rig.coordinator.linked());
            rig.coordinator.sipEnded(QStringLiteral("c1"));
            rig.settle();
            QVERIFY(rig.native.tells().isEmpty()); // the declined screen is not told again
        } else {
            QVERIFY(rig.endedFromScreen.isEmpty());
            QVERIFY(!rig.coordinator.linked());
            QVERIFY(!rig.coordinator.nativeUuid()); // rings in the application
        }
        QVERIFY(!rig.coordinator.linked() || endedAtOnce);
    }

    void secondPushWhileLinkedAndTheEnd()
    {
        CoordinatorRig rig;
        rig.coordinator.wake(QStringLiteral("u1"));
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        // The linked call keeps its screen, and the newcomer u2 is told at once that its call has
        // ended.
        rig.coordinator.wake(QStringLiteral("u2"));
        rig.coordinator.wake(QStringLiteral("u1")); // the known screen: ignored
        rig.coordinator.sipIncoming(QStringLiteral("c2")); // while linked: ignored
        QCOMPARE(rig.coordinator.nativeUuid().value_or(QString()), QStringLiteral("u1"));
        QCOMPARE(rig.coordinator.sipCallId().value_or(QString()), QStringLiteral("c1"));

        // Ending on the screen only asks the owner to end c1. The link stays until sipEnded
        // reports that very call, which is why c9 changes nothing.
        rig.coordinator.screenEnded(QStringLiteral("u1"));
        QCOMPARE(rig.endedFromScreen, QStringList{QStringLiteral("c1")});
        rig.coordinator.sipEnded(QStringLiteral("c9")); // not our call
        QVERIFY(rig.coordinator.linked());
        rig.coordinator.sipEnded(QStringLiteral("c1"));
        QVERIFY(!rig.coordinator.linked());
        QVERIFY(!rig.coordinator.nativeUuid());
        QVERIFY(!rig.coordinator.sipCallId());
        rig.settle();
        // Here u1 is told of the end although the user ended it there, because the screen was
        // already linked. A screen declined before the invite is not told.
        const QStringList expected{QStringLiteral("callLinked:u1"), QStringLiteral("reportCallEnded:u2"),
                                   QStringLiteral("reportCallEnded:u1")};
        QCOMPARE(rig.native.tells(), expected);
    }

    void newScreenReplacesAnOldOneAndExpiryForgets()
    {
        CoordinatorRig rig;
        rig.coordinator.wake(QStringLiteral("u1"));
        // No call is linked yet, so the newer push wins: u2 becomes the current screen and u1 is
        // told that it has ended.
        rig.coordinator.wake(QStringLiteral("u2"));
        QCOMPARE(rig.coordinator.nativeUuid().value_or(QString()), QStringLiteral("u2"));
        rig.coordinator.screenEnded(QStringLiteral("u2"));
        rig.coordinator.wake(QStringLiteral("u3")); // the declined u2 is not ended again
        // An expiry for a screen that has already been replaced must not touch u3; only the
        // current uuid is forgotten.
        rig.coordinator.screenExpired(QStringLiteral("u2"));
        QCOMPARE(rig.coordinator.nativeUuid().value_or(QString()), QStringLiteral("u3"));
        rig.coordinator.screenExpired(QStringLiteral("u3"));
        QVERIFY(!rig.coordinator.nativeUuid());
        // The clock has not moved since u2 was declined, yet the invite is not linked to it: the
        // push for u3 and its expiry have replaced that decline.
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        QVERIFY(!rig.coordinator.linked());
        rig.settle();
        QCOMPARE(rig.native.tells(), QStringList{QStringLiteral("reportCallEnded:u1")});
    }

    void resetEndsTheScreenAndForgetsEverything()
    {
        CoordinatorRig rig;
        rig.coordinator.wake(QStringLiteral("u1"));
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        // The call is answered before the reset, so the checks below also show that the answered
        // flag is cleared and not just the link.
        rig.coordinator.screenAnswered(QStringLiteral("u1"));
        rig.coordinator.reset();
        QVERIFY(!rig.coordinator.linked());
        QVERIFY(!rig.coordinator.nativeUuid());
        QVERIFY(!rig.coordinator.sipCallId());
        QVERIFY(!rig.coordinator.answeredInApp());
        QVERIFY(!rig.coordinator.screenEndedAt());
        rig.coordinator.reset(); // nothing known: nothing told
        rig.settle();
        const QStringList expected{QStringLiteral("callLinked:u1"), QStringLiteral("reportCallEnded:u1")};
        QCOMPARE(rig.native.tells(), expected);
    }

    void withoutNativeSideTheCoordinatorOnlyKeepsState()
    {
        CoordinatorRig rig(false);
        // Installed only after start-up, this handler is here to record: any tell that slipped
        // through would show up in native.calls.
        rig.native.install();
        rig.coordinator.wake(QStringLiteral("u1"));
        rig.coordinator.sipIncoming(QStringLiteral("c1"));
        // Linking and its callback work without a native side; only the tells are missing.
        QVERIFY(rig.coordinator.linked());
        QCOMPARE(rig.linkedCount, 1);
        rig.coordinator.reset();
        rig.settle();
        QVERIFY(rig.native.calls.isEmpty());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file
// and not in a header.
QUORVEX_TEST_MAIN(TestVoipPush)
#include "tst_voip_push.moc"
