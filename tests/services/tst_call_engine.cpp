/*
 * Drives a real SipEngine from both sides, with a scripted SIP user agent in place of the network.
 * Outgoing actions go from the engine into ScriptedUa::call(), which records the address and
 * options and answers as the test has set it. Incoming actions go the other way: a test builds a
 * ScriptedCall and reports its state changes through the listener the engine registered. What the
 * engine then tells its owner is written by the callbacks into one log of short strings, so tests
 * can compare both content and order. Engine, agent and log are set up afresh before each test
 * function or data row.
 */
#include "support/fake_call_media.h"
#include "support/fake_sip_user_agent.h"
#include "models/softphone_call.h"
#include "models/softphone_models.h"
#include "media/video_renderer.h"
#include "services/sip_engine.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvex;

namespace {

using ScriptedCall = quorvex::testing::FakeSipCall;

// Does nothing on its own: it sends no events and changes no state later. A test sets the flags
// directly and plays the agent's part by calling the listener.
class ScriptedUa : public sip::SipUaService {
public:
    void setListener(sip::SipUaListener* l) override { listener = l; }
    std::optional<QString> start(const sip::SipUaConfig&) override
    {
        // Starting does not connect. Tests that need a working transport set `connected`
        // themselves, which also lets them produce an agent that is running but offline.
        running = true;
        return std::nullopt;
    }
    void stop() override { running = connected = false; }
    bool isConnected() const override { return connected; }
    // Registration follows the connection flag, so a state that is connected but not registered
    // cannot be set up with this class.
    bool isRegistered() const override { return connected; }
    bool isRunning() const override { return running; }
    // The target is recorded before the outcome is decided, so refused attempts count in `targets`
    // too. `error` takes precedence over `sent`: with an error text set, the attempt fails
    // whatever `sent` says.
    sip::SipCallAttempt call(const QString& target, const sip::SipCallOptions& options) override
    {
        targets << target;
        lastOptions = options;
        if (error)
            return {false, error, nullptr};
        // The last field is null even on success, so the engine gets no call object from here. It
        // learns of the call when the test reports CallInitiation through the listener.
        return {sent, std::nullopt, nullptr};
    }

    // Filled in by setListener() and not owned. Tests call through it without a null check, which
    // relies on the engine having registered itself by the time init() returns.
    sip::SipUaListener* listener = nullptr;
    QStringList targets;
    sip::SipCallOptions lastOptions;
    std::optional<QString> error;
    bool sent = true;
    bool running = false;
    bool connected = false;
};

// Leaving out the cause gives an event with an empty one, which is how tests reach the engine's
// own default causes.
sip::SipCallEvent callEvent(sip::SipCallState state, const QString& cause = {})
{
    sip::SipCallEvent e;
    e.state = state;
    e.cause = cause;
    return e;
}

} // namespace

class TestCallEngine : public QObject {
    Q_OBJECT

