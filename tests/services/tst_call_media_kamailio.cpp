#include "config/timing.h"
#include "support/call_harness.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_sdp.h"
#include "media/media_session.h"
#include "media/media_stream.h"
#include "media/video_renderer.h"
#include "models/call_quality_sample.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
#include "support/dtls_certificate.h"
#include "support/media_listening.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>
#include <QVideoSink>

using namespace quorvex;
using namespace quorvex::media;
using namespace std::chrono_literals;
using testing::speakFor;
using testing::tonesHeard;

namespace {

using Phone = testing::TestPhone;

constexpr double kCallerTone = 440;
constexpr double kCalleeTone = 1000;

// How much of a frame is lit: the mean of its RGB values, 0 (black) to 255.
double brightness(QVideoFrame frame)
{
    if (!frame.isValid() || frame.pixelFormat() != QVideoFrameFormat::Format_RGBA8888 || !frame.map(QVideoFrame::ReadOnly))
        return 0;
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < frame.height(); y += 4) {
        const uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < frame.width(); x += 4, ++count)
            sum += (row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0;
    }
    frame.unmap();
    return count ? sum / double(count) : 0;
}

// The machine's own devices, on a machine that has no microphone, speaker or camera.
class NoDevices : public DeviceMediaFactory {
public:
    QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind) override { return {}; }
};

} // namespace

class TestCallMediaKamailio : public QObject {
    Q_OBJECT

    testing::CallHarness calls;
    std::unique_ptr<testing::KamailioHarness>& server = calls.server;

    // A phone with real WebRTC media on test sources and a DTLS certificate of its own (as a
    // phone on another machine has): a sine microphone of `tone` Hz, sinks that listen for
    // `expect` Hz.
    Phone* phone(const QString& ext, double tone, double expect, const QString& codec = QStringLiteral("auto"))
    {
        return calls.startPhone(Phone::withTones(ext, tone, expect, testing::makeDtlsCertificate()),
                                [&](SipRegistrationConfig& c) { c.settings.preferredCodec = codec; });
    }

    // a calls b and b answers; the Call-ID once both are connected.
    static QString connect(Phone* a, Phone* b, bool video = false) { return testing::CallHarness::connect(a, b, video); }

