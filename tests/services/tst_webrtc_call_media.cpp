/*
 * Checks how a call's settings become media session options, how default candidates get into the
 * SDP, and how two call ends in one process negotiate and carry audio over loopback. The two ends
 * are built with mirrored tones, so each probe listens for the tone the other end sends. The tests
 * pass descriptions by hand in the order signalling would: offer from a, answer from b, then the
 * answer back to a, and only after that can media flow. The candidate tests work on SDP text alone
 * and need no session.
 */
#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_sdp.h"
#include "media/media_session.h"
#include "services/webrtc_call_media.h"
#include "support/media_listening.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace quorvex::media;

namespace {

// One end of a call together with the test factory behind it. The media is declared last and so is
// destroyed first, while the factory and its probe still exist.
struct Side {
    std::shared_ptr<TestMediaFactory> elements;
    std::unique_ptr<sip::CallMedia> media;
    // The cast is unchecked. It holds because makeSide takes the media from a
    // WebRtcCallMediaFactory.
    WebRtcCallMedia* webrtc() const { return static_cast<WebRtcCallMedia*>(media.get()); }
    AudioProbe& probe() const { return *elements->probe(); }
};

// Echo cancellation, noise suppression and gain control are switched off because they could change
// or remove a steady test tone before the far side hears it.
sip::CallMediaConfig quietConfig(bool video = false)
{
    sip::CallMediaConfig c;
    c.video = video;
    QVariantMap audio{{QStringLiteral("echoCancellation"), false},
                      {QStringLiteral("noiseSuppression"), false},
                      {QStringLiteral("autoGainControl"), false}};
    c.mediaConstraints = {{QStringLiteral("audio"), audio}, {QStringLiteral("video"), video}};
    return c;
}

// For a pair, swap the two frequencies, as in makeSide(440, 1000) and makeSide(1000, 440). The
// factory is a local that is gone on return, while the shared elements live on in the Side so the
// test can read the probe.
Side makeSide(double tone, double expect, const sip::CallMediaConfig& config = quietConfig())
{
    Side s;
    s.elements = std::make_shared<TestMediaFactory>(tone, expect);
    WebRtcCallMediaFactory factory(s.elements, {QStringLiteral("127.0.0.1")});
    s.media = factory.create(config);
    return s;
}

} // namespace

class TestWebRtcCallMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // An empty text means that everything needed was found; otherwise the text becomes the
        // failure message. A failure here keeps the test functions from running.
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }
    void init() { Timing::reset(); }

    void optionsFollowTheCallConfig()
    {
        // No elements are needed, since optionsFor only translates the settings and no session is
        // created.
        WebRtcCallMediaFactory factory(nullptr, {QStringLiteral("127.0.0.1")});
        sip::CallMediaConfig c;
        c.iceServers = {{{QStringLiteral("urls"), QStringLiteral("turn:relay.example:3478")},
                         {QStringLiteral("username"), QStringLiteral("u")},
                         {QStringLiteral("credential"), QStringLiteral("p")}}};
        c.iceTransportPolicy = sip::SipIceTransportPolicy::Relay;
        c.preferredCodec = QStringLiteral("pcma");
        c.audioOutputId = QStringLiteral("out-2");
        // Noise suppression is the odd one out, so reading all three switches from the same key
        // would fail the checks below.
        c.mediaConstraints = {{QStringLiteral("audio"), QVariantMap{{QStringLiteral("echoCancellation"), false},
                                                                    {QStringLiteral("noiseSuppression"), true},
                                                                    {QStringLiteral("autoGainControl"), false}}},
                              {QStringLiteral("video"), QVariantMap{{QStringLiteral("facingMode"), QStringLiteral("user")}}}};
        const MediaSessionOptions o = factory.optionsFor(c);
        QCOMPARE(o.iceServers, c.iceServers);
        QCOMPARE(o.transportPolicy, IceTransportPolicy::Relay);
        QCOMPARE(o.preferredCodec, QStringLiteral("pcma"));
        QCOMPARE(o.audioOutputId, QStringLiteral("out-2"));
        QVERIFY(!o.echoCancellation);
        QVERIFY(o.noiseSuppression);
        QVERIFY(!o.autoGainControl);
        // The video flag of the config is left at its default, and the plain config below shows
        // that this default gives no video. The facingMode map alone must turn it on.
        QVERIFY(o.video);  // the camera constraints ask for it
        QCOMPARE(o.localAddresses, QStringList{QStringLiteral("127.0.0.1")});

        sip::CallMediaConfig plain;
        QCOMPARE(factory.optionsFor(plain).transportPolicy, IceTransportPolicy::All);
        QVERIFY(!factory.optionsFor(plain).video);
    }

    void defaultCandidateInConnectionLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("mLine");
        QTest::addColumn<QString>("cLine");
        const QString host = QStringLiteral("a=candidate:1 1 UDP 2015364095 127.0.0.1 36761 typ host\r\n");
        const QString tcp = QStringLiteral("a=candidate:2 1 TCP 1015022591 10.0.0.2 9 typ host tcptype active\r\n");
        const QString rtcp = QStringLiteral("a=candidate:1 2 UDP 2015364094 127.0.0.1 36762 typ host\r\n");
        const QString srflx = QStringLiteral("a=candidate:3 1 UDP 1679819007 203.0.113.7 50000 typ srflx raddr 127.0.0.1 rport 36761\r\n");
        const QString relay = QStringLiteral("a=candidate:4 1 UDP 25108223 198.51.100.9 61000 typ relay raddr 203.0.113.7 rport 50000\r\n");
        const QString v6 = QStringLiteral("a=candidate:5 1 UDP 2015364095 ::1 4000 typ host\r\n");
        // The TCP and the RTCP candidate come first on purpose: taking simply the first line would
        // give port 9 or 36762 instead of 36761.
        QTest::newRow("host") << tcp + rtcp + host << "m=audio 36761 UDP/TLS/RTP/SAVPF 111" << "c=IN IP4 127.0.0.1";
        // The type decides and not the priority: srflx wins with 1679819007 against 2015364095 for
        // the host candidate.
        QTest::newRow("srflx over host") << host + srflx << "m=audio 50000 UDP/TLS/RTP/SAVPF 111" << "c=IN IP4 203.0.113.7";
        // The relay candidate wins from the middle of the list with the lowest priority of the
        // three, so neither position nor priority can explain the result.
        QTest::newRow("relay over all") << host + relay + srflx << "m=audio 61000 UDP/TLS/RTP/SAVPF 111" << "c=IN IP4 198.51.100.9";
        QTest::newRow("ipv6") << v6 << "m=audio 4000 UDP/TLS/RTP/SAVPF 111" << "c=IN IP6 ::1";
        QTest::newRow("no candidates") << tcp << "m=audio 9 UDP/TLS/RTP/SAVPF 111" << "c=IN IP4 0.0.0.0";
    }
    void defaultCandidateInConnectionLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, mLine);
        QFETCH(QString, cLine);
        const QString head = QStringLiteral("v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0 video1\r\n");
        const QString audio = QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\n") + section;
        // A bundle-only section keeps port 0 and its address.
        const QString video = QStringLiteral("m=video 0 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=bundle-only\r\n");
        const QString out = sdp::withDefaultCandidates(head + audio + video);
        const QStringList lines = out.split(QStringLiteral("\r\n"));
        // The search compares whole lines, so the port must match exactly, and the next check
        // expects the connection line directly below it.
        const int m = lines.indexOf(QStringLiteral("m=audio ") + mLine.mid(8));
        QVERIFY2(m >= 0, qPrintable(out));
        QCOMPARE(lines[m + 1], cLine);
        QVERIFY(out.contains(QLatin1String("m=video 0 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\n")));
        QVERIFY(out.contains(QLatin1String("o=- 1 0 IN IP4 0.0.0.0")));
        // One connection line for each of the two sections: the audio one is replaced, not added a
        // second time.
        QCOMPARE(out.count(QLatin1String("c=")), 2);
    }

    void renegotiationKeepsTheCandidates()
    {
        const QString head = QStringLiteral("v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n");
        const QString first = head + QStringLiteral("m=audio 40000 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 127.0.0.1\r\na=sendrecv\r\n"
                                                    "a=candidate:1 1 UDP 2015364095 127.0.0.1 40000 typ host\r\n");
        // The new offer starts with placeholders again and has no candidates of its own; only its
        // direction differs in substance from the first.
        const QString reoffer = head + QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=sendonly\r\n");
        // The second argument is the earlier description. Port 40000, the address and the
        // candidate line come from it, while a=sendonly must stay as the new offer has it.
        const QString out = sdp::withDefaultCandidates(reoffer, first);
        QVERIFY2(out.contains(QLatin1String("m=audio 40000 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 127.0.0.1\r\na=sendonly\r\n"
                                            "a=candidate:1 1 UDP 2015364095 127.0.0.1 40000 typ host\r\n")),
                 qPrintable(out));
        QCOMPARE(sdp::withDefaultCandidates(reoffer), reoffer);  // nothing to carry over
    }

    void streamsAnnouncedAndStatsMapped()
    {
        Side a = makeSide(440, 1000);
        Side b = makeSide(1000, 440);
        // The spies have to be in place before the offer and the answer are created, because the
        // local stream is already announced by then.
        QSignalSpy aStreams(a.media.get(), &sip::CallMedia::streamAdded);
        QSignalSpy bStreams(b.media.get(), &sip::CallMedia::streamAdded);
        const QString offer = QCoro::waitFor(a.media->createOffer(MediaDirection::SendRecv));
        QVERIFY2(!offer.isEmpty(), qPrintable(a.media->lastError()));
        QCOMPARE(aStreams.size(), 1);
        // The first value tells the two streams apart: false for the local one here, true for the
        // far side's further down.
        QCOMPARE(aStreams.at(0), (QVariantList{false, true, false}));
        const QString answer = QCoro::waitFor(b.media->createAnswer(offer, MediaDirection::SendRecv));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.media->lastError()));
        QVERIFY(QCoro::waitFor(a.media->setRemoteAnswer(answer)));
        // Each end must keep exactly the text that was exchanged, so the strings are compared
        // whole.
        QCOMPARE(a.media->localDescription(), offer);
        QCOMPARE(a.media->remoteDescription(), answer);
        QCOMPARE(b.media->remoteDescription(), offer);

        // Both directions have to carry the tone; more than 10 buffers on each side rules out a
        // single chance hit.
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 10 && b.probe().toneBuffers > 10, 8000);
        // The local stream once, then the far side's on its first track.
        QTRY_COMPARE_WITH_TIMEOUT(aStreams.size(), 2, 5000);
        QCOMPARE(aStreams.at(1), (QVariantList{true, true, false}));
        QTRY_COMPARE_WITH_TIMEOUT(bStreams.size(), 2, 5000);
        QVERIFY(!a.media->setCameraEnabled(false));  // audio only: no camera

        // The reports fill in as RTCP arrives.
        QStringList types;
        // Called anew on each try, so the list is cleared first. It lives outside the lambda so
        // that a timeout can print the types seen last.
        const auto readTypes = [&] {
            types.clear();
            for (const auto& r : QCoro::waitFor(a.media->getStats()))
                types << r.type;
            return types.contains(QStringLiteral("inbound-rtp")) && types.contains(QStringLiteral("codec"));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(readTypes(), qPrintable(types.join(',')), 8000);

        // The same reports through the reader the quality monitor uses.
        const auto session = a.webrtc()->session();
        QVERIFY(session);
        QCOMPARE(session->codec(), QStringLiteral("OPUS"));
        a.media->close();
        // After close the request must still finish, with an empty list, and not wait for a
        // session that has ended.
        QVERIFY(QCoro::waitFor(a.media->getStats()).isEmpty());
    }

    // A call we hold answers the far side's re-offer with what both allow, and a holding
    // side sends silence: the microphone reaches the far side at no time of the call.
    void answerNarrowedByWantedDirection_data()
    {
        using testing::Heard;
        QTest::addColumn<MediaDirection>("offered");
        QTest::addColumn<MediaDirection>("wanted");
        QTest::addColumn<QString>("answered");
        // What a hears comes from b and the other way round. Silence means that media arrives
        // without the tone, Nothing that no media arrives.
        QTest::addColumn<Heard>("aHears");
        QTest::addColumn<Heard>("bHears");
        using D = MediaDirection;
        // Here b holds the call: its answer is sendonly, so a receives silence from b, and b
        // receives nothing because a may no longer send.
        QTest::newRow("sendrecv / sendonly") << D::SendRecv << D::SendOnly << "a=sendonly" << Heard::Silence << Heard::Nothing;
        // Both ends only want to send, so neither would receive the other's media. No direction is
        // left in common and the answer is inactive.
        QTest::newRow("sendonly / sendonly") << D::SendOnly << D::SendOnly << "a=inactive" << Heard::Nothing << Heard::Nothing;
        QTest::newRow("sendrecv / inactive") << D::SendRecv << D::Inactive << "a=inactive" << Heard::Nothing << Heard::Nothing;
        // Here a is the holding side. The answer turns its sendonly into recvonly as seen from b,
        // although b wanted both directions, and b gets silence instead of the tone.
        QTest::newRow("sendonly / sendrecv") << D::SendOnly << D::SendRecv << "a=recvonly" << Heard::Nothing << Heard::Silence;
    }
    void answerNarrowedByWantedDirection()
    {
        using testing::Heard;
        QFETCH(MediaDirection, offered);
        QFETCH(MediaDirection, wanted);
        QFETCH(QString, answered);
        QFETCH(Heard, aHears);
        QFETCH(Heard, bHears);
        Side a = makeSide(440, 1000);
        Side b = makeSide(1000, 440);
        const QString offer = QCoro::waitFor(a.media->createOffer(offered));
        QVERIFY(!offer.isEmpty());
        const QString answer = QCoro::waitFor(b.media->createAnswer(offer, wanted));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.media->lastError()));
        QVERIFY2(answer.contains(answered), qPrintable(answer));
        QVERIFY(QCoro::waitFor(a.media->setRemoteAnswer(answer)));
        // mid(2) cuts off the "a=", so "a=sendonly" is compared as "sendonly" with the direction
        // the session itself has taken on, not just with the text of its answer.
        QCOMPARE(directionName(b.webrtc()->session()->direction()), answered.mid(2));

        // Media flows as negotiated once the connection is up.
        QVERIFY(testing::waitInMediaTime(a.probe(), 800, [&] {
            return a.webrtc()->session()->state() == MediaSession::State::Connected;
        }));
        // The listening end's probe goes first and the sending end's second, so the two calls
        // check the two directions separately.
        QVERIFY(testing::gets(a.probe(), b.probe(), aHears));
        QVERIFY(testing::gets(b.probe(), a.probe(), bHears));
        // Not a buffer of either microphone, from the start of the call.
        QCOMPARE(a.probe().toneBuffers.load(), 0);
        QCOMPARE(b.probe().toneBuffers.load(), 0);
    }
};

QUORVEX_TEST_MAIN(TestWebRtcCallMedia)
#include "tst_webrtc_call_media.moc"
