/*
 * Drives softphone engines through calls over a real SIP server, while the media is scripted and
 * no sound flows. Each test starts phones that register and acts on one engine, then waits until
 * the logs of the phones concerned show the expected events; these entries carry the Call-ID,
 * which both ends of a call share. Where the far end must do something a phone would not, a
 * hand-driven SIP peer takes the place of extension 1002 and records the requests, responses and
 * ACKs it gets. Some tests also break the connection, by killing the server or by cutting a TCP
 * relay in front of one phone. A server and shortened delays are set up before each data row and
 * taken down after it, so no test depends on another.
 */
#include "config/timing.h"
#include "support/fake_call_media.h"
#include "support/call_harness.h"
#include "support/sip_test_peer.h"
#include "support/tcp_relay.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call.h"
#include "sip/sip_transaction.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

const QString kDomain = testing::KamailioHarness::kDomain;

using Phone = testing::TestPhone;

} // namespace

class TestCallsKamailio : public QObject {
    Q_OBJECT

    testing::CallHarness calls;
    // An alias of the harness's own pointer, not of the server it points to, so it follows
    // whatever the harness puts there later. It is bound when the object is built and so has to be
    // declared after calls.
    std::unique_ptr<testing::KamailioHarness>& server = calls.server;

    // A phone with scripted media that starts registering.
    Phone* phone(const QString& ext, const QString& dtmfMode = QStringLiteral("rfc2833"), const QString& wssUrl = {})
    {
        // Each phone gets a media factory of its own, so what one side's media recorded cannot be
        // mixed up with the other's. The lambda captures the arguments by reference and is
        // therefore meant to run before startPhone returns.
        return calls.startPhone(ext, std::make_shared<testing::FakeCallMediaFactory>(), [&](SipRegistrationConfig& c) {
            c.settings.dtmfMode = dtmfMode;
            // An empty address keeps the one the configuration already holds. The tests that cut a
            // connection pass a relay's address here, so that one phone can lose its link while
            // the other keeps its own.
            if (!wssUrl.isEmpty())
                c.wssUrl = wssUrl;
        });
    }
    // a calls b, which rings; the Call-ID once a hears the ringing.
    static QString ring(Phone* a, Phone* b) { return testing::CallHarness::ring(a, b); }
    // a calls b and b answers; the Call-ID.
    static QString connect(Phone* a, Phone* b) { return testing::CallHarness::connect(a, b); }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test. The delays are
    // set before the server and the phones start, so nothing begins its work with the normal ones.
    void init()
    {
        Timing::reset();
        // The scale shortens what the phones would otherwise wait for, such as reconnecting. The
        // transaction time-out and the keepalive then get explicit values, because requests here
        // travel to a real server and need real time for their answers.
        Timing::setScale(0.01);
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        Timing::set(Delay::SipKeepalive, 20000ms);
        // Four accounts cover the largest tests. Extension 1002 is registered either by a phone or
        // by a hand-driven peer, not by both in one test, so a call to it has a single place to
        // go.
        QUORVEX_START_SIP_SERVER(calls.start({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("1004")}));
    }
    // The phones and the server go first, while the test's delays still hold; the delays are
    // static state that would otherwise carry over into the next test.
    void cleanup()
    {
        calls.reset();
        Timing::reset();
    }

    void callConnectsAndEitherSideHangsUp_data()
    {
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("caller hangs up") << true;
        QTest::newRow("callee hangs up") << false;
    }
    // The basic call from dialling to hang-up, checked on both sides. The row decides who sends
    // the BYE, and both logs must then show the same end with the same Call-ID.
    void callConnectsAndEitherSideHangsUp()
    {
        QFETCH(bool, callerHangsUp);
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);

