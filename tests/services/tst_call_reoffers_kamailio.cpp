// Re-offers from a far side that keeps the call's transport as a browser does, through the
// real SIP server with real media: the far side holds and resumes, changes the codec, and
// we hold, on calls either side placed; every description we send keeps the DTLS role, the
// fingerprint and the ICE credentials, and audio goes both ways after each. A codec change
// before the media is connected never holds the UI thread: it is answered at once.

#include "config/timing.h"
#include "media/media_runtime.h"
#include "media/media_sdp.h"
#include "media/media_session.h"
#include "sip/sip_call.h"
#include "support/call_harness.h"
#include "support/dtls_certificate.h"
#include "support/elements_added.h"
#include "support/media_listening.h"
#include "support/sdp_edits.h"
#include "support/sip_test_peer.h"
#include "support/strict_far_side.h"
#include "support/test_main.h"
#include "support/ui_thread_watch.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUdpSocket>

#include <gst/gst.h>

#include <atomic>

using namespace quorvex;
using namespace quorvex::media;
using namespace std::chrono_literals;

namespace {

using Phone = testing::TestPhone;

constexpr double kOurTone = 440;
constexpr double kFarTone = 1000;
const QString kPeerDomain = testing::KamailioHarness::kDomain;

// A far side's description by hand: one audio section `mid` with `rtpmaps` ("<pt>
// <name>/<rate>"), ICE credentials and a DTLS fingerprint of its own, and one host candidate
// at `port`.
QString handWritten(quint16 port, const QString& setup, int version, const QStringList& rtpmaps,
                    const QString& mid = QStringLiteral("0"))
{
    QStringList types;
    for (const QString& r : rtpmaps)
        types << r.section(QLatin1Char(' '), 0, 0);
    QStringList fingerprint;
    for (int i = 0; i < 32; ++i)
        fingerprint << QStringLiteral("%1").arg((i * 37 + 11) % 256, 2, 16, QLatin1Char('0')).toUpper();
    QStringList l{QStringLiteral("v=0"), QStringLiteral("o=- 4242 %1 IN IP4 127.0.0.1").arg(version), QStringLiteral("s=-"),
                  QStringLiteral("t=0 0"), QStringLiteral("a=group:BUNDLE ") + mid,
                  QStringLiteral("m=audio %1 UDP/TLS/RTP/SAVPF %2").arg(port).arg(types.join(QLatin1Char(' '))),
                  QStringLiteral("c=IN IP4 127.0.0.1"), QStringLiteral("a=mid:") + mid, QStringLiteral("a=ice-ufrag:farx"),
                  QStringLiteral("a=ice-pwd:farpasswordfarpassword12"),
                  QStringLiteral("a=fingerprint:sha-256 ") + fingerprint.join(QLatin1Char(':')),
                  QStringLiteral("a=setup:") + setup, QStringLiteral("a=rtcp-mux"), QStringLiteral("a=sendrecv")};
    for (const QString& r : rtpmaps)
        l << QStringLiteral("a=rtpmap:") + r;
    l << QStringLiteral("a=candidate:1 1 UDP 2130706431 127.0.0.1 %1 typ host").arg(port);
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Counts the buffers the calls' audio paths made while it lives hand to webrtcbin: once one
// has gone in before ICE and DTLS are up, its streaming thread waits inside webrtcbin.
class AudioIntoWebrtc {
public:
    int buffers() const { return m_buffers.load(); }

private:
    std::atomic<int> m_buffers{0};
    testing::ElementsAdded m_paths{[this](GstElement* element) {
        if (g_strcmp0(GST_OBJECT_NAME(element), "audio-send") != 0)
            return;
        GstPad* out = gst_element_get_static_pad(element, "src");
        gst_pad_add_probe(
            out, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer counter) {
                static_cast<std::atomic<int>*>(counter)->fetch_add(1);
                return GST_PAD_PROBE_OK;
            },
            &m_buffers, nullptr);
        gst_object_unref(out);
    }};
};

// The final answer to the request with CSeq `seq`, when it came.
std::optional<sip::SipMessage> finalAnswer(const testing::SipTestPeer& peer, quint32 seq)
{
    for (const sip::SipMessage& r : peer.responses)
        if (r.statusCode >= 200 && r.cseq() && r.cseq()->number == seq)
            return r;
    return std::nullopt;
}

} // namespace

class TestCallReoffersKamailio : public QObject {
    Q_OBJECT

    testing::CallHarness calls;

