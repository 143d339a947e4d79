#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "services/webrtc_call_media.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>

using namespace quorvex;

// GStreamer's start on a machine that has never run it rescans every plugin (10 to 13 s
// were seen). The program starts it on a worker thread; nothing on the UI thread waits for
// it, neither the spare media made at registration nor an incoming call's offer check nor
// the first call's media, which awaits the start instead. Its own process: GStreamer has
// not started when the test begins, and the worker's start is held back until the test
// lets it go, so a UI-thread path that started GStreamer itself would show at once.
class TestMediaStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingOnTheUiThreadWaitsForTheStart()
    {
        QVERIFY(!gst_is_initialized());
        // The worker that would start GStreamer waits behind this one.
        QSemaphore held;
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([&held] { held.acquire(); });

        WebRtcCallMediaFactory factory(std::make_shared<media::TestMediaFactory>(440, 1000),
                                       QStringList{QStringLiteral("127.0.0.1")});
        sip::CallMediaConfig config;
        config.mediaConstraints = {{QStringLiteral("audio"),
                                    QVariantMap{{QStringLiteral("echoCancellation"), false},
                                                {QStringLiteral("noiseSuppression"), false},
                                                {QStringLiteral("autoGainControl"), false}}},
                                   {QStringLiteral("video"), false}};
        // Registered: the next call's media is made ahead.
        factory.keepSpare(config);
        // An incoming call whose offer leads with G.722 is checked before it rings.
        const QString offer = QStringLiteral(
            "v=0\r\no=- 7 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 9 0\r\n"
            "c=IN IP4 127.0.0.1\r\na=ice-ufrag:u1\r\na=ice-pwd:p1p1p1p1p1p1p1p1p1p1p1\r\n"
            "a=fingerprint:sha-256 AB:CD\r\na=rtpmap:9 G722/8000\r\na=rtpmap:0 PCMU/8000\r\n");
        QCOMPARE(factory.offerRefusal(offer), std::nullopt);
        // The audio outputs are listed once GStreamer runs.
        QVERIFY(factory.audioOutputs().isEmpty());
        // The first call: its media is made and asked for an offer.
        std::unique_ptr<sip::CallMedia> media = factory.create(config);
        QCoro::Task<QString> offering = media->createOffer(MediaDirection::SendRecv);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(!gst_is_initialized(), "GStreamer was started on the UI thread");
        QVERIFY(!media::MediaRuntime::isStarted());

        // Let the worker start it: the waiting offer and the spare go on by themselves.
        held.release();
        const QString sent = QCoro::waitFor(std::move(offering));
        QVERIFY2(!sent.isEmpty(), qPrintable(media->lastError()));
        QVERIFY(media::MediaRuntime::isStarted());
        QTRY_VERIFY_WITH_TIMEOUT(factory.spare()->ready(), 10000);

        // The plugin registry is kept in the program's cache folder.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(!cache.isEmpty());
        QVERIFY2(media::MediaRuntime::registryPath().startsWith(cache), qPrintable(media::MediaRuntime::registryPath()));
        QCOMPARE(qEnvironmentVariable("GST_REGISTRY_1_0"), media::MediaRuntime::registryPath());
        QVERIFY(QFileInfo::exists(media::MediaRuntime::registryPath()));
        media->close();
        factory.releaseSpare();
    }
};

QUORVEX_TEST_MAIN(TestMediaStart)
#include "tst_media_start.moc"
