#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "media/video_renderer.h"
#include "test_main.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace quorvex;
using namespace quorvex::media;
using namespace std::chrono_literals;

namespace {

struct Peer {
    std::shared_ptr<TestMediaFactory> factory;
    std::unique_ptr<MediaSession> session;
    AudioProbe& probe() const { return *factory->probe(); }
};

Peer makePeer(double tone, double expect, MediaSessionOptions options = {})
{
    Peer p;
    p.factory = std::make_shared<TestMediaFactory>(tone, expect);
    options.factory = p.factory;
    options.localAddresses = {QStringLiteral("127.0.0.1")};
    if (options.preferredCodec.isEmpty())
        options.preferredCodec = QStringLiteral("auto");
    p.session = std::make_unique<MediaSession>(options);
    return p;
}

MediaSessionOptions quiet(QString codec = QStringLiteral("auto"), bool video = false)
{
    MediaSessionOptions o;
    o.echoCancellation = o.noiseSuppression = o.autoGainControl = false;
    o.preferredCodec = std::move(codec);
    o.video = video;
    return o;
}

// Offer from a, answer from b, answer back to a.
bool negotiate(Peer& a, Peer& b, MediaDirection direction = MediaDirection::SendRecv)
{
    const QString offer = QCoro::waitFor(a.session->createOffer(direction));
    if (offer.isEmpty())
        return false;
    const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
    if (answer.isEmpty())
        return false;
    return QCoro::waitFor(a.session->setRemoteAnswer(answer));
}

// Tone buffers that arrive at `p` within `ms`.
qint64 toneDuring(const Peer& p, int ms)
{
    const qint64 before = p.probe().toneBuffers.load();
    QTest::qWait(ms);
    return p.probe().toneBuffers.load() - before;
}

constexpr double kToneA = 440;
constexpr double kToneB = 1000;

} // namespace

class TestMediaSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }
    void init() { Timing::reset(); }

    void audioFlowsBothWays_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("auto") << "auto" << "OPUS";
        QTest::newRow("pcmu") << "pcmu" << "PCMU";
        QTest::newRow("pcma") << "pcma" << "PCMA";
        if (MediaRuntime::hasElement("avenc_g722"))
            QTest::newRow("g722") << "g722" << "G722";
    }
    void audioFlowsBothWays()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, encoding);
        Peer a = makePeer(kToneA, kToneB, quiet(preferred));
        Peer b = makePeer(kToneB, kToneA, quiet(preferred));
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY2(!offer.isEmpty(), qPrintable(a.session->lastError()));
        // The preferred codec leads the offer; DTLS-SRTP, bundle, rtcp-mux, full candidates.
        const auto offered = sdp::formats(offer, QStringLiteral("audio"));
        QVERIFY(!offered.isEmpty());
        QCOMPARE(offered.first().encoding, encoding);
        QVERIFY(offer.contains(QLatin1String("UDP/TLS/RTP/SAVPF")));
        QVERIFY(offer.contains(QLatin1String("a=fingerprint:sha-256")));
        QVERIFY(offer.contains(QLatin1String("a=rtcp-mux")));
        QVERIFY(offer.contains(QLatin1String("a=group:BUNDLE")));
        QVERIFY(offer.contains(QLatin1String("a=setup:actpass")));
        QVERIFY(offer.contains(QLatin1String("a=candidate:")));
        QVERIFY(offer.contains(QLatin1String("telephone-event/")));

        const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QCOMPARE(sdp::formats(answer, QStringLiteral("audio")).first().encoding, encoding);
        QVERIFY(answer.contains(QLatin1String("a=candidate:")));
        QVERIFY(answer.contains(QLatin1String("telephone-event/")));
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));
        QCOMPARE(a.session->codec(), encoding);
        QCOMPARE(b.session->codec(), encoding);

        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 20, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > 20, 8000);
        QCOMPARE(a.session->state(), MediaSession::State::Connected);
        QCOMPARE(a.session->remoteStream()->audioTracks().size(), 1);
        QCOMPARE(b.session->localStream()->audioTracks().size(), 1);
    }
};

QUORVEX_TEST_MAIN(TestMediaSession)
#include "tst_media_session.moc"