    ScriptedUa* ua = nullptr;
    // Owns the agent that `ua` points to. The raw pointer is kept so that tests can script the
    // agent, and it is valid for as long as the engine lives.
    std::unique_ptr<SipEngine> engine;
    // Shared by the callbacks, so the order of entries is the order in which the engine reported
    // things, across different callbacks.
    QStringList log;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so settings, calls and
    // errors cannot leak from one row into the next.
    void init()
    {
        log.clear();
        ua = new ScriptedUa;
        SipEngineCallbacks cb;
        cb.onIncomingCall = [this](const QString& id, const QString& name, const QString& number) {
            log << QStringLiteral("incoming:%1|%2|%3").arg(id, name, number);
        };
        cb.onCallWaiting = [this](const QString& id, const QString& name, const QString& number) {
            log << QStringLiteral("waiting:%1|%2|%3").arg(id, name, number);
        };
        cb.onConsultStateChanged = [this](std::optional<QString> t, std::optional<QString> s, bool c) {
            // Absent values are written as "-" and the flag as 0 or 1, so the report that a
            // consultation is over reads "consult:-|-|0". The first arg() fills %1 and %2
            // together, which leaves %3 for the second.
            log << QStringLiteral("consult:%1|%2|%3").arg(t.value_or(QStringLiteral("-")), s.value_or(QStringLiteral("-"))).arg(c);
        };
        cb.onCallEnded = [this](const QString& id, const QString& cause, bool failed) {
            log << QStringLiteral("ended:%1|%2|%3").arg(id, cause).arg(failed);
        };
        cb.onSecondaryCallEnded = [this](const QString& id, const QString& role, const QString& cause) {
            log << QStringLiteral("secondary:%1|%2|%3").arg(id, role, cause);
        };
        cb.onHeldCallResumed = [this](const QString& id) { log << QStringLiteral("resumed:") + id; };
        // Ownership of the agent passes to the engine here. The test must not delete `ua`
        // afterwards.
        engine = std::make_unique<SipEngine>(cb, std::unique_ptr<sip::SipUaService>(ua));
    }
    void cleanup()
    {
        // Destroys the agent along with the engine, so the raw pointer is cleared right after it.
        engine.reset();
        ua = nullptr;
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        // Spaces, brackets and dashes are dropped and the leading plus is kept, so " +1 (555)
        // 010-2000 " becomes +15550102000 before the scheme and domain are added.
        QTest::newRow("punctuation") << QStringLiteral(" +1 (555) 010-2000 ") << QStringLiteral("sip:+15550102000@pbx.example.test");
        QTest::newRow("extension") << QStringLiteral("1002") << QStringLiteral("sip:1002@pbx.example.test");
        // Text that contains an @ is passed on as typed, without a "sip:" prefix and without the
        // configured domain.
        QTest::newRow("with @") << QStringLiteral("alice@other.test") << QStringLiteral("alice@other.test");
        QTest::newRow("sip uri") << QStringLiteral("sip:bob@other.test") << QStringLiteral("sip:bob@other.test");
    }
    void destinations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        SipRegistrationConfig c;
        c.domain = QStringLiteral("pbx.example.test");
        c.extension = QStringLiteral("1001");
        c.wssUrl = QStringLiteral("wss://pbx.example.test/ws");
        QCoro::waitFor(engine->connectAndRegister(c));
        // Set after connectAndRegister(), because the agent's start() marks it as running and
        // leaves the connection flag alone.
        ua->connected = true;
        QVERIFY(QCoro::waitFor(engine->makeCall(typed, false)));
        QCOMPARE(ua->targets, QStringList{address});
        QVERIFY(!engine->lastCallError());
    }

    // With no registration config given yet, the engine completes a bare extension with
    // defaultSipDomain().
    void defaultDomainBeforeAnyConnect()
    {
        ua->connected = true;
        QVERIFY(QCoro::waitFor(engine->makeCall(QStringLiteral("1002"), false)));
        QCOMPARE(ua->targets.value(0), QStringLiteral("sip:1002@") + defaultSipDomain());
    }

    // The last column is the number of attempts that reach the agent. It separates input the
    // engine rejects itself (0) from placements the agent turned down (1).
    void placementErrors_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("invites");
        // Only spaces and dashes: nothing is left after cleaning, so the engine stops before
        // asking the agent, even though the agent is connected and willing.
        QTest::newRow("nothing to call") << QStringLiteral(" - - ") << true << true << QString()
                                         << QStringLiteral("Enter a valid destination number or extension.") << 0;
        // The engine still asks the agent once. With the agent offline, the failure is reported as
        // a transport problem and not as a failed INVITE, although `sent` is false in both rows.
        QTest::newRow("no transport") << QStringLiteral("1002") << false << false << QString()
                                      << QStringLiteral("SIP transport is disconnected. Tap Reconnect and retry.") << 1;
        // The message names the cleaned number: "10 02" was typed and 1002 is reported.
        QTest::newRow("not sent") << QStringLiteral("10 02") << true << false << QString()
                                  << QStringLiteral("Could not initiate SIP INVITE to 1002.") << 1;
        QTest::newRow("agent error") << QStringLiteral("1002") << true << false << QStringLiteral("boom")
                                     << QStringLiteral("Call setup error: boom") << 1;
    }
    void placementErrors()
    {
        QFETCH(QString, typed);
        QFETCH(bool, connected);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        QFETCH(QString, expected);
        QFETCH(int, invites);
        ua->running = true;
        ua->connected = connected;
        ua->sent = sent;
        // An empty column stands for no error. Assigning it regardless would make the optional
        // non-empty and send the row down the agent error path.
        if (!error.isEmpty())
            ua->error = error;
        QVERIFY(!QCoro::waitFor(engine->makeCall(typed, false)));
        QCOMPARE(engine->lastCallError(), std::optional<QString>(expected));
        QCOMPARE(ua->targets.size(), invites);
    }

    void mediaConstraintsFollowSettings()
    {
        ua->connected = true;
        SoftphoneSettings s;
        // One audio option is switched off and the others keep their defaults. The checks below
        // can then tell a setting that is passed on from one that is fixed.
        s.noiseSuppression = false;
        s.preferredCodec = QStringLiteral("PCMU");
        QCoro::waitFor(engine->updateSoftphoneSettings(s));
        QVERIFY(QCoro::waitFor(engine->makeCall(QStringLiteral("1002"), true)));
        const QVariantMap c = ua->lastOptions.mediaConstraints;
        const QVariantMap audio = c.value(QStringLiteral("audio")).toMap();
        QCOMPARE(audio.value(QStringLiteral("echoCancellation")), QVariant(true));
        QCOMPARE(audio.value(QStringLiteral("noiseSuppression")), QVariant(false));
        QCOMPARE(audio.value(QStringLiteral("autoGainControl")), QVariant(true));
        const QVariantMap video = c.value(QStringLiteral("video")).toMap();
        QCOMPARE(video.value(QStringLiteral("facingMode")), QVariant(QStringLiteral("user")));
        const QVariantMap mandatory = video.value(QStringLiteral("mandatory")).toMap();
        // The minimum sizes and the frame rate are expected as strings, not numbers, so a change
        // of type in the constraints map shows up here.
        QCOMPARE(mandatory.value(QStringLiteral("minWidth")), QVariant(QStringLiteral("640")));
        QCOMPARE(mandatory.value(QStringLiteral("minHeight")), QVariant(QStringLiteral("480")));
        QCOMPARE(mandatory.value(QStringLiteral("minFrameRate")), QVariant(QStringLiteral("24")));
        QVERIFY(ua->lastOptions.video);
        // The setting was given as "PCMU"; the engine hands the agent the lower-case form.
        QCOMPARE(ua->lastOptions.preferredCodec, QStringLiteral("pcmu"));
        // For an audio call the "video" entry is the plain value false, where a video call has a
        // map.
        QCOMPARE(engine->mediaConstraints(false).value(QStringLiteral("video")), QVariant(false));
    }

    // Made at the first video use, then kept for the engine's life.
    void videoRenderersMadeAtFirstVideoUse()
    {
        ua->connected = true;
        QVERIFY(QCoro::waitFor(engine->makeCall(QStringLiteral("1002"), false)));
        // An audio call must leave both renderers null, which shows that they are not created
        // along with the engine.
        QVERIFY(!engine->localRenderer() && !engine->remoteRenderer());
        engine->hangup();
        QVERIFY(QCoro::waitFor(engine->makeCall(QStringLiteral("1003"), true)));
        media::VideoRenderer* local = engine->localRenderer();
        media::VideoRenderer* remote = engine->remoteRenderer();
        QVERIFY(local && remote && local->isInitialized() && remote->isInitialized());
        QVERIFY(QCoro::waitFor(engine->makeCall(QStringLiteral("1004"), true)));
        // Compares addresses, not just non-null pointers: whoever holds the pointer from the first
        // video call can go on using it during the next one.
        QCOMPARE(engine->localRenderer(), local);
        QCOMPARE(engine->remoteRenderer(), remote);
    }

    // The expected text is "name|number" as the incoming callback receives it. Both parts are
    // trimmed, and a missing name is filled with the number, so 1002 without a name gives
    // "1002|1002".
    void remoteParty_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << QStringLiteral(" 1002 ") << QStringLiteral(" Bob ") << QStringLiteral("Bob|1002");
        QTest::newRow("no name") << QStringLiteral("1002") << QString() << QStringLiteral("1002|1002");
        // An identity of "anonymous" or "null", here in different letter cases, counts as no
        // number. The display name then fills both parts, and with no display name either, both
        // become "Unknown".
        QTest::newRow("anonymous named") << QStringLiteral("Anonymous") << QStringLiteral("Withheld") << QStringLiteral("Withheld|Withheld");
        QTest::newRow("anonymous") << QStringLiteral("anonymous") << QString() << QStringLiteral("Unknown|Unknown");
        QTest::newRow("null") << QStringLiteral("NULL") << QString() << QStringLiteral("Unknown|Unknown");
    }
    void remoteParty()
    {
        QFETCH(QString, identity);
        QFETCH(QString, display);
        QFETCH(QString, expected);
        ScriptedCall call(QStringLiteral("c1"), sip::SipCallDirection::Incoming, identity, display);
        // For an incoming call this event alone makes the engine announce it; no other call
        // exists, so it is reported as incoming and not as waiting.
        ua->listener->callStateChanged(&call, callEvent(sip::SipCallState::CallInitiation));
        QCOMPARE(log, QStringList{QStringLiteral("incoming:c1|") + expected});
    }

    void transferTargetIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("refers");
        QTest::newRow("surrounding spaces") << QStringLiteral("  1003 ") << QStringList{QStringLiteral("sip:1003@") + defaultSipDomain()};
        // Spaces inside the number are removed as well as those around it: "10 03" is referred to
        // 1003 at the default domain.
        QTest::newRow("inner spaces") << QStringLiteral("10 03") << QStringList{QStringLiteral("sip:1003@") + defaultSipDomain()};
        // A blank target must send no REFER at all, so the expected list is empty.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList{};
    }
    void transferTargetIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, refers);
        ScriptedCall call(QStringLiteral("c1"), sip::SipCallDirection::Outgoing, QStringLiteral("1002"));
        ua->listener->callStateChanged(&call, callEvent(sip::SipCallState::CallInitiation));
        engine->transfer(typed);
        QCOMPARE(call.refers, refers);
    }

    // Follows a consultation from start to failure: the primary call is held, the second call is
    // placed, its failure is reported, and the held caller is brought back without any action by
    // the user.
    void consultThatFailsResumesPrimary()
    {
        ua->connected = true;
        ScriptedCall primary(QStringLiteral("p"), sip::SipCallDirection::Incoming, QStringLiteral("1002"));
        ua->listener->callStateChanged(&primary, callEvent(sip::SipCallState::CallInitiation));
        ua->listener->callStateChanged(&primary, callEvent(sip::SipCallState::Confirmed));
        // The caller is put on hold before the outcome of the new call is known, which is why each
        // failure path below has to undo the hold.
        QVERIFY(engine->startConsultCall(QStringLiteral("1003")));
        QVERIFY(primary.held);
        ScriptedCall consult(QStringLiteral("k"), sip::SipCallDirection::Outgoing, QStringLiteral("1003"));
        ua->listener->callStateChanged(&consult, callEvent(sip::SipCallState::CallInitiation));
        // The consultation is pending from the request until the agent reports the outgoing call.
        // That first event ties the call object to the request and ends the pending state.
        QVERIFY(!engine->consultPending());
        ua->listener->callStateChanged(&consult, callEvent(sip::SipCallState::Failed, QStringLiteral("Busy Here")));
        QVERIFY(!primary.held);
        // mid(1) skips the "incoming:" entry of the primary call. The rest is the whole sequence:
        // holding, connecting, then cleared.
        QCOMPARE(log.mid(1), (QStringList{QStringLiteral("consult:1003|HOLDING CALLER|0"), QStringLiteral("consult:1003|CONNECTING|0"),
                                          QStringLiteral("consult:-|-|0")}));
        QCOMPARE(engine->activeCall(), &primary);
        // Placement refused by the agent: the same report and the caller back.
        ua->sent = false;
        log.clear();
        QVERIFY(!engine->startConsultCall(QStringLiteral("1003")));
        QCOMPARE(log, (QStringList{QStringLiteral("consult:1003|HOLDING CALLER|0"), QStringLiteral("consult:-|-|0")}));
        QVERIFY(!primary.held);
        QVERIFY(!engine->startConsultCall(QStringLiteral(" -- ")));
    }

    // The first incoming call is the primary one and the second becomes the waiting one. There is
    // a single waiting place, so a third is turned away with 486 Busy Here and the second stays.
    void waitingCallRules()
    {
        ScriptedCall primary(QStringLiteral("p"), sip::SipCallDirection::Incoming, QStringLiteral("1002"));
        ua->listener->callStateChanged(&primary, callEvent(sip::SipCallState::CallInitiation));
        ScriptedCall second(QStringLiteral("w"), sip::SipCallDirection::Incoming, QStringLiteral("1003"));
        ua->listener->callStateChanged(&second, callEvent(sip::SipCallState::CallInitiation));
        ScriptedCall third(QStringLiteral("x"), sip::SipCallDirection::Incoming, QStringLiteral("1004"));
        ua->listener->callStateChanged(&third, callEvent(sip::SipCallState::CallInitiation));
        QCOMPARE(third.hangups, QStringList{QStringLiteral("486 Busy Here")});
        QCOMPARE(engine->waitingCall(), &second);
        // Rejecting only sends the hangup. The engine keeps the pointer until the call's end event
        // arrives, and the waiting place is not free before that.
        engine->rejectWaiting();
        QCOMPARE(second.hangups, QStringList{QStringLiteral("486 Busy Here")});
        QCOMPARE(engine->waitingCall(), &second);  // forgotten at its end event
        ua->listener->callStateChanged(&second, callEvent(sip::SipCallState::Failed));
        QVERIFY(!engine->waitingCall());
        // The event carried no cause, and for a rejected waiting call the engine reports
        // NORMAL_CLEARING even though the state was Failed. Compare CALL_FAILED for the active
        // call further down.
        QCOMPARE(log.last(), QStringLiteral("secondary:w|waiting|NORMAL_CLEARING"));

        // Answering a waiting call holds the primary one and answers with the engine's options.
        ScriptedCall fourth(QStringLiteral("y"), sip::SipCallDirection::Incoming, QStringLiteral("1005"));
        ua->listener->callStateChanged(&fourth, callEvent(sip::SipCallState::CallInitiation));
        // Swaps the roles in one step: the primary call is held and becomes heldCall(), and the
        // waiting call becomes the active one.
        QVERIFY(engine->answerWaiting(false));
        QVERIFY(primary.held);
        QCOMPARE(engine->heldCall(), &primary);
        QCOMPARE(engine->activeCall(), &fourth);
        QVERIFY(fourth.answered);
        QCOMPARE(fourth.answered->mediaConstraints.value(QStringLiteral("video")), QVariant(false));
        // The waiting place is empty after the answer, so a second attempt is refused.
        QVERIFY(!engine->answerWaiting(false));
        log.clear();
        ua->listener->callStateChanged(&fourth, callEvent(sip::SipCallState::Failed));
        // The order matters to the receiver: the end of call y is reported first, then the return
        // of p. An empty cause on a failed active call becomes CALL_FAILED, with the failed flag
        // set.
        QCOMPARE(log, (QStringList{QStringLiteral("ended:y|CALL_FAILED|1"), QStringLiteral("resumed:p")}));
        QVERIFY(!primary.held);
        QCOMPARE(engine->activeCall(), &primary);
        // Quality monitoring has to move to the resumed call along with the active role; otherwise
        // it would go on naming a call that has ended.
        QCOMPARE(engine->qualityMonitorCallId(), std::optional<QString>(QStringLiteral("p")));
    }

    void audioOutputsAndSpeaker()
    {
        auto media = std::make_shared<testing::FakeCallMediaFactory>();
        // The second device has no label, so the engine builds one from its id: "Audio Device
        // (hw:2)".
        media->outputs = {{QStringLiteral("hw:1"), QStringLiteral("Desk Speakers")}, {QStringLiteral("hw:2"), QString()}};
        engine->setMediaFactory(media);
        const QList<AudioOutputDevice> expected = {{QStringLiteral("hw:1"), QStringLiteral("Desk Speakers")},
                                                   {QStringLiteral("hw:2"), QStringLiteral("Audio Device (hw:2)")}};
        QCOMPARE(engine->listAudioOutputDevices(), expected);
        // With no call present, switching the speaker must still complete and must not create a
        // call, and switching the camera is refused with false.
        QCoro::waitFor(engine->setSpeaker(true));
        QVERIFY(!engine->hasPrimaryCall());
        QVERIFY(!engine->switchCamera());
    }

    // copyWith() takes a set of changes and returns a new record. Fields not named in the braces
    // keep their value, so an omitted transferredTo means "unchanged", not "cleared".
    void activeCallRecordCopies()
    {
        ActiveSoftphoneCall c;
        c.callUuid = QStringLiteral("id");
        c.label = QStringLiteral("Bob");
        c.number = QStringLiteral("1002");
        const auto muted = c.copyWith({.isMuted = true});
        QVERIFY(muted.isMuted);
        QCOMPARE(muted.callUuid, c.callUuid);
        const auto moved = muted.copyWith({.transferredTo = QStringLiteral("1003")});
        QCOMPARE(moved.transferredTo, std::optional<QString>(QStringLiteral("1003")));
        // Changes an unrelated field on a record that already has a transfer target and a mute
        // flag, to show that both survive a chain of copies.
        const auto again = moved.copyWith({.isOnHold = true});
        QCOMPARE(again.transferredTo, std::optional<QString>(QStringLiteral("1003")));
        QVERIFY(again.isMuted && again.isOnHold);
    }
};

QUORVEX_TEST_MAIN(TestCallEngine)
#include "tst_call_engine.moc"