    // Both hear the other's tone from now on.
    static bool talking(Phone* a, Phone* b)
    {
        const qint64 aHeard = a->probe().toneBuffers, bHeard = b->probe().toneBuffers;
        return QTest::qWaitFor([&] { return a->hearsAgain(aHeard) && b->hearsAgain(bHeard); }, 8000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }
    void init()
    {
        Timing::reset();
        testing::useSipServerTimings();
        QUORVEX_START_SIP_SERVER(calls.start({QStringLiteral("1001"), QStringLiteral("1002")}));
    }
    void cleanup()
    {
        calls.reset();
        Timing::reset();
    }

    // The far side holds and resumes, changes the codec (a PCMU-only re-offer, as a PBX that
    // re-bridges the call sends), and we hold and resume, on a call we placed and on one the
    // far side placed. On a call we placed we are the DTLS server: webrtcbin answered the far
    // side's re-offers with setup:active, a switch a browser refuses (it then ends the call).
    void reoffersKeepTheTransport_data()
    {
        QTest::addColumn<bool>("wePlace");
        QTest::newRow("we placed the call") << true;
        QTest::newRow("the far side placed the call") << false;
    }
    void reoffersKeepTheTransport()
    {
        QFETCH(bool, wePlace);
        Phone* we = calls.startPhone(Phone::withTones(QStringLiteral("1001"), kOurTone, kFarTone, testing::makeDtlsCertificate()));
        Phone* far = calls.startPhone(testing::strictPhone(QStringLiteral("1002"), kFarTone, kOurTone, testing::makeDtlsCertificate()));
        testing::FarSideChecks& checks = testing::checksOf(far);
        const QString id = wePlace ? testing::CallHarness::connect(we, far) : testing::CallHarness::connect(far, we);
        QVERIFY(!id.isEmpty());
        QVERIFY(talking(we, far));
        MediaSession* ours = we->session();
        const QString setup = sdp::transportAttribute(ours->localDescription(), QStringLiteral("setup"));
        QCOMPARE(setup, wePlace ? QStringLiteral("actpass") : QStringLiteral("active"));

        // The far side holds, then resumes.
        far->engine->setHold(true);
        QTRY_COMPARE_WITH_TIMEOUT(ours->direction(), MediaDirection::RecvOnly, 5000);
        QVERIFY2(checks.refusals.isEmpty(), qPrintable(checks.refusals.join(QLatin1Char('\n'))));
        const QString role = wePlace ? QStringLiteral("passive") : QStringLiteral("active");
        QCOMPARE(sdp::transportAttribute(ours->localDescription(), QStringLiteral("setup")), role);
        far->engine->setHold(false);
        QTRY_COMPARE_WITH_TIMEOUT(ours->direction(), MediaDirection::SendRecv, 5000);
        QVERIFY(talking(we, far));

        // The far side changes the codec.
        checks.nextOffer = [](const QString& offer) { return testing::withOnlyCodec(offer, QStringLiteral("PCMU"), 0); };
        qobject_cast<sip::SipCall*>(far->engine->activeCall())->transportRestored();
        QTRY_COMPARE_WITH_TIMEOUT(far->session()->codec(), QStringLiteral("PCMU"), 5000);
        QCOMPARE(ours->codec(), QStringLiteral("PCMU"));
        QVERIFY(talking(we, far));

        // We hold and resume: our offers name our role too.
        we->engine->setHold(true);
        QTRY_COMPARE_WITH_TIMEOUT(far->session()->direction(), MediaDirection::RecvOnly, 5000);
        QCOMPARE(sdp::transportAttribute(ours->localDescription(), QStringLiteral("setup")), role);
        we->engine->setHold(false);
        QTRY_COMPARE_WITH_TIMEOUT(far->session()->direction(), MediaDirection::SendRecv, 5000);
        QVERIFY(talking(we, far));

        QVERIFY2(checks.refusals.isEmpty(), qPrintable(checks.refusals.join(QLatin1Char('\n'))));
        QCOMPARE(ours->state(), MediaSession::State::Connected);
        QVERIFY(testing::CallHarness::hangUp(we, far, id));
    }

    // A far side that re-offers another codec (PCMU only) through the SIP server, with our
    // microphone's stream already waiting inside webrtcbin: before the media is connected
    // (the far side's candidate answers nothing, so ICE and DTLS never complete) and after.
    // Before, the answer is 491 at once and the call goes on as it was (a hold is taken
    // then); after, a 200 in the new codec, and audio both ways. Either way within a second, with the UI thread turning
    // all along: the codec change used to wait on the streaming thread that webrtcbin holds
    // until DTLS is up, and froze the program for good.
    void codecChangeNeverHoldsTheUiThread_data()
    {
        QTest::addColumn<bool>("wePlace");
        QTest::addColumn<bool>("connects");
        QTest::newRow("we placed, never connected") << true << false;
        QTest::newRow("far side placed, never connected") << false << false;
        QTest::newRow("we placed, connected") << true << true;
        QTest::newRow("far side placed, connected") << false << true;
    }
    void codecChangeNeverHoldsTheUiThread()
    {
        QFETCH(bool, wePlace);
        QFETCH(bool, connects);
        const testing::UiThreadWatch watch;
        const AudioIntoWebrtc sent;
        Phone* we = calls.phone(Phone::withTones(QStringLiteral("1001"), kOurTone, kFarTone));
        QVERIFY(we->engine->isRegistered());
        testing::SipTestPeer peer(calls.server->wsUrl(), QStringLiteral("1002"), QStringLiteral("secret-1002"), kPeerDomain);
        peer.onRequest = [](sip::SipServerTransaction* t) {
            if (t->request().method == "BYE")
                t->respond(t->makeResponse(200, "OK"));
        };
        peer.start();
        QTRY_VERIFY_WITH_TIMEOUT(peer.isRegistered(), 5000);

        // The far side's media: real, with a browser's checks, or a description whose
        // candidate takes the connectivity checks and answers none.
        QUdpSocket nowhere;
        QVERIFY(nowhere.bind(QHostAddress::LocalHost, 0));
        const QString opus = QStringLiteral("%1 opus/48000/2").arg(sdp::codecSpec(QStringLiteral("opus"))->payloadType);
        auto farSounds = std::make_shared<TestMediaFactory>(kFarTone, kOurTone);
        MediaSessionOptions options;
        options.echoCancellation = options.noiseSuppression = options.autoGainControl = false;
        options.factory = farSounds;
        options.localAddresses = {QStringLiteral("127.0.0.1")};
        options.certificatePem = testing::makeDtlsCertificate();
        auto checks = std::make_shared<testing::FarSideChecks>();
        testing::StrictCallMedia far(options, checks);
        QString mid = QStringLiteral("0"); // the audio section's, as the call's first offer named it
        const auto farAnswer = [&](const QString& offer) {
            mid = sdp::sectionMids(offer).value(0);
            if (connects)
                return QCoro::waitFor(far.createAnswer(offer, MediaDirection::SendRecv));
            return handWritten(nowhere.localPort(), QStringLiteral("active"), 1,
                               {opus, QStringLiteral("110 telephone-event/48000")}, mid);
        };
        const auto farOffer = [&] {
            if (connects)
                return QCoro::waitFor(far.createOffer(MediaDirection::SendRecv));
            return handWritten(nowhere.localPort(), QStringLiteral("actpass"), 1,
                               {opus, QStringLiteral("0 PCMU/8000"), QStringLiteral("110 telephone-event/48000")});
        };

        std::optional<sip::SipDialog> dialog;
        if (wePlace) {
            const QString id = we->call(QStringLiteral("1002"));
            QVERIFY(!id.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!peer.transactions.isEmpty() && peer.transactions.first(), 5000);
            sip::SipServerTransaction* invite = peer.transactions.first();
            dialog = peer.answer(invite, 200, farAnswer(QString::fromUtf8(invite->request().body)));
            QTRY_VERIFY_WITH_TIMEOUT(!peer.acks.isEmpty(), 5000);
        } else {
            sip::SipMessage invite = peer.request("INVITE", "sip:1001@" + kPeerDomain.toUtf8());
            invite.addHeader("Content-Type", "application/sdp");
            invite.body = farOffer().toUtf8();
            peer.send(invite);
            QTRY_VERIFY_WITH_TIMEOUT(we->sawPrefix(QStringLiteral("incoming:")), 5000);
            QCoro::waitFor(we->engine->answerIncoming(false));
            std::optional<sip::SipMessage> ok;
            const auto accepted = [&] {
                for (const sip::SipMessage& r : peer.responses)
                    if (r.statusCode == 200 && r.cseq() && r.cseq()->method == "INVITE")
                        ok = r;
                return ok.has_value();
            };
            QTRY_VERIFY_WITH_TIMEOUT(accepted(), 5000);
            if (connects)
                QVERIFY(QCoro::waitFor(far.setRemoteAnswer(QString::fromUtf8(ok->body))));
            dialog = peer.acknowledge(*ok);
        }
        QVERIFY(dialog);
        auto* call = qobject_cast<sip::SipCall*>(we->engine->activeCall());
        QVERIFY(call);
        QTRY_VERIFY_WITH_TIMEOUT(call->isConfirmed(), 5000);
        MediaSession* ours = we->session();
        if (connects) {
            QTRY_VERIFY_WITH_TIMEOUT(we->probe().toneBuffers > 10 && farSounds->probe()->toneBuffers > 10, 8000);
        } else {
            // Our microphone's stream went into webrtcbin, which holds it with the streaming
            // thread inside.
            QTRY_VERIFY_WITH_TIMEOUT(sent.buffers() > 0, 8000);
            QVERIFY(ours->state() != MediaSession::State::Connected);
        }
        const QString remoteBefore = ours->remoteDescription();

        QString reoffer;
        if (connects)
            reoffer = testing::withOnlyCodec(farOffer(), QStringLiteral("PCMU"), 0);
        else
            reoffer = handWritten(nowhere.localPort(), QStringLiteral("actpass"), 2,
                                  {QStringLiteral("0 PCMU/8000"), QStringLiteral("126 telephone-event/8000")}, mid);
        QElapsedTimer clock;
        clock.start();
        qint64 tickedAt = -1;
        QTimer::singleShot(50, this, [&] { tickedAt = clock.elapsed(); });
        peer.sendInDialog(*dialog, "INVITE", {{"Content-Type", "application/sdp"}}, reoffer.toUtf8());
        const quint32 seq = peer.sent.last().cseq()->number;
        std::optional<sip::SipMessage> answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer = finalAnswer(peer, seq)), 8000);
        const qint64 answeredAt = clock.elapsed();
        QVERIFY2(answeredAt < 1000, qPrintable(QStringLiteral("answered after %1 ms").arg(answeredAt)));
        QTRY_VERIFY_WITH_TIMEOUT(tickedAt >= 0, 1000);
        QVERIFY2(tickedAt < 1000, qPrintable(QStringLiteral("a 50 ms timer fired after %1 ms").arg(tickedAt)));