    void hangUp(Phone* a, Phone* b, const QString& id) { QVERIFY(testing::CallHarness::hangUp(a, b, id)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }
    void init()
    {
        Timing::reset();
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        QUORVEX_START_SIP_SERVER(calls.start({QStringLiteral("1001"), QStringLiteral("1002")}));
    }
    void cleanup()
    {
        calls.reset();
        Timing::reset();
    }

    void audioFlowsBothWays_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("calleePrefers");
        QTest::addColumn<QStringList>("offered"); // G722 where GStreamer has it
        QTest::addColumn<QString>("encoding");
        const QStringList usual{"OPUS", "G722", "PCMU", "PCMA"};
        QTest::newRow("auto") << "auto" << "auto" << usual << "OPUS";
        // The callee takes the offer's first unless it prefers another the offer lists.
        QTest::newRow("caller pcmu") << "pcmu" << "auto" << QStringList{"PCMU", "OPUS", "G722", "PCMA"} << "PCMU";
        QTest::newRow("callee pcmu") << "auto" << "pcmu" << usual << "PCMU";
    }
    void audioFlowsBothWays()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, calleePrefers);
        QFETCH(QStringList, offered);
        QFETCH(QString, encoding);
        if (!MediaRuntime::hasElement("avenc_g722") || !MediaRuntime::hasElement("avdec_g722"))
            offered.removeAll(QStringLiteral("G722"));
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone, preferred);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone, calleePrefers);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());

        const QString offer = a->session()->localDescription();
        // A real address where webrtcbin writes 0.0.0.0, which SIP peers read as a hold.
        QVERIFY(offer.contains(QLatin1String("c=IN IP4 127.0.0.1")));
        QVERIFY(!a->engine->activeCall()->isRemoteHold() && !b->engine->activeCall()->isRemoteHold());
        QVERIFY(!a->saw(QStringLiteral("hold:1")));
        // The codecs in the order asked for, and telephone-event at 48 and 8 kHz.
        QStringList codecs;
        QList<int> eventRates;
        for (const sdp::Format& format : sdp::formats(offer, QStringLiteral("audio"))) {
            if (format.encoding == QLatin1String("TELEPHONE-EVENT"))
                eventRates << format.clockRate;
            else
                codecs << format.encoding;
        }
        QCOMPARE(codecs, offered);
        std::sort(eventRates.begin(), eventRates.end());
        QCOMPARE(eventRates, (QList<int>{8000, 48000}));
        QCOMPARE(b->session()->remoteDescription(), offer);  // through Kamailio untouched
        QCOMPARE(sdp::formats(b->session()->localDescription(), QStringLiteral("audio")).first().encoding, encoding);
        QCOMPARE(a->session()->codec(), encoding);
        QCOMPARE(b->session()->codec(), encoding);

        // Each side hears the other's tone, decoded.
        QTRY_VERIFY_WITH_TIMEOUT(a->probe().toneBuffers > 20, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(b->probe().toneBuffers > 20, 8000);
        QCOMPARE(a->session()->state(), MediaSession::State::Connected);
        hangUp(a, b, id);
    }

    // Registered, each engine keeps the media of its next placed call ready; a call takes
    // it for itself (a second call gets another), an answer never uses it, and signing
    // out closes it and keeps none.
    void spareMediaServesOneCallAndGoesAtSignOut()
    {
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        SpareCallMedia* spare = a->webrtc()->spare();
        QVERIFY(spare);
        QTRY_VERIFY_WITH_TIMEOUT(spare->ready() && b->webrtc()->spare()->ready(), 5000);
        QPointer<MediaSession> first = spare->ready();
        QPointer<MediaSession> calleeSpare = b->webrtc()->spare()->ready();

        QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QCOMPARE(a->session(), first.data());
        QVERIFY(b->session() != calleeSpare.data());
        QCOMPARE(b->webrtc()->spare()->ready(), calleeSpare.data());
        QTRY_VERIFY_WITH_TIMEOUT(a->probe().toneBuffers > 20 && b->probe().toneBuffers > 20, 8000);
        // The next spare is made at once, apart from the call's.
        QTRY_VERIFY_WITH_TIMEOUT(spare->ready(), 5000);
        QPointer<MediaSession> second = spare->ready();
        QVERIFY(second != first);
        hangUp(a, b, id);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);

        id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QCOMPARE(a->session(), second.data());
        QTRY_VERIFY_WITH_TIMEOUT(a->probe().toneBuffers > 20 && b->probe().toneBuffers > 20, 8000);
        hangUp(a, b, id);

        // Two calls' media offering at once from the same factory: one gets the spare.
        QTRY_VERIFY_WITH_TIMEOUT(spare->ready(), 5000);
        QPointer<MediaSession> third = spare->ready();
        sip::CallMediaConfig config;  // as the engine makes an audio call's
        config.mediaConstraints = a->engine->mediaConstraints(false);
        config.preferredCodec = QStringLiteral("auto");
        std::unique_ptr<sip::CallMedia> one = a->webrtc()->create(config);
        std::unique_ptr<sip::CallMedia> two = a->webrtc()->create(config);
        QCoro::Task<QString> offeringOne = one->createOffer(MediaDirection::SendRecv);
        QCoro::Task<QString> offeringTwo = two->createOffer(MediaDirection::SendRecv);
        const QString offerOne = QCoro::waitFor(std::move(offeringOne));
        const QString offerTwo = QCoro::waitFor(std::move(offeringTwo));
        QVERIFY(!offerOne.isEmpty() && !offerTwo.isEmpty() && offerOne != offerTwo);
        QCOMPARE(static_cast<WebRtcCallMedia*>(one.get())->session(), third.data());
        QVERIFY(static_cast<WebRtcCallMedia*>(two.get())->session() != third.data());
        one.reset();
        two.reset();

        // Sign-out closes the spare at once and makes no other.
        QTRY_VERIFY_WITH_TIMEOUT(spare->ready(), 5000);
        QPointer<MediaSession> kept = spare->ready();
        QCoro::waitFor(a->engine->disconnect());
        QVERIFY(kept.isNull());
        QVERIFY(!spare->ready());
        QVERIFY(!spare->isKept());
    }

    void videoCallDeliversFrames()
    {
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        const QString id = connect(a, b, true);
        QVERIFY(!id.isEmpty());
        QVERIFY(a->session()->localDescription().contains(QLatin1String("m=video")));
        QVERIFY(b->session()->localDescription().contains(QLatin1String("m=video")));
        QTRY_VERIFY_WITH_TIMEOUT(b->session()->remoteStream() && !b->session()->remoteStream()->videoTracks().isEmpty(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(b->session()->remoteStream()->videoTracks().first()->frameCount() > 5, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a->session()->remoteStream() && !a->session()->remoteStream()->videoTracks().isEmpty(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a->session()->remoteStream()->videoTracks().first()->frameCount() > 5, 8000);
        QVERIFY(a->saw(QStringLiteral("video:1|1")));
        QVERIFY(b->saw(QStringLiteral("video:1|1")));
        QVERIFY(a->engine->isVideo() && b->engine->isVideo());

        // The engine's renderers show the camera and the far side.
        for (Phone* p : {a, b}) {
            media::VideoRenderer* near = p->engine->localRenderer();
            media::VideoRenderer* far = p->engine->remoteRenderer();
            QVERIFY(near && far && near->isInitialized() && far->isInitialized());
            QCOMPARE(near->srcObject(), p->session()->localStream());
            QCOMPARE(far->srcObject(), p->session()->remoteStream());
            QVideoSink nearSink, farSink;
            near->setVideoSink(&nearSink);
            far->setVideoSink(&farSink);
            const qint64 nearFrames = near->framesRendered(), farFrames = far->framesRendered();
            QTRY_VERIFY_WITH_TIMEOUT(near->framesRendered() > nearFrames + 3 && far->framesRendered() > farFrames + 3, 8000);
            QCOMPARE(nearSink.videoFrame().size(), QSize(320, 240));
            QCOMPARE(farSink.videoFrame().size(), QSize(320, 240));
            // Pictures, not black frames: the test cameras' colour bars, here and across the call.
            QVERIFY2(brightness(nearSink.videoFrame()) > 60, qPrintable(QString::number(brightness(nearSink.videoFrame()))));
            QVERIFY2(brightness(farSink.videoFrame()) > 60, qPrintable(QString::number(brightness(farSink.videoFrame()))));
            near->setVideoSink(nullptr);
            far->setVideoSink(nullptr);
        }
        media::VideoRenderer* renderer = a->engine->remoteRenderer();

        // The camera off stops frames at the far side.
        a->engine->setCameraEnabled(false);
        QVERIFY(speakFor(a->probe(), 30));  // what was on the way drains
        const qint64 frames = b->session()->remoteStream()->videoTracks().first()->frameCount();
        QVERIFY(speakFor(a->probe(), 50));
        QVERIFY(b->session()->remoteStream()->videoTracks().first()->frameCount() <= frames + 1);
        hangUp(a, b, id);
        // The renderers outlive the call, showing nothing.
        QCOMPARE(a->engine->remoteRenderer(), renderer);
        QVERIFY(!renderer->srcObject() && !renderer->hasVideo());
        QVERIFY(!a->engine->localRenderer()->srcObject());
        // A video call is made afresh; the spare stays an audio call's (no camera open).
        QTRY_VERIFY_WITH_TIMEOUT(a->webrtc()->spare()->ready(), 5000);
        QVERIFY(!a->webrtc()->spare()->ready()->hasVideo());
    }

    void dtmfReachesTheFarSide()
    {
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(b->probe().toneBuffers > 5, 8000);
        QString heard;
        QObject::connect(b->session(), &MediaSession::dtmfReceived, this, [&](QChar c) { heard += c; });
        a->engine->sendDtmf(QStringLiteral("1#9*"));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringLiteral("1#9*"), 8000);
        hangUp(a, b, id);
    }

    void muteStopsOutgoingAudio()
    {
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(b->probe().toneBuffers > 10, 8000);

        a->engine->setMuted(true);
        QVERIFY(a->saw(QStringLiteral("mute:1")));
        QVERIFY(speakFor(a->probe(), 30));  // what was on the way drains
        const qint64 buffers = b->probe().buffers;
        QCOMPARE(tonesHeard(b->probe(), a->probe(), 60), 0);
        QVERIFY(b->probe().buffers > buffers + 20);                // silence still flows
        QVERIFY(tonesHeard(a->probe(), b->probe(), 30) > 5);       // the far side is still heard

        a->engine->setMuted(false);
        const qint64 muted = b->probe().toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(b->hearsAgain(muted), 5000);
        hangUp(a, b, id);
    }

    void holdDirectionsReachTheFarSide()
    {
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(a->probe().toneBuffers > 10 && b->probe().toneBuffers > 10, 8000);

        a->engine->setHold(true);
        QTRY_VERIFY_WITH_TIMEOUT(b->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(a->session()->direction(), MediaDirection::SendOnly, 5000);
        QCOMPARE(b->session()->direction(), MediaDirection::RecvOnly);
        QVERIFY(b->session()->localDescription().contains(QLatin1String("a=recvonly")));
        // The re-offer still names the transport's address: 0.0.0.0 would read as a hold.
        QVERIFY(a->session()->localDescription().contains(QLatin1String("c=IN IP4 127.0.0.1")));
        QVERIFY(b->session()->localDescription().contains(QLatin1String("c=IN IP4 127.0.0.1")));
        QVERIFY(speakFor(b->probe(), 30));                     // what was on the way drains
        QCOMPARE(tonesHeard(a->probe(), b->probe(), 50), 0);   // b may not send to a held call
        QVERIFY(testing::gets(b->probe(), a->probe(), testing::Heard::Silence));  // a holds: silence, not its room

        // b re-offers while a still holds: a's answer narrows to inactive.
        b->engine->setHold(true);
        QTRY_COMPARE_WITH_TIMEOUT(b->session()->direction(), MediaDirection::Inactive, 5000);
        QCOMPARE(a->session()->direction(), MediaDirection::Inactive);
        QVERIFY(a->session()->localDescription().contains(QLatin1String("a=inactive")));
        QVERIFY(speakFor(a->probe(), 30));
        QCOMPARE(tonesHeard(b->probe(), a->probe(), 50), 0);

        // a resumes while b holds, then b resumes: both hear each other again.
        a->engine->setHold(false);
        QTRY_COMPARE_WITH_TIMEOUT(a->session()->direction(), MediaDirection::RecvOnly, 5000);
        QCOMPARE(b->session()->direction(), MediaDirection::SendOnly);
        b->engine->setHold(false);
        QTRY_COMPARE_WITH_TIMEOUT(b->session()->direction(), MediaDirection::SendRecv, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(a->session()->direction(), MediaDirection::SendRecv, 5000);
        QVERIFY(!a->engine->activeCall()->isRemoteHold());
        const qint64 aHeld = a->probe().toneBuffers, bHeld = b->probe().toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(a->hearsAgain(aHeld) && b->hearsAgain(bHeld), 5000);
        QVERIFY(a->saw(QStringLiteral("hold:1")) && a->saw(QStringLiteral("hold:0")));
        hangUp(a, b, id);
    }

    // Two phones on machines without a microphone or speaker (as two instances of the
    // program on a machine without sound devices): each call still carries RTP both ways
    // (silence), so both sides measure it and show its quality. With nothing sent, there
    // was no packet and no round trip to measure, and no sample ever came.
    void callWithoutSoundDevicesIsMeasured()
    {
        Timing::set(Delay::QualitySampling, 300ms);
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        for (Phone* p : {a, b})
            p->engine->setMediaFactory(std::make_shared<WebRtcCallMediaFactory>(
                std::make_shared<NoDevices>(), QStringList{QStringLiteral("127.0.0.1")}, testing::makeDtlsCertificate()));
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!a->samples.isEmpty() && !b->samples.isEmpty(), 8000);
        for (Phone* p : {a, b}) {
            const CallQualitySample s = p->samples.last();
            QCOMPARE(s.codec, QStringLiteral("OPUS 48kHz"));
            QVERIFY2(s.mos >= 4.0, qPrintable(QString::number(s.mos)));
            QCOMPARE(s.lossPct, 0.0);
        }
        hangUp(a, b, id);
    }

    void qualityMonitorSamplesTheCall()
    {
        Timing::set(Delay::QualitySampling, 300ms);
        Phone* a = phone(QStringLiteral("1001"), kCallerTone, kCalleeTone);
        Phone* b = phone(QStringLiteral("1002"), kCalleeTone, kCallerTone);
        const QString id = connect(a, b);
        QVERIFY(!id.isEmpty());
        QCOMPARE(a->engine->qualityMonitorCallId(), std::optional<QString>(id));
        QTRY_VERIFY_WITH_TIMEOUT(a->samples.size() >= 3 && b->samples.size() >= 3, 8000);

        const CallQualitySample s = a->samples.last();
        QVERIFY2(s.mos >= 4.0 && s.mos <= 4.5, qPrintable(QString::number(s.mos)));  // loopback is clean
        QCOMPARE(s.label, QStringLiteral("HD"));
        QCOMPARE(s.codec, QStringLiteral("OPUS 48kHz"));
        QCOMPARE(s.transport, QStringLiteral("DTLS-SRTP \u2022 WSS"));
        QVERIFY(s.rttMs > 0);
        QVERIFY(s.jitterMs >= 0);
        QCOMPARE(s.lossPct, 0.0);
        // Each end's own fingerprint, crossing over, and both read the same code.
        const QRegularExpression hex(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"));
        QVERIFY2(hex.match(s.localFingerprint).hasMatch(), qPrintable(s.localFingerprint));
        QVERIFY(s.remoteFingerprint != s.localFingerprint);
        const CallQualitySample t = b->samples.last();
        QCOMPARE(t.localFingerprint, s.remoteFingerprint);
        QCOMPARE(t.remoteFingerprint, s.localFingerprint);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z2-9]{2}-[A-Z2-9]{2}$")).match(s.sas).hasMatch());
        QCOMPARE(t.sas, s.sas);
        // ... and they are the fingerprints the two descriptions carry.
        const auto fingerprintIn = [](const QString& description) {
            static const QRegularExpression line(QStringLiteral("a=fingerprint:sha-256 ([0-9A-Fa-f:]+)"));
            return line.match(description).captured(1).toUpper();
        };
        QCOMPARE(s.localFingerprint, fingerprintIn(a->session()->localDescription()));
        QCOMPARE(s.remoteFingerprint, fingerprintIn(b->session()->localDescription()));

        hangUp(a, b, id);
        QVERIFY(!a->engine->qualityMonitorCallId());
        // Two sampling periods of the timing table pass without a sample.
        const auto count = a->samples.size();
        QVERIFY(testing::waitPast(2 * Timing::of(Delay::QualitySampling)));
        QCOMPARE(a->samples.size(), count);
    }
};

QUORVEX_TEST_MAIN(TestCallMediaKamailio)
#include "tst_call_media_kamailio.moc"
