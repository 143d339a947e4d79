// In-call operations: one real call through Kamailio carries mute (the far end hears
// silence), hold and resume (the media directions) and the keypad tones in both DTMF
// modes; a blind transfer reaches a third engine through a far end that follows it; a
// consult call beside the held caller, completed through the switch. The switch-side
// operations' request bodies and local changes on a table of answers; every operation
// without a call; the consult limit; the audio output.

#include "controller/controller_kamailio.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call.h"
#include "sip/sip_transaction.h"
#include "support/media_listening.h"
#include "support/sip_test_peer.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// Switch-side operations share this one path and differ only in the body's action field, so the
// tests read the recorded bodies to tell which one was sent, and count the requests to prove that
// none was.
const QString kControl = QStringLiteral("/api/mobile/calls/control");

// Builds a call that is put straight into the call state with no engine call behind it, so request
// bodies, refusals and local changes can be tested without a SIP server. The uuid is fixed: a test
// that needs two different calls must overwrite it, as answerAfterTheCallEndedChangesNothing does.
ActiveSoftphoneCall localCall()
{
    ActiveSoftphoneCall c;
    c.callUuid = QStringLiteral("sip_1700000000000");
    c.label = QStringLiteral("Front desk");
    c.number = QStringLiteral("1001");
    c.isIncoming = false;
    return c;
}


} // namespace

// Two kinds of test live here. Those listed in throughKamailio place real calls between the
// controller and other phones; the rest set a call into the call state by hand and let the
// fixture's service answer the POSTs. The same init and cleanup serve both kinds.
class TestControllerCallOps : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    ControllerKamailio pbx;
    // Filled by init and dropped by cleanup. Only oneCallCarriesTheDeviceOperations reads its
    // probe, and that is the one test for which init asks for real media.
    std::shared_ptr<media::TestMediaFactory> controllerSounds; // with real media only

    // Matches the running test by its exact slot name, so renaming one of these tests means
    // changing the string too; otherwise init would not start the server and the sign-in would
    // have nothing to register with. The name carries no data row tag, so both DTMF rows match one
    // entry.
    static bool throughKamailio(const QByteArray& test)
    {
        return test == "oneCallCarriesTheDeviceOperations" || test == "blindTransferReachesAThirdEngine"
            || test == "consultBesideTheHeldCallAndCompletion" || test == "refusedBlindTransferIsShown";
    }

    // By default a phone gets fake media and only its signalling is real, which is enough for
    // transfers and consults. A test that must hear something passes its own factory. The default
    // argument is evaluated at each call, so phones do not share one fake factory.
    TestPhone* phone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>())
    {
        return pbx.phone(ext, std::move(media));
    }
    bool signInRegistered() { return pbx.signInRegistered(f); }

    CallState* call() const { return f.controller->call(); }

    // The returned id is the one the far phone reports in its "ended:" event. Callers check that
    // it is not empty before going on, since the later waits are built from it.
    QString placeAnswered(TestPhone* to) { return ControllerKamailio::placeAnswered(f, to); }