        // The spaces and the dash test the cleaning of a dialled number: " 10-02 " has to become
        // 1002, or the call would not reach b.
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral(" 10-02 "), false)));
        QVERIFY(a->engine->hasPrimaryCall());
        const QString id = a->callId();
        QVERIFY(!id.isEmpty());
        // The entry holds the Call-ID, the caller's display name and the caller's number. Finding
        // a's Call-ID in b's log proves that both logs speak of the same call.
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("incoming:%1|Test 1001|1001").arg(id)), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ringing:") + id), 5000);
        // No wait is needed here: the log keeps its entries, and connecting is reported before
        // ringing. The next check makes sure that ringing alone is not taken for an answer.
        QVERIFY(a->saw(QStringLiteral("connecting:") + id));
        QVERIFY(!a->saw(QStringLiteral("connected:") + id));

        QCoro::waitFor(b->engine->answerIncoming(false));
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("connected:") + id) && b->saw(QStringLiteral("connected:") + id), 5000);
        // The offer went out in the INVITE and the answer came back in the 200.
        QCOMPARE(b->activeMedia()->remote, a->activeMedia()->local);
        // Whole descriptions are compared, not parts of them, so a change to the SDP anywhere on
        // the way through the server would fail the test too.
        QCOMPARE(a->activeMedia()->remote, b->activeMedia()->local);
        QVERIFY(a->activeMedia()->local.contains(QLatin1String("a=sendrecv")));
        // The call to monitor is an optional ID: it names the call while it is connected and is
        // empty again once the call has ended, which is checked after the hang-up.
        QCOMPARE(a->engine->qualityMonitorCallId(), std::optional<QString>(id));

        (callerHangsUp ? a : b)->engine->hangup();
        // The fields are the Call-ID, the cause and a flag. In these tests the flag is 0 for calls
        // that had been connected and 1 for calls that ended without ever being connected.
        const QString ended = QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(ended) && b->saw(ended), 5000);
        QVERIFY(!a->engine->hasPrimaryCall());
        QVERIFY(!b->engine->hasPrimaryCall());
        QVERIFY(!a->engine->qualityMonitorCallId());
        // With ended as the last entry, a video:0|0 found anywhere in the log must stand before
        // it, so these two checks together prove the order.
        QCOMPARE(a->log.last(), ended);  // video state reset comes first
        QVERIFY(a->saw(QStringLiteral("video:0|0")));
    }

    // A hang-up before the answer cancels the call. The caller reports the end at once, without
    // waiting for the network, while the called side learns of it when the CANCEL arrives.
    void cancelBeforeAnswer()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral("1002"), false)));
        const QString id = a->callId();
        // Ringing has to be seen first: SIP allows a CANCEL only after a provisional response, and
        // b needs a ringing call for its own ended entry to appear.
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ringing:") + id), 5000);
        a->engine->hangup();
        QVERIFY(a->saw(QStringLiteral("ended:%1|Canceled|1").arg(id)));
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("ended:%1|Canceled|1").arg(id)), 5000);
        QVERIFY(!b->engine->hasPrimaryCall());
        QVERIFY(!b->saw(QStringLiteral("connected:") + id));
    }

    // With call waiting off, a second caller is turned away while the first call goes on. Since c
    // has its refusal by the time b is examined, b has already dealt with that INVITE and its log
    // can be read without waiting.
    void busyWithoutCallWaitingGets486()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered(), 5000);
        b->engine->setCallWaiting(false);
        const QString first = connect(a, b);
        QVERIFY(!first.isEmpty());

        QVERIFY(QCoro::waitFor(c->engine->makeCall(QStringLiteral("1002"), false)));
        const QString second = c->callId();
        // "Busy Here" is the reason phrase of a 486 response, so the caller's log shows why the
        // call was refused and not merely that it ended.
        QTRY_VERIFY_WITH_TIMEOUT(c->saw(QStringLiteral("ended:%1|Busy Here|1").arg(second)), 5000);
        // The first call goes on untouched and the refused one was never announced.
        QCOMPARE(b->callId(), first);
        // The single entry is the announcement of the first call; a second one would mean that the
        // refused caller had been shown to the user.
        QVERIFY(b->entries(QStringLiteral("incoming:")).size() == 1);
        QVERIFY(b->entries(QStringLiteral("waiting:")).isEmpty());
        QVERIFY(b->entries(QStringLiteral("ended:")).isEmpty());
        QVERIFY(b->entries(QStringLiteral("hold:")).isEmpty());
    }

    // Answering a waiting call swaps the roles: the new call becomes the primary one and the
    // earlier call is kept as the held call. When the new call ends, the held call is resumed and
    // becomes primary again, without any action by the user.
    void callWaitingHoldsFirstAndResumesIt()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered(), 5000);
        const QString first = connect(a, b);
        QVERIFY(!first.isEmpty());

        QVERIFY(QCoro::waitFor(c->engine->makeCall(QStringLiteral("1002"), false)));
        const QString second = c->callId();
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("waiting:%1|Test 1003|1003").arg(second)), 5000);
        QCOMPARE(b->callId(), first);

        QVERIFY(b->engine->answerWaiting(false));
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("connected:") + second) && c->saw(QStringLiteral("connected:") + second), 5000);
        QCOMPARE(b->callId(), second);
        QCOMPARE(b->engine->heldCall()->id(), first);
        // The far side of the first call was put on hold by re-INVITE: held by the other party.
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("heldby:1")), 5000);
        QVERIFY(!a->saw(QStringLiteral("hold:1")));
        // The answer mirrors the offer: b offers sendonly because it has put the call on hold, and
        // a can then only reply recvonly.
        QVERIFY(a->activeMedia()->remote.contains(QLatin1String("a=sendonly")));
        QVERIFY(a->activeMedia()->local.contains(QLatin1String("a=recvonly")));

        // The second caller hangs up: the first call comes back.
        c->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("resumed:") + first), 5000);
        const int ended = b->log.indexOf(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(second));
        // indexOf gives -1 for a missing entry, and -1 would pass the comparison below, so the
        // entry's presence is checked before its place. The old call must be reported ended before
        // the other is reported resumed.
        QVERIFY(ended >= 0);
        QVERIFY(ended < b->log.indexOf(QStringLiteral("resumed:") + first));
        QCOMPARE(b->callId(), first);
        QVERIFY(!b->engine->heldCall());
        QCOMPARE(b->engine->qualityMonitorCallId(), std::optional<QString>(first));
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("heldby:0")), 5000);
        QVERIFY(a->activeMedia()->remote.contains(QLatin1String("a=sendrecv")));
    }

    // One call may be active and one waiting, and a third caller is busy-refused. When the waiting
    // caller gives up, this is reported as a secondary entry, so the active call is neither ended
    // nor replaced.
    void waitingCallerGivesUpAndThirdIsRefused()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        Phone* d = phone(QStringLiteral("1004"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered()
                                     && d->engine->isRegistered(),
                                 5000);
        const QString first = connect(a, b);
        QVERIFY(!first.isEmpty());
        QVERIFY(QCoro::waitFor(c->engine->makeCall(QStringLiteral("1002"), false)));
        const QString second = c->callId();
        // The second caller must be waiting before the third one dials; otherwise the two INVITEs
        // could arrive in either order and the wrong caller be refused.
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("waiting:%1|Test 1003|1003").arg(second)), 5000);
        // A third caller while one waits is refused.
        QVERIFY(QCoro::waitFor(d->engine->makeCall(QStringLiteral("1002"), false)));
        const QString third = d->callId();
        QTRY_VERIFY_WITH_TIMEOUT(d->saw(QStringLiteral("ended:%1|Busy Here|1").arg(third)), 5000);
        QCOMPARE(b->engine->waitingCall()->id(), second);

        c->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("secondary:%1|waiting|Canceled").arg(second)), 5000);
        QVERIFY(!b->engine->waitingCall());
        QCOMPARE(b->callId(), first);
        QVERIFY(b->entries(QStringLiteral("ended:")).isEmpty());
    }

    // Hold is a re-INVITE with a changed direction. The side that holds logs hold, the other side
    // logs heldby, and each must stay free of the other's entry.
    void holdAndResumeByReinvite()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());

        a->engine->setHold(true);
        QVERIFY(a->saw(QStringLiteral("hold:1")));
        QTRY_VERIFY_WITH_TIMEOUT(b->engine->activeCall()->isRemoteHold(), 5000);
        // The held side hears of it as the other party's hold, never as its own.
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("heldby:1")), 5000);
        QVERIFY(!b->saw(QStringLiteral("hold:1")));
        QVERIFY(!a->saw(QStringLiteral("heldby:1")));
        QVERIFY(b->activeMedia()->remote.contains(QLatin1String("a=sendonly")));
        QVERIFY(b->activeMedia()->local.contains(QLatin1String("a=recvonly")));
        // This waits for the answer to the first re-INVITE. SIP does not allow a new re-INVITE
        // while one is in progress in the dialog, so the resume below starts from a settled state.
        QTRY_VERIFY_WITH_TIMEOUT(a->activeMedia()->remote.contains(QLatin1String("a=recvonly")), 5000);

        a->engine->setHold(false);
        QVERIFY(a->saw(QStringLiteral("hold:0")));
        QTRY_VERIFY_WITH_TIMEOUT(!b->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("heldby:0")), 5000);
        QVERIFY(b->activeMedia()->remote.contains(QLatin1String("a=sendrecv")));
        QTRY_VERIFY_WITH_TIMEOUT(a->activeMedia()->remote.contains(QLatin1String("a=sendrecv")), 5000);

        // Mute is local: no signalling, the media sends silence.
        a->engine->setMuted(true);
        QVERIFY(a->saw(QStringLiteral("mute:1")));
        QVERIFY(a->activeMedia()->muted);
        a->engine->setMuted(false);
        QVERIFY(a->saw(QStringLiteral("mute:0")));
        QVERIFY(!a->activeMedia()->muted);
    }

    void dtmf_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("info") << QStringLiteral("info");
        QTest::newRow("rfc2833") << QStringLiteral("rfc2833");
    }
    // The mode decides the path of the digits: in info mode each one travels as a SIP INFO
    // request, in rfc2833 mode they are handed to the media. Each row also checks that the other
    // path stayed unused.
    void dtmf()
    {
        QFETCH(QString, mode);
        Phone* a = phone(QStringLiteral("1001"), mode);
        Phone* b = phone(QStringLiteral("1002"), mode);
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QList<QPair<QByteArray, QByteArray>> infos;
        auto* far = qobject_cast<sip::SipCall*>(b->engine->activeCall());
        QVERIFY(far);
        QObject::connect(far, &sip::SipCall::infoReceived, far,
                         [&](const QByteArray& type, const QByteArray& body) { infos.append({type, body}); });
        a->engine->sendDtmf(QStringLiteral("12#"));
        if (mode == QLatin1String("info")) {
            // The string "12#" has three digits and so gives three requests, in the order dialled,
            // each with its digit after Signal= and a duration of 100.
            QTRY_COMPARE_WITH_TIMEOUT(infos.size(), 3, 5000);
            QCOMPARE(infos[0].first, QByteArray("application/dtmf-relay"));
            QCOMPARE(infos[0].second, QByteArray("Signal=1\r\nDuration=100\r\n"));
            QCOMPARE(infos[1].second, QByteArray("Signal=2\r\nDuration=100\r\n"));
            QCOMPARE(infos[2].second, QByteArray("Signal=#\r\nDuration=100\r\n"));
            QVERIFY(a->activeMedia()->dtmfSent.isEmpty());
        } else {
            // The scripted media notes the digits as soon as it is given them, so nothing has to
            // be waited for.
            QCOMPARE(a->activeMedia()->dtmfSent, QStringLiteral("12#"));
            // A hold's re-INVITE in the same dialog reaches b after any INFO sent before it.
            a->engine->setHold(true);
            QTRY_VERIFY_WITH_TIMEOUT(b->activeMedia()->remote.contains(QLatin1String("a=sendonly")), 5000);
            QVERIFY(infos.isEmpty());
        }
    }

    // A REFER from the far side is refused: no party of a call makes this phone dial
    // anyone. The call goes on for both.
    void incomingReferIsRefusedAndTheCallStays()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered(), 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QList<int> progress;
        auto* ours = qobject_cast<sip::SipCall*>(a->engine->activeCall());
        QObject::connect(ours, &sip::SipCall::referProgress, ours, [&](int code) { progress << code; });
        QSignalSpy failed(a->engine.get(), &SipEngine::transferFailed);

        a->engine->transfer(QStringLiteral("1003"));
        // The whole list is compared: a single 603, the Decline response, means that the REFER
        // itself was refused and that no progress such as 100 was reported before it.
        QTRY_COMPARE_WITH_TIMEOUT(progress, QList<int>{603}, 5000);
        // Our side says why the transfer did not happen.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first(), (QVariantList{id, QStringLiteral("Transfer refused by the other party")}));
        QCOMPARE(a->callId(), id);
        QCOMPARE(b->callId(), id);
        QVERIFY(a->engine->activeCall()->isEstablished() && b->engine->activeCall()->isEstablished());
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
        QVERIFY(b->entries(QStringLiteral("ended:")).isEmpty());
        // A phone logs connecting when it places a call. An empty list for b, which only answered,
        // together with no incoming entry at c, shows that the REFER made nobody dial.
        QCOMPARE(b->entries(QStringLiteral("connecting:")), QStringList());
        QVERIFY(c->entries(QStringLiteral("incoming:")).isEmpty());
        // The call still carries requests both ways.
        b->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
    }

    // Our blind transfer towards a far end that follows it (the service's PBX does): its
    // progress arrives as NOTIFYs; on a final 200 we leave the call, on a refusal we stay.
    void transferorFollowsTheNotifies_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("target answers") << 200;
        QTest::newRow("target unreachable") << 404;
    }
    // The peer plays the PBX. It accepts the call, accepts the REFER and reports progress in two
    // NOTIFYs, of which the second carries the row's outcome. The test then checks whether our
    // side leaves the call or stays in it.
    void transferorFollowsTheNotifies()
    {
        QFETCH(int, outcome);
        Phone* a = phone(QStringLiteral("1001"));
        testing::SipTestPeer peer(server->wsUrl(), QStringLiteral("1002"), QStringLiteral("secret-1002"), kDomain);
        std::optional<sip::SipDialog> dialog;
        const QString sdp = testing::FakeCallMedia({}).makeSdp(MediaDirection::SendRecv);
        // The INVITE stores the dialog that the NOTIFYs are later sent in; a REFER can arrive only
        // inside that dialog, so it is set by then. The last branch accepts whatever else comes,
        // which here is the BYE after a successful transfer.
        peer.onRequest = [&](sip::SipServerTransaction* t) {
            const QByteArray method = t->request().method;
            if (method == "INVITE") {
                dialog = peer.answer(t, 200, sdp);
            } else if (method == "REFER") {
                // The 202 says merely that the REFER was accepted. The result follows separately
                // in the NOTIFYs, so the transferor must not leave the call at this point.
                t->respond(t->makeResponse(202, "Accepted"));
                // Each entry pairs the status line sent as the body with the subscription's state.
                // For outcome 404 the second is "SIP/2.0 404 Not Found" with a terminated state,
                // which tells the transferor that no more will follow.
                const QList<QPair<QByteArray, QByteArray>> notifies = {
                    {"SIP/2.0 100 Trying", "active;expires=60"},
                    {"SIP/2.0 " + QByteArray::number(outcome) + (outcome == 200 ? " OK" : " Not Found"),
                     "terminated;reason=noresource"}};
                for (const auto& [frag, state] : notifies)
                    peer.sendInDialog(*dialog, "NOTIFY",
                                      {{"Event", "refer"}, {"Subscription-State", state},
                                       {"Content-Type", "message/sipfrag;version=2.0"}},
                                      frag + "\r\n");
            } else {
                t->respond(t->makeResponse(200, "OK"));
            }
        };
        peer.start();
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && peer.isRegistered(),
                                 testing::CallHarness::kRegisterWaitMs);
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral("1002"), false)));
        const QString id = a->callId();
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("connected:") + id), 5000);
        QList<int> progress;
        auto* ours = qobject_cast<sip::SipCall*>(a->engine->activeCall());
        QObject::connect(ours, &sip::SipCall::referProgress, ours, [&](int code) { progress << code; });
        QSignalSpy failed(a->engine.get(), &SipEngine::transferFailed);

        // Inner spaces are cleaned as for a dialled number.
        a->engine->transfer(QStringLiteral(" 10 03 "));
        // Provisional and final codes are both passed on, in order: {100, 200} or {100, 404}. The
        // 100 on its own must neither end the call nor count as a failure.
        QTRY_COMPARE_WITH_TIMEOUT(progress, (QList<int>{100, outcome}), 5000);
        // Request 0 is the INVITE and request 1 the REFER, as ACKs are kept in a list of their
        // own. value() yields an empty message if the REFER is missing, so the comparison fails
        // instead of the index going out of range.
        QCOMPARE(peer.requests.value(1).method, QByteArray("REFER"));
        QCOMPARE(peer.requests[1].header("refer-to"), std::optional<QByteArray>("<sip:1003@quorvex.test>"));
        QCOMPARE(peer.requests[1].header("referred-by"), std::optional<QByteArray>("<sip:1001@quorvex.test>"));
        if (outcome == 200) {
            QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
            // The third request is the BYE by which we leave the call once the target has
            // answered. In the other row the count must stay at two.
            QTRY_COMPARE_WITH_TIMEOUT(peer.requests.size(), 3, 5000);
            QCOMPARE(peer.requests[2].method, QByteArray("BYE"));
            QVERIFY(failed.isEmpty());
            return;
        }
        // The sipfrag's status line says why.
        QCOMPARE(failed.size(), 1);
        // The text is put together from the code and the reason phrase in the NOTIFY's body, not
        // from the 202 that answered the REFER.
        QCOMPARE(failed.first(), (QVariantList{id, QStringLiteral("Transfer failed: 404 Not Found")}));
        QCOMPARE(a->callId(), id);
        QVERIFY(a->engine->activeCall()->isEstablished());
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
        QCOMPARE(peer.requests.size(), 2);
    }

    // A consult call is placed beside the primary call: the primary is held first, the second
    // number is then dialled, and cancelling the consult call resumes the primary. The parentheses
    // in the number are removed as in other dialled numbers.
    void consultCallBesideHeldPrimary()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered(), 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());

        QVERIFY(a->engine->startConsultCall(QStringLiteral("(1003)")));
        // The fields are the number, the state and a flag that turns 1 once the consult call is
        // connected. This first state is logged before startConsultCall returns; dialling shows up
        // later as CONNECTING and RINGING.
        QVERIFY(a->saw(QStringLiteral("consult:1003|HOLDING CALLER|0")));
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("heldby:1")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!c->entries(QStringLiteral("incoming:")).isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("consult:1003|RINGING|0")), 5000);
        QVERIFY(a->saw(QStringLiteral("consult:1003|CONNECTING|0")));
        QCoro::waitFor(c->engine->answerIncoming(false));
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("consult:1003|CONNECTED|1")), 5000);
        // The primary call stays primary and held; the consult call runs beside it.
        QCOMPARE(a->callId(), id);
        QVERIFY(a->engine->activeCall()->isOnHold());
        QVERIFY(a->engine->consultCall());
        QCOMPARE(a->entries(QStringLiteral("connected:")), QStringList({id}));  // once, though 2xx and ACK both tell

        // One call does three things: the consult state is cleared at once, c's call is ended, and
        // b is taken off hold by another re-INVITE, which is why the last two are waited for.
        a->engine->cancelConsultCall();
        QVERIFY(a->saw(QStringLiteral("consult:-|-|0")));
        QTRY_VERIFY_WITH_TIMEOUT(!c->entries(QStringLiteral("ended:")).isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("heldby:0")), 5000);
        QVERIFY(!a->engine->activeCall()->isOnHold());
        QCOMPARE(a->callId(), id);
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
    }

    // Every 2xx to our INVITE is acknowledged: one the far end sends again, and one from
    // a second dialog (another device answering the same INVITE), which is then ended
    // with BYE while the first call goes on.
    void everyAnswerToTheInviteIsAcknowledged()
    {
        // The peer below leaves the INVITE unanswered on purpose, so that the test can send the
        // 200s itself, choosing the To tag and the moment of each. It replies on its own only to a
        // BYE.
        Phone* a = phone(QStringLiteral("1001"));
        testing::SipTestPeer peer(server->wsUrl(), QStringLiteral("1002"), QStringLiteral("secret-1002"), kDomain);
        peer.onRequest = [&peer](sip::SipServerTransaction* t) {
            if (t->request().method == "BYE")
                t->respond(t->makeResponse(200, "OK"));
        };
        peer.start();
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && peer.isRegistered(),
                                 testing::CallHarness::kRegisterWaitMs);
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral("1002"), false)));
        const QString id = a->callId();
        QTRY_VERIFY_WITH_TIMEOUT(!peer.requests.isEmpty(), 5000);
        // A guarded pointer, since the transaction ends with its final response and the object may
        // be gone while the test still runs.
        QPointer<sip::SipServerTransaction> invite = peer.transactions.first();
        QCOMPARE(invite->request().method, QByteArray("INVITE"));

        const QString sdp = testing::FakeCallMedia({}).makeSdp(MediaDirection::SendRecv);
        // The To tag is what tells dialogs apart: two 200s to the same INVITE with the tags
        // "first" and "second" look like two devices that both picked up.
        auto okWithTag = [&](const QByteArray& tag) {
            sip::SipMessage ok = invite->makeResponse(200, "OK", tag);
            ok.addHeader("Contact", peer.contact());
            ok.addHeader("Content-Type", "application/sdp");
            ok.body = sdp.toUtf8();
            return ok;
        };
        // ACKs are counted by the To tag they carry, so a repeated ACK for the first dialog cannot
        // be mistaken for one that belongs to the second.
        auto acksFor = [&](const QByteArray& tag) {
            return std::count_if(peer.acks.cbegin(), peer.acks.cend(),
                                 [&](const sip::SipMessage& ack) { return ack.to()->tag() == tag; });
        };
        const sip::SipMessage first = okWithTag("first");
        const sip::SipMessage second = okWithTag("second");  // the transaction ends with the first
        invite->respond(first);
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("connected:") + id), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(acksFor("first"), 1, 5000);

        // The same 2xx again: its ACK again.
        peer.sendDirect(first);
        QTRY_COMPARE_WITH_TIMEOUT(acksFor("first"), 2, 5000);

        // A 2xx of a second dialog: ACK, then BYE for that dialog only.
        peer.sendDirect(second);
        QTRY_COMPARE_WITH_TIMEOUT(acksFor("second"), 1, 5000);
        // The INVITE and one BYE make two. The tag checked below shows that the BYE went to the
        // second dialog; a BYE for the first would have ended the user's call.
        QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() == 2, 5000);
        const sip::SipMessage bye = peer.requests.last();
        QCOMPARE(bye.method, QByteArray("BYE"));
        QCOMPARE(bye.to()->tag(), std::optional<QByteArray>("second"));
        QCOMPARE(acksFor("first"), 2);
        QCOMPARE(a->callId(), id);
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
    }

    // An INVITE whose offer this phone cannot answer is refused with 488 at once, before
    // it rings; the check is the WebRTC media's own. One it can answer rings.
    void unanswerableOfferIsRefusedBeforeRinging_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("answer");
        const QByteArray session = "v=0\r\no=- 7 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=fingerprint:sha-256 AB:CD\r\n";
        const QByteArray ice = "c=IN IP4 127.0.0.1\r\na=ice-ufrag:u1\r\na=ice-pwd:p1p1p1p1p1p1p1p1p1p1p1\r\na=rtcp-mux\r\n";
        const QByteArray audio = "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\n" + ice
            + "a=rtpmap:111 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n";
        QTest::newRow("browser offer") << session + audio << 180;
        QTest::newRow("video only") << session + "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n" + ice + "a=rtpmap:96 VP8/90000\r\n" << 488;
        QTest::newRow("plain RTP") << QByteArray("v=0\r\no=- 7 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n"
                                                 "m=audio 49170 RTP/AVP 0 8\r\n") << 488;
        QTest::newRow("garbage") << QByteArray("this is no session description\r\n") << 488;
        // Apart from its first byte this offer is the same as the browser offer that rings, so the
        // leading NUL alone accounts for the refusal.
        QTest::newRow("starts with NUL") << QByteArray(1, '\0') + session + audio << 488;
    }
    void unanswerableOfferIsRefusedBeforeRinging()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, answer);
        Phone* a = phone(QStringLiteral("1001"));
        // The scripted media is replaced because the offer is judged by the real media's own
        // rules. This must happen before the INVITE below is sent.
        a->engine->setMediaFactory(std::make_shared<WebRtcCallMediaFactory>());
        testing::SipTestPeer peer(server->wsUrl(), QStringLiteral("1002"), QStringLiteral("secret-1002"), kDomain);
        peer.start();
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && peer.isRegistered(),
                                 testing::CallHarness::kRegisterWaitMs);
        sip::SipMessage invite = peer.request("INVITE", "sip:1001@" + kDomain.toUtf8());
        invite.addHeader("Content-Type", "application/sdp");
        invite.body = body;
        peer.send(invite);
        // Gives the first response that decides something, or 0 while there is none. The 100 and
        // the 407, by which the proxy asks for credentials, come from the way there and say
        // nothing about the phone's verdict.
        auto firstAnswer = [&] {
            for (const auto& r : std::as_const(peer.responses))
                if (r.statusCode > 100 && r.statusCode != 407)
                    return r.statusCode;
            return 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstAnswer() != 0, 5000);
        // As this is the first response of interest, 488 here also proves that no 180 came before
        // it.
        QCOMPARE(firstAnswer(), answer);
        if (answer == 488) {
            QVERIFY(a->entries(QStringLiteral("incoming:")).isEmpty());
            QVERIFY(!a->engine->hasPrimaryCall());
            return;
        }
        QCOMPARE(a->entries(QStringLiteral("incoming:")).size(), 1);
        // Hanging up a call that still rings here declines it, and the caller gets a 480 as the
        // final response.
        a->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(peer.responses.last().statusCode == 480, 5000);
    }

    // An answer our call cannot use never reaches the media (the scripted media would take
    // any SDP with audio): the 2xx is acknowledged, and the call fails as one without a
    // usable answer, with a BYE. One whose SDP is not text (here it starts with NUL); one
    // that rejects the audio (port 0, RFC 3264 section 6), which would leave a call
    // "connected" with no media.
    void unusableAnswerIsAcknowledgedAndEnded_data()
    {
        QTest::addColumn<QString>("sdp");
        const QString good = testing::FakeCallMedia({}).makeSdp(MediaDirection::SendRecv);
        QTest::newRow("not text") << QString(QChar(0)) + good;
        // The port is changed by matching the text "m=audio 9 ". Should the scripted media ever
        // write that line differently, nothing would be replaced and this row would carry a good
        // answer.
        QTest::newRow("audio rejected") << QString(good).replace(QStringLiteral("m=audio 9 "), QStringLiteral("m=audio 0 "));
    }
    // The peer accepts the call with the row's SDP. The 2xx has set up a dialog whatever its body
    // holds, so our side has to acknowledge it and then close it with a BYE; merely dropping the
    // call would leave the peer in it.
    void unusableAnswerIsAcknowledgedAndEnded()
    {
        QFETCH(QString, sdp);
        Phone* a = phone(QStringLiteral("1001"));
        testing::SipTestPeer peer(server->wsUrl(), QStringLiteral("1002"), QStringLiteral("secret-1002"), kDomain);
        peer.onRequest = [&](sip::SipServerTransaction* t) {
            if (t->request().method == "INVITE")
                peer.answer(t, 200, sdp);
            else
                t->respond(t->makeResponse(200, "OK"));
        };
        peer.start();
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && peer.isRegistered(),
                                 testing::CallHarness::kRegisterWaitMs);
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral("1002"), false)));
        const QString id = a->callId();
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ended:%1|Bad Media Description|1").arg(id)), 5000);
        QVERIFY(!a->saw(QStringLiteral("connected:") + id));
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests.size(), 2, 5000);
        QCOMPARE(peer.acks.size(), 1);
        QCOMPARE(peer.requests.last().method, QByteArray("BYE"));
        // The media object may already be gone when the call has failed, which is as good as one
        // that was never given a remote description.
        QVERIFY(!a->scripted()->last() || a->scripted()->last()->remoteSdps.isEmpty());
    }

    // The connection drops while a call rings: neither side keeps a call that cannot
    // survive it (its end is reported, and so recorded), and both register again at once.
    void ringingCallEndsWhenTheConnectionDrops()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        const QString id = ring(a, b);
        QVERIFY(!id.isEmpty());

        // Killing the server cuts both phones off at once, unlike the relay tests below, where one
        // side stays connected.
        server->kill();
        const QString lost = QStringLiteral("ended:%1|Connection Error|1").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(lost) && b->saw(lost), 5000);
        QVERIFY(!a->engine->hasPrimaryCall() && !b->engine->hasPrimaryCall());
        QCOMPARE(b->reg.last(), QStringLiteral("connecting|SIP connection lost \u2022 Retrying..."));

        QVERIFY(server->restart());
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);
        QCOMPARE(b->reg.last(), QStringLiteral("registered|Registered"));
        // A new call after the restart shows that the lost one left nothing behind that would
        // block dialling or ringing.
        QVERIFY(QCoro::waitFor(a->engine->makeCall(QStringLiteral("1002"), false)));
        const QString next = a->callId();
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("incoming:%1|Test 1001|1001").arg(next)), 5000);
        QCoro::waitFor(b->engine->answerIncoming(false));
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("connected:") + next), 5000);
    }

    // Our connection drops while our call rings at the far end, whose connection stays:
    // the call ends here at once, and the CANCEL leaves as soon as we are connected again
    // (the proxy still holds the INVITE's transaction), so the far end stops ringing
    // instead of ringing on until the proxy's own time-out.
    void ringingFarEndIsCanceledOnceReconnected()
    {
        // Only a goes through the relay; b talks to the server directly. Cutting the relay
        // therefore takes a off the network while b and the server notice nothing wrong with b's
        // link.
        testing::TcpRelay relay(quint16(server->port()));
        Phone* a = phone(QStringLiteral("1001"), QStringLiteral("rfc2833"),
                         QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(relay.port()));
        Phone* b = phone(QStringLiteral("1002"));
        const QString id = ring(a, b);
        QVERIFY(!id.isEmpty());

        // New connections are refused before the current one is cut. In the other order a could
        // reconnect at once, and there would be no outage to test.
        relay.setRefusing(true);
        relay.cut();
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(QStringLiteral("ended:%1|Connection Error|1").arg(id)), 5000);
        QVERIFY(b->engine->hasPrimaryCall());  // still ringing there
        relay.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("ended:%1|Canceled|1").arg(id)), 5000);
        QVERIFY(!b->engine->hasPrimaryCall());
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered(), 5000);
    }

    // Our connection drops during a call (the far side keeps its own): the call and its
    // media stay, the phone connects and registers again on the back-off table, and the
    // dialog moves to the new connection by a re-INVITE with our Contact, so the far
    // side's requests reach us again. A hang-up during the outage is sent once the
    // connection is back.
    void establishedCallSurvivesLostConnection_data()
    {
        QTest::addColumn<bool>("hangUpDuringOutage");
        QTest::newRow("far side hangs up after the move") << false;
        QTest::newRow("we hang up during the outage") << true;
    }
    // A connected call outlives the loss of its connection, unlike a ringing one. The rows differ
    // in who ends it: b after the dialog has moved, or a while it is still cut off.
    void establishedCallSurvivesLostConnection()
    {
        QFETCH(bool, hangUpDuringOutage);
        testing::TcpRelay relay(quint16(server->port()));
        Phone* a = phone(QStringLiteral("1001"), QStringLiteral("rfc2833"),
                         QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(relay.port()));
        Phone* b = phone(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered(), 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        // Our ACK has reached the far side.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<sip::SipCall*>(b->engine->activeCall())->isConfirmed(), 5000);
        QCOMPARE(b->entries(QStringLiteral("connected:")), QStringList({id}));
        // The guarded pointer becomes null if the media object is deleted, so the check after the
        // cut covers both a deleted and a closed media.
        QPointer<testing::FakeCallMedia> media = a->activeMedia();
        // The number of descriptions b's media was given before the outage. A higher count
        // afterwards shows that a re-INVITE has arrived, even if its SDP is the same.
        const qsizetype offersSeen = b->activeMedia()->remoteSdps.size();

        relay.setRefusing(true);
        relay.cut();
        const QString lost = QStringLiteral("connecting|SIP connection lost \u2022 Retrying...");
        QTRY_VERIFY_WITH_TIMEOUT(a->reg.contains(lost), 5000);
        // The log also holds the registration from before the cut. Searching from the loss onwards
        // keeps that old entry from passing for the new one.
        const qsizetype lossAt = a->reg.lastIndexOf(lost);
        QVERIFY(a->engine->hasPrimaryCall());
        QVERIFY(media && !media->closed);
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
        const QString ended = QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id);
        if (hangUpDuringOutage) {
            // The hang-up counts for the user at once, though no BYE can leave yet. That b still
            // has its call proves the request is outstanding.
            a->engine->hangup();
            QVERIFY(a->saw(ended));
            QVERIFY(b->engine->hasPrimaryCall());
        }

        relay.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(a->reg.mid(lossAt).contains(QStringLiteral("registered|Registered")), 5000);
        // Until then nothing claimed a registration that was not there.
        for (const QString& r : a->reg.mid(lossAt)) {
            // Entries are read from the loss up to the first real registration. One that starts
            // with "registered|" but has another text fails the test, as it would show the phone
            // as registered during the outage.
            if (r == QLatin1String("registered|Registered"))
                break;
            QVERIFY2(!r.startsWith(QLatin1String("registered|")), qPrintable(r));
        }
        if (hangUpDuringOutage) {
            QTRY_VERIFY_WITH_TIMEOUT(b->saw(ended), 5000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(b->activeMedia() && b->activeMedia()->remoteSdps.size() > offersSeen, 5000);
        QCOMPARE(a->callId(), id);
        QVERIFY(a->entries(QStringLiteral("ended:")).isEmpty());
        // The BYE now travels from b to a, so it arrives only if the dialog really points to a's
        // new connection.
        b->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(a->saw(ended), 5000);
    }

    void makeCallWhileInCallIsRefused()
    {
        Phone* a = phone(QStringLiteral("1001"));
        Phone* b = phone(QStringLiteral("1002"));
        Phone* c = phone(QStringLiteral("1003"));
        Phone* d = phone(QStringLiteral("1004"));
        QTRY_VERIFY_WITH_TIMEOUT(a->engine->isRegistered() && b->engine->isRegistered() && c->engine->isRegistered()
                                     && d->engine->isRegistered(),
                                 5000);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        // The refusal is a false result with an explanation in lastCallError, and the call in
        // progress is left alone.
        QVERIFY(!QCoro::waitFor(a->engine->makeCall(QStringLiteral("1003"), false)));
        QCOMPARE(a->engine->lastCallError(),
                 std::optional<QString>(QStringLiteral("A call is already in progress. End it before placing another.")));
        // The first call that reaches c is the one d places afterwards.
        const QString later = d->call(QStringLiteral("1003"));
        QVERIFY(!later.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(c->rang(later), 5000);
        // An INVITE to c sent in spite of the refusal would have been counted as well. Waiting for
        // d's later call gives such a stray time to show up, which an immediate look at c's log
        // would not.
        QCOMPARE(c->entries(QStringLiteral("incoming:")).size(), 1);
        QCOMPARE(a->callId(), id);
        d->engine->hangup();
        a->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(b->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
    }
};

QUORVEX_TEST_MAIN(TestCallsKamailio)
#include "tst_calls_kamailio.moc"