        if (!connects) {
            QCOMPARE(answer->statusCode, 491);
            QCOMPARE(ours->codec(), QStringLiteral("OPUS"));
            QCOMPARE(ours->remoteDescription(), remoteBefore);
            QVERIFY(we->entries(QStringLiteral("ended:")).isEmpty());

            // A hold in the codec of the call needs nothing of the streaming thread: taken at once.
            QString hold = handWritten(nowhere.localPort(), QStringLiteral("actpass"), 3,
                                       {opus, QStringLiteral("110 telephone-event/48000")}, mid);
            hold.replace(QLatin1String("a=sendrecv"), QLatin1String("a=sendonly"));
            clock.restart();
            peer.sendInDialog(*dialog, "INVITE", {{"Content-Type", "application/sdp"}}, hold.toUtf8());
            const quint32 holdSeq = peer.sent.last().cseq()->number;
            QTRY_VERIFY_WITH_TIMEOUT((answer = finalAnswer(peer, holdSeq)), 8000);
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("answered after %1 ms").arg(clock.elapsed())));
            QCOMPARE(answer->statusCode, 200);
            peer.acknowledge(*answer);
            QCOMPARE(ours->direction(), MediaDirection::RecvOnly);
            QCOMPARE(sdp::transportAttribute(QString::fromUtf8(answer->body), QStringLiteral("setup")),
                     wePlace ? QStringLiteral("passive") : QStringLiteral("active"));
            QTRY_VERIFY_WITH_TIMEOUT(we->saw(QStringLiteral("heldby:1")), 5000);
        } else {
            QCOMPARE(answer->statusCode, 200);
            peer.acknowledge(*answer);
            QVERIFY(QCoro::waitFor(far.setRemoteAnswer(QString::fromUtf8(answer->body))));
            QCOMPARE(ours->codec(), QStringLiteral("PCMU"));
            QCOMPARE(far.session()->codec(), QStringLiteral("PCMU"));
            const qint64 ourHeard = we->probe().toneBuffers, farHeard = farSounds->probe()->toneBuffers;
            QTRY_VERIFY_WITH_TIMEOUT(we->probe().toneBuffers > ourHeard + 5 && farSounds->probe()->toneBuffers > farHeard + 5, 8000);
            QVERIFY2(checks->refusals.isEmpty(), qPrintable(checks->refusals.join(QLatin1Char('\n'))));
        }
        we->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(we->sawPrefix(QStringLiteral("ended:")), 5000);
        far.close();
    }
};

QUORVEX_TEST_MAIN(TestCallReoffersKamailio)
#include "tst_call_reoffers_kamailio.moc"