private Q_SLOTS:
    void init()
    {
        const QByteArray test = QTest::currentTestFunction();
        if (throughKamailio(test)) {
            QUORVEX_START_SIP_SERVER(pbx.start(true));
            const bool realMedia = test == "oneCallCarriesTheDeviceOperations";
            // Real media needs more from the machine than signalling does, so missing requirements
            // fail the test here, with their text, rather than later as a tone that never arrives.
            if (realMedia)
                QVERIFY2(media::MediaRuntime::checkRequirements().isEmpty(), qPrintable(media::MediaRuntime::checkRequirements()));
            // The media choice is stored in the fixture before f.setUp runs. Tests outside
            // Kamailio do not touch it at all, so they rely on cleanup having emptied it after the
            // previous test.
            controllerSounds = useControllerCallMedia(f.realSipMedia, realMedia);
        }
        f.setUp(this);
        useSipServerTimings();
        // Set last, so nothing earlier in init overrides them. With 60 ms tones and 40 ms gaps the
        // three digits \"12#\" take about 300 ms, far inside the waits of 5 and 8 seconds.
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
    }
    void cleanup()
    {
        // The controller goes down first, then the server side with its phones, and the media
        // last, so the media outlives the calls that use it. Both media resets matter because init
        // sets these members only for the Kamailio tests; a value left behind would carry over
        // into the next test.
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
        controllerSounds.reset();
    }

    // The whole call is run once for each mode, though the mode shows only in the keypad part at
    // the end. The strings go unchanged to useDtmfMode.
    void oneCallCarriesTheDeviceOperations_data()
    {
        QTest::addColumn<QString>("dtmfMode");
        QTest::newRow("rfc 4733 events") << "rfc2833";
        QTest::newRow("info requests") << "info";
    }
    void oneCallCarriesTheDeviceOperations()
    {
        QFETCH(QString, dtmfMode);
        QVERIFY(signInRegistered());
        // The mode is set before the call is placed, so the call is set up with it from the start.
        QVERIFY(ControllerKamailio::useDtmfMode(f, dtmfMode));
        // The far end has its own factory, separate from controllerSounds, so what each side hears
        // can be probed on its own.
        auto farSounds = std::make_shared<media::TestMediaFactory>(440, 1000);
        TestPhone* far = phone(QStringLiteral("1001"), std::make_shared<WebRtcCallMediaFactory>(farSounds, QStringList{QStringLiteral("127.0.0.1")}));
        const QString id = placeAnswered(far);
        QVERIFY(!id.isEmpty());
        media::AudioProbe& ours = *controllerSounds->probe();
        media::AudioProbe& theirs = *farSounds->probe();
        // Proves that sound flows before anything is muted. Without this baseline the silence
        // checked below could just as well come from a call that never carried audio.
        QVERIFY(gets(theirs, ours, Heard::Tone));

        // Mute: the far end's sink goes silent while ours still hears it.
        f.controller->toggleMute();
        QVERIFY(call()->activeCall()->isMuted);
        QVERIFY(speakFor(ours, 30)); // what was on the way drains
        // Counted only after the drain above, or the tail of the earlier tone would be taken for a
        // leak through the mute. Silence alone could also mean a dead call, which is why the other
        // direction is checked next and the tone must return after unmuting.
        QCOMPARE(tonesHeard(theirs, ours, 60), 0);
        QVERIFY(gets(ours, theirs, Heard::Tone));
        f.controller->toggleMute();
        QVERIFY(!call()->activeCall()->isMuted);
        QVERIFY(gets(theirs, ours, Heard::Tone));

        // Hold and resume: the directions reach the far end.
        SipEngine* engine = f.controller->sipEngine();
        // Our own flag changes at once and is checked without waiting; the far end and the media
        // directions follow only after the exchange over SIP, so those are polled.
        f.controller->toggleHold();
        QVERIFY(call()->activeCall()->isOnHold);
        QTRY_VERIFY_WITH_TIMEOUT(far->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(engine)->direction(), MediaDirection::SendOnly, 5000);
        // SendOnly on our side and RecvOnly on theirs are the same direction seen from both ends.
        // No polling is needed here, because the far end has already reported the hold and our
        // side has settled on the result.
        QCOMPARE(sessionOf(far->engine.get())->direction(), MediaDirection::RecvOnly);
        f.controller->toggleHold();
        QVERIFY(!call()->activeCall()->isOnHold);
        QTRY_VERIFY_WITH_TIMEOUT(!far->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(engine)->direction(), MediaDirection::SendRecv, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(far->engine.get())->direction(), MediaDirection::SendRecv, 5000);

        // The far end holds us: the call is held by the other party, not by us, so our own
        // Hold stays as it was.
        far->engine->setHold(true);
        QTRY_VERIFY_WITH_TIMEOUT(call()->activeCall()->isHeldByRemote, 5000);
        QVERIFY(!call()->activeCall()->isOnHold);
        far->engine->setHold(false);
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall()->isHeldByRemote, 5000);
        QVERIFY(!call()->activeCall()->isOnHold);
        // Waits until the media runs both ways again, so the keypad tones below are not sent into
        // a hold that is still being undone.
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(engine)->direction(), MediaDirection::SendRecv, 5000);

        // Keypad tones, in the mode the softphone was set to.
        QString heard;
        // Both ways a digit can arrive are watched in both modes, so each branch below can also
        // prove that the other way stayed unused and no digit was sent twice.
        QObject::connect(sessionOf(far->engine.get()), &media::MediaSession::dtmfReceived, this, [&](QChar c) { heard += c; });
        QStringList infos;
        // The INFO signal belongs to the concrete SIP call, not to what activeCall returns. The
        // cast gives null for any other type, hence the check before connecting.
        auto* farCall = qobject_cast<sip::SipCall*>(far->engine->activeCall());
        QVERIFY(farCall);
        QObject::connect(farCall, &sip::SipCall::infoReceived, this, [&](const QByteArray& type, const QByteArray& body) {
            // Keeps only the part of the body before the first carriage return, so digit 1 is
            // recorded as \"application/dtmf-relay Signal=1\" and whatever follows in the body
            // does not affect the comparison.
            infos << QString::fromUtf8(type + ' ' + body.left(body.indexOf('\r')));
        });
        f.controller->sendDtmf(QStringLiteral("1"));
        f.controller->sendDtmf(QStringLiteral("2#"));
        // This is the local record of pressed keys: \"1\" and then \"2#\" are appended to give
        // \"12#\". It is complete as soon as sendDtmf returns, whichever mode carries the tones
        // and before the far end has reported them.
        QCOMPARE(call()->activeCall()->dtmfSent, QStringLiteral("12#"));
        if (dtmfMode == QLatin1String("info")) {
            // Two sendDtmf calls give three requests, since \"2#\" is split into one request for
            // each digit. Waiting for the count first lets the next line compare the full list,
            // order included.
            QTRY_COMPARE_WITH_TIMEOUT(infos.size(), 3, 5000);
            QCOMPARE(infos, (QStringList{QStringLiteral("application/dtmf-relay Signal=1"), QStringLiteral("application/dtmf-relay Signal=2"),
                                         QStringLiteral("application/dtmf-relay Signal=#")}));
            QVERIFY(heard.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(heard, QStringLiteral("12#"), 8000);
            QVERIFY(infos.isEmpty());
        }

        f.controller->hangupCall();
        // The far end learns of the hangup through the server, so its event is polled for. On our
        // side the call is gone by the time it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(far->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
        QVERIFY(!call()->activeCall());
    }

    // The far end follows our REFER as the service's switch does: it calls the target, a
    // third engine, which rings; our call ends once the far end reports the target took it.
    void blindTransferReachesAThirdEngine()
    {
        QVERIFY(signInRegistered());
        TestPhone* third = phone(QStringLiteral("1003"));
        // A scripted peer stands in for a TestPhone because a phone with our own engine refuses a
        // REFER, as refusedBlindTransferIsShown relies on.
        SipTestPeer far(pbx.server->wsUrl(), QStringLiteral("1001"), QStringLiteral("secret-1001"), ControllerKamailio::domain);
        std::optional<sip::SipDialog> dialog;
        // Installed before the peer starts, so the handler is in place when the first request
        // comes in.
        followReferLikeTheSwitch(far, dialog);
        far.start();
        QTRY_VERIFY_WITH_TIMEOUT(far.isRegistered(), 5000);
        f.controller->startOutboundCall(QStringLiteral("1001"));
        QTRY_VERIFY_WITH_TIMEOUT(call()->callConnected(), 8000);
        const QString id = call()->activeCall()->callUuid;

        f.controller->transferActiveCall(QStringLiteral("1003"));
        // The target is shown as soon as the transfer is asked for, before the third engine has
        // rung or the far end has answered the REFER.
        QCOMPARE(call()->activeCall()->transferredTo, std::optional<QString>(QStringLiteral("1003")));
        QTRY_VERIFY_WITH_TIMEOUT(third->sawPrefix(QStringLiteral("incoming:")), 5000);
        // Index 1 is the second request the peer recorded, here the REFER. The bare extension 1003
        // has been expanded to a full SIP address in the service's domain.
        QCOMPARE(far.requests.value(1).header("refer-to"), std::optional<QByteArray>("<sip:1003@quorvex.test>"));
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        // A call that ends by transfer still leaves a record, at the head of the local list and
        // under the uuid it was shown with.
        QCOMPARE(f.controller->localCdrs().first().id, id);
    }

    // Another of our phones (through the proxy, as two instances on the sample PBX) refuses
    // the REFER: the call goes on, shows no transfer any more, and the transfer panel says
    // why; a new attempt clears the notice.
    void refusedBlindTransferIsShown()
    {
        QVERIFY(signInRegistered());
        TestPhone* far = phone(QStringLiteral("1001"));
        const QString id = placeAnswered(far);
        QVERIFY(!id.isEmpty());

        f.controller->transferActiveCall(QStringLiteral("1003"));
        // The target must be checked right here: the refusal is handled only once the event loop
        // runs again, in the wait on the next line, and takes it away.
        QCOMPARE(call()->activeCall()->transferredTo, std::optional<QString>(QStringLiteral("1003")));
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall()->transferredTo, 5000);
        QCOMPARE(call()->consultLimitNotice(), std::optional<QString>(QStringLiteral("Transfer refused by the other party")));
        QVERIFY(call()->callConnected());
        QVERIFY(far->engine->activeCall() && far->engine->activeCall()->isEstablished());

        f.controller->transferActiveCall(QStringLiteral("1003"));
        // No event loop runs between the new attempt and this check, so the empty notice comes
        // from the attempt itself and a second refusal cannot have put it back yet.
        QCOMPARE(call()->consultLimitNotice(), std::nullopt);
        f.controller->hangupCall();
        QTRY_VERIFY_WITH_TIMEOUT(far->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
    }

    // The caller waits on hold while we talk to the consult target; the switch then hands
    // the caller over, and both of our legs end.
    void consultBesideTheHeldCallAndCompletion()
    {
        QVERIFY(signInRegistered());
        TestPhone* caller = phone(QStringLiteral("1001"));
        TestPhone* target = phone(QStringLiteral("1003"));
        const QString id = placeAnswered(caller);
        QVERIFY(!id.isEmpty());
        // Kept apart from id: this is what the call state shows the user, while id is what the
        // phones name in their \"ended:\" events.
        const QString shown = call()->activeCall()->callUuid;

        // The spaces are deliberate. The consult goes out to \"1003\", and the trimmed form is
        // what consultTarget holds below.
        QVERIFY(QCoro::waitFor(f.controller->startConsultCall(QStringLiteral(" 1003 "))));
        QVERIFY(call()->activeCall()->isOnHold);
        QTRY_VERIFY_WITH_TIMEOUT(caller->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(target->sawPrefix(QStringLiteral("incoming:")), 5000);
        // Taken while the target is ringing, because the id is needed at the end to match the
        // \"ended:\" event of a call that no longer exists by then.
        const QString consultId = target->callId();
        QCoro::waitFor(target->engine->answerIncoming(false));
        QTRY_COMPARE_WITH_TIMEOUT(call()->consultStatus(), std::optional<QString>(QStringLiteral("CONNECTED")), 5000);
        QCOMPARE(call()->consultTarget(), std::optional<QString>(QStringLiteral("1003")));
        QVERIFY(f.controller->hasConsultCall());
        QCOMPARE(call()->activeCall()->callUuid, shown); // the caller's call stays the one shown

        // A second consult is refused with the limit notice.
        QVERIFY(!QCoro::waitFor(f.controller->startConsultCall(QStringLiteral("1004"))));
        QVERIFY(call()->consultLimitNotice()->startsWith(QLatin1String("P2P supports 1-on-1 + 1 consult (+1 max).")));

        // The service only answers ok here; nothing really moves the caller. Both legs end below
        // because the controller hangs them up after a good answer.
        f.service->on("POST", kControl, Reply::json(Json{{"ok", true}, {"message", "Caller handed to 1003"}}));
        const CallControlResult result = QCoro::waitFor(f.controller->completeWarmTransfer());
        QVERIFY(result.ok);
        QCOMPARE(result.message, QStringLiteral("Caller handed to 1003"));
        // The comparison is on the dumped text, so the order of the keys counts as well.
        // extension_number is our own registered extension, and target is sent for the warm
        // transfer but not for the other actions.
        QCOMPARE(QString::fromStdString(f.service->requestsTo("POST", kControl).last().json().dump()),
                 QStringLiteral(R"({"action":"warm_transfer","extension_number":"1002","target":"1003"})"));
        QVERIFY(!call()->consultTarget() && !call()->consultStatus());
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(caller->sawPrefix(QStringLiteral("ended:") + id), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(target->sawPrefix(QStringLiteral("ended:") + consultId), 5000);
        QVERIFY(!f.controller->sipEngine()->hasPrimaryCall());
    }

    // Each row gives the state before, the service's answer, and the state expected after. In the
    // text columns an empty string also stands for \"not set\", so an empty transferredTo means no
    // transfer is shown.
    void switchSideOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("recording");    // before
        QTest::addColumn<QString>("consult");   // before: the consult target, "" for none
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");    // "" for a dropped connection
        QTest::addColumn<QString>("body");      // what the switch was sent
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("transferredTo"); // after; "-" when the call is gone
        QTest::addColumn<bool>("onHold");
        QTest::addColumn<bool>("recordingAfter");

        // The answer has no message, so the text is built from the action name. A good merge
        // labels the call with the consult target and takes it off hold: the row starts held,
        // because it has a consult, and ends with onHold false.
        QTest::newRow("merge") << "merge" << false << "1003" << 200 << R"({"ok": true})"
                               << R"({"action":"conference_merge","extension_number":"1002"})" << true
                               << "Action conference_merge done" << "3-WAY CONF (1003)" << false << false;
        // A refusal leaves the caller on hold and the consult in place. With no message in the
        // answer, its error text is shown.
        QTest::newRow("merge refused") << "merge" << false << "1003" << 200 << R"({"ok": false, "error": "Bridge busy"})"
                                       << R"({"action":"conference_merge","extension_number":"1002"})" << false
                                       << "Bridge busy" << "" << true << false;
        QTest::newRow("record start") << "record" << false << "" << 200 << R"({"ok": true, "message": "Recording started"})"
                                      << R"({"action":"record_start","extension_number":"1002"})" << true
                                      << "Recording started" << "" << false << true;
        // With neither message nor error the text is built from the action, and recording stays
        // off. The flag before the call picks the action: off sends record_start, on sends
        // record_stop, and it changes only on success.
        QTest::newRow("record start failed") << "record" << false << "" << 200 << R"({"ok": false})"
                                             << R"({"action":"record_start","extension_number":"1002"})" << false
                                             << "Action record_start failed" << "" << false << false;
        QTest::newRow("record stop") << "record" << true << "" << 200 << R"({"ok": true})"
                                     << R"({"action":"record_stop","extension_number":"1002"})" << true
                                     << "Action record_stop done" << "" << false << false;
        QTest::newRow("park") << "park" << false << "" << 200 << R"({"ok": true, "message": "Parked on 701"})"
                              << R"({"action":"park","extension_number":"1002"})" << true << "Parked on 701" << "Parked"
                              << false << false;
        QTest::newRow("park: a server error") << "park" << false << "" << 500 << R"({"error": "Switch offline"})"
                                              << R"({"action":"park","extension_number":"1002"})" << false
                                              << "Switch offline" << "" << false << false;
        // An empty answer makes the service drop the connection, so the status 0 is not used. The
        // controller supplies its own text, since there is no answer to take one from.
        QTest::newRow("park: unreachable") << "park" << false << "" << 0 << ""
                                           << R"({"action":"park","extension_number":"1002"})" << false
                                           << "Switch call-control unreachable" << "" << false << false;
        QTest::newRow("flip") << "flip" << false << "" << 200 << R"({"ok": true, "message": "Ringing your other devices"})"
                              << R"({"action":"flip","extension_number":"1002"})" << true
                              << "Ringing your other devices" << "" << false << false;
        // The one kind of row whose call ends, marked \"-\". In the refused row below the caller
        // stays on hold with the consult still there.
        QTest::newRow("warm transfer") << "warm" << false << "1003" << 200 << R"({"ok": true})"
                                       << R"({"action":"warm_transfer","extension_number":"1002","target":"1003"})"
                                       << true << "Action warm_transfer done" << "-" << false << false;
        QTest::newRow("warm transfer refused") << "warm" << false << "1003" << 200 << R"({"ok": false, "message": "Target busy"})"
                                               << R"({"action":"warm_transfer","extension_number":"1002","target":"1003"})"
                                               << false << "Target busy" << "" << true << false;
    }
    void switchSideOperations()
    {
        QFETCH(QString, operation);
        QFETCH(bool, recording);
        QFETCH(QString, consult);
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QString, transferredTo);
        QFETCH(bool, onHold);
        QFETCH(bool, recordingAfter);
        f.signIn(makeJwt(3600));
        // The expected bodies carry extension 1002, so the registered extension has to be known
        // before an operation is started.
        QTRY_COMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        ActiveSoftphoneCall c = localCall();
        // During a consult the caller waits on hold, so a row with a consult target starts from a
        // held call.
        c.isOnHold = !consult.isEmpty();
        call()->setActiveCall(c);
        call()->setRecordingActive(recording);
        if (!consult.isEmpty()) {
            call()->setConsultTarget(consult);
            call()->setConsultStatus(QStringLiteral("CONNECTED"));
        }
        Reply reply;
        reply.dropConnection = true;
        // The table's answers have to be valid JSON objects, since the parsed result is
        // dereferenced directly.
        if (!answer.isEmpty())
            reply = Reply::json(status, *json::parseObject(answer.toUtf8()));
        f.service->on("POST", kControl, reply);

        CallControlResult result;
        if (operation == QLatin1String("merge"))
            result = QCoro::waitFor(f.controller->mergeThreeWayConference());
        else if (operation == QLatin1String("record"))
            result = QCoro::waitFor(f.controller->toggleCallRecording());
        else if (operation == QLatin1String("park"))
            result = QCoro::waitFor(f.controller->parkActiveCall());
        else if (operation == QLatin1String("flip"))
            result = QCoro::waitFor(f.controller->flipActiveCall());
        else
            result = QCoro::waitFor(f.controller->completeWarmTransfer());
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.message, message);
        // A connection dropped before any answer is sent once more by the network layer.
        QVERIFY(f.service->countOf("POST", kControl) == 1 || answer.isEmpty());
        // The first request is compared because the dropped-connection row may have recorded the
        // same one twice.
        QCOMPARE(QString::fromStdString(f.service->requestsTo("POST", kControl).first().json().dump()), body);
        QCOMPARE(call()->recordingActive(), recordingAfter);
        if (transferredTo == QLatin1String("-")) {
            QVERIFY(!call()->activeCall());
            QVERIFY(!call()->consultTarget());
            // The checks below dereference the active call, which no longer exists in this row.
            return;
        }
        QCOMPARE(call()->activeCall()->transferredTo.value_or(QString()), transferredTo);
        QCOMPARE(call()->activeCall()->isOnHold, onHold);
        // The consult stays unless the switch took it into the call.
        const bool consultTaken = ok && (operation == QLatin1String("merge") || operation == QLatin1String("warm"));
        // A good merge expects no target, a refused one still \"1003\", and rows that never had a
        // consult compare empty with empty. A good warm transfer has already returned above.
        QCOMPARE(call()->consultTarget().value_or(QString()), consultTaken ? QString() : consult);
    }

    // An answer for a call that ended meanwhile changes nothing of the next one.
    void answerAfterTheCallEndedChangesNothing()
    {
        f.signIn(makeJwt(3600));
        call()->setActiveCall(localCall());
        f.service->on("POST", kControl, Reply::held(Reply::json(Json{{"ok", true}})));
        // The task is kept rather than waited for, so the test can end the call while the answer
        // is still being held back.
        QCoro::Task<CallControlResult> parking = f.controller->parkActiveCall();
        // The request must have reached the service before the hangup, or the operation might find
        // no call and the late answer would never be tested.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.controller->hangupCall();
        ActiveSoftphoneCall next = localCall();
        // localCall gives the same uuid each time, so the next call needs a different one to be
        // told apart from the parked one.
        next.callUuid = QStringLiteral("sip_1700000009999");
        call()->setActiveCall(next);
        f.service->releaseHeld();
        const CallControlResult result = QCoro::waitFor(std::move(parking));
        // The switch did accept the request, so the result is still good; only the \"Parked\" mark
        // is withheld from the new call.
        QVERIFY(result.ok);
        QVERIFY(!call()->activeCall()->transferredTo);
    }

    void withoutACall_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"mute", "hold", "dtmf", "transfer", "consult", "camera", "merge", "warm", "record", "park", "flip"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void withoutACall()
    {
        QFETCH(QString, operation);
        f.signIn(makeJwt(3600));
        // Lets the reads that follow a sign-in finish before the spies are attached, so a signal
        // they count can only come from the operation.
        f.settleRefreshReads();
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        QSignalSpy callChanged(call(), &CallState::activeCallChanged);
        // Filled only by the operations that return a result: merge, warm, record, park and flip.
        // The others leave it empty and are judged by the signals and the state alone.
        std::optional<CallControlResult> result;
        if (operation == QLatin1String("mute"))
            f.controller->toggleMute();
        else if (operation == QLatin1String("hold"))
            f.controller->toggleHold();
        else if (operation == QLatin1String("dtmf"))
            f.controller->sendDtmf(QStringLiteral("5"));
        else if (operation == QLatin1String("transfer"))
            f.controller->transferActiveCall(QStringLiteral("1003"));
        else if (operation == QLatin1String("consult"))
            QVERIFY(!QCoro::waitFor(f.controller->startConsultCall(QStringLiteral("1003"))));
        else if (operation == QLatin1String("camera"))
            f.controller->toggleCallCamera();
        else if (operation == QLatin1String("merge"))
            result = QCoro::waitFor(f.controller->mergeThreeWayConference());
        else if (operation == QLatin1String("warm"))
            result = QCoro::waitFor(f.controller->completeWarmTransfer());
        else if (operation == QLatin1String("record"))
            result = QCoro::waitFor(f.controller->toggleCallRecording());
        else if (operation == QLatin1String("park"))
            result = QCoro::waitFor(f.controller->parkActiveCall());
        else
            result = QCoro::waitFor(f.controller->flipActiveCall());
        if (result) {
            QVERIFY(!result->ok);
            QCOMPARE(result->message, QStringLiteral("No active call"));
        }
        QCOMPARE(f.service->countOf("POST", kControl), 0);
        QVERIFY(changed.isEmpty());
        QVERIFY(callChanged.isEmpty());
        QVERIFY(!call()->activeCall() && !call()->consultLimitNotice());
    }

    // Mend: with no consult call the switch would hand the caller to nobody, and we would
    // hang up on them.
    void completingWithoutAConsultRefusesLocally()
    {
        f.signIn(makeJwt(3600));
        call()->setActiveCall(localCall());
        // An ok answer is ready on purpose: if a request did go out, it would succeed and the
        // caller would be hung up, and the checks below would show it.
        f.service->on("POST", kControl, Reply::json(Json{{"ok", true}}));
        const CallControlResult result = QCoro::waitFor(f.controller->completeWarmTransfer());
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("No consult call to complete"));
        QCOMPARE(f.service->countOf("POST", kControl), 0);
        QCOMPARE(call()->activeCall()->callUuid, localCall().callUuid);
        QVERIFY(f.controller->localCdrs().isEmpty());
    }

    void consultRefusals()
    {
        call()->setActiveCall(localCall());
        // A target that is blank after trimming is turned down quietly, with no limit notice and
        // without putting the caller on hold.
        QVERIFY(!QCoro::waitFor(f.controller->startConsultCall(QStringLiteral("   "))));
        QVERIFY(!call()->consultLimitNotice());
        QVERIFY(!call()->activeCall()->isOnHold);
        // A target in the call state is enough to reach the limit; no consult call exists in the
        // engine here.
        call()->setConsultTarget(QStringLiteral("1002"));
        QVERIFY(!QCoro::waitFor(f.controller->startConsultCall(QStringLiteral("1003"))));
        QCOMPARE(call()->consultLimitNotice(),
                 std::optional<QString>(QStringLiteral(
                     "P2P supports 1-on-1 + 1 consult (+1 max). Further adds blocked — escalate to Agora Group Meeting!")));
        QVERIFY(!call()->activeCall()->isOnHold);

        // Cancelling takes the caller back, also without an engine call.
        ActiveSoftphoneCall held = localCall();
        held.isOnHold = true;
        // The consult target set above is still there, so cancelling has both a target to clear
        // and a held caller to take back.
        call()->setActiveCall(held);
        f.controller->cancelConsultCall();
        QVERIFY(!call()->consultTarget() && !call()->consultStatus());
        QVERIFY(!call()->activeCall()->isOnHold);
    }

    void dtmfAndCameraChangeTheCall()
    {
        call()->setActiveCall(localCall());
        f.controller->sendDtmf(QStringLiteral("1"));
        f.controller->sendDtmf(QStringLiteral("2#"));
        QCOMPARE(call()->activeCall()->dtmfSent, QStringLiteral("12#"));
        // The engine's report follows at once and overwrites the copy: without a video
        // stream the call stays an audio call.
        f.controller->toggleCallCamera();
        QVERIFY(call()->activeCall()->isCameraEnabled);
        QCOMPARE(call()->activeCall()->isVideo, f.controller->sipEngine()->isVideo());
        QVERIFY(f.controller->sipEngine()->cameraEnabled());
        f.controller->toggleCallCamera();
        QVERIFY(!call()->activeCall()->isCameraEnabled);
        QVERIFY(!f.controller->sipEngine()->cameraEnabled());
        // No video stream exists, so there is nothing to render even though the camera was
        // switched on and off.
        QVERIFY(!f.controller->localVideoRenderer() && !f.controller->remoteVideoRenderer());
        QSignalSpy expanded(call(), &CallState::callOverlayExpandedChanged);
        f.controller->setCallOverlayExpanded(true);
        QVERIFY(call()->callOverlayExpanded());
        QCOMPARE(expanded.size(), 1);
    }

    void audioOutput_data()
    {
        QTest::addColumn<bool>("withCall");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("speaker");
        // The speaker flag also goes on for a device id other than \"speaker\", here alsa:1, and
        // off for the earpiece. In the row without a call the speaker column is not checked.
        QTest::newRow("built-in speaker") << true << "alsa:1" << "Built-in Speaker" << true;
        QTest::newRow("phone earpiece") << true << "earpiece" << "Phone Earpiece" << false;
        QTest::newRow("loudspeaker") << true << "speaker" << "Loudspeaker" << true;
        QTest::newRow("without a call") << false << "speaker" << "Loudspeaker" << false;
    }
    void audioOutput()
    {
        QFETCH(bool, withCall);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(bool, speaker);
        const QList<AudioOutputDevice> outputs = QCoro::waitFor(f.controller->listAudioOutputs());
        QCOMPARE(outputs, (QList<AudioOutputDevice>{{QStringLiteral("earpiece"), QStringLiteral("Phone Earpiece")},
                                                    {QStringLiteral("speaker"), QStringLiteral("Loudspeaker")}}));
        if (withCall) {
            ActiveSoftphoneCall c = localCall();
            // Starts from the opposite of the expected value, so the final comparison passes only
            // if the selection really changed the flag.
            c.isSpeaker = !speaker;
            call()->setActiveCall(c);
        }
        QSignalSpy callOps(f.controller, &QuorvexController::callOpsChanged);
        QCoro::waitFor(f.controller->selectAudioOutput(id, label));
        QCOMPARE(f.controller->audioOutputLabel(), label);
        // The label belongs to the controller and not to the call, so it changes and is announced
        // once even when there is no call.
        QCOMPARE(callOps.size(), 1);
        if (withCall)
            QCOMPARE(call()->activeCall()->isSpeaker, speaker);
        else
            QVERIFY(!call()->activeCall());
    }
};

// The moc include that follows is required because a class with Q_OBJECT is defined in this source
// file rather than in a header.
QUORVEX_TEST_MAIN(TestControllerCallOps)
#include "tst_controller_callops.moc"
