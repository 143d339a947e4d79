#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_pipeline.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "media/video_renderer.h"
#include "support/elements_added.h"
#include "support/media_listening.h"
#include "support/sdp_edits.h"
#include "support/test_main.h"

#include <gst/gst.h>
#include <gst/rtp/gstrtpbuffer.h>

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QVideoSink>

#include <atomic>
#include <functional>

using namespace quorvex;
using namespace quorvex::media;
using namespace std::chrono_literals;
using testing::speakFor;
using testing::tonesHeard;
using testing::withOnlyCodec;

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

constexpr double kToneA = 440;
constexpr double kToneB = 1000;

// a and b negotiate (a offers) and each hears the other's tone.
bool talking(Peer& a, Peer& b)
{
    using testing::Heard;
    return negotiate(a, b) && testing::gets(a.probe(), b.probe(), Heard::Tone)
        && testing::gets(b.probe(), a.probe(), Heard::Tone);
}

// `sdp` with the audio section's packet time words (a=ptime, a=maxptime) replaced by
// `words` ("" for none): what another far side would have written.
QString withPacketWords(const QString& sdp, const QString& words)
{
    QStringList out;
    bool inAudio = false;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("m="))) {
            inAudio = line.startsWith(QLatin1String("m=audio "));
            out << line;
            if (inAudio && !words.isEmpty())
                out << words.split(QLatin1Char('|'));
            continue;
        }
        if (inAudio && (line.startsWith(QLatin1String("a=ptime:")) || line.startsWith(QLatin1String("a=maxptime:"))))
            continue;
        out << line;
    }
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The packet time `listener` receives in, read from the far side's real packets: each
// decoded buffer is one packet's audio. Waits until `listener` has had a few buffers since
// now, so the length is that of what is sent now.
// The length of the packets `listener` hears, read from the buffers its sink is handed: once
// one of `expected` length has come, else the last one. Under load the jitter buffer now and
// then hands on a concealed or clipped one of another length.
int receivedPacketMs(const AudioProbe& listener, const AudioProbe& speaker, int expected)
{
    // The sink's 16 kHz resampling may give a sample more or less.
    const auto heard = [&] { return int((listener.sinkBufferUs.load() + 500) / 1000); };
    if (!testing::waitForGrowth(listener.toneBuffers, 5, speaker))
        return -1;
    testing::waitInMediaTime(speaker, 500, [&] { return heard() == expected; });
    return heard();
}

// GLib's criticals and warnings (a signal emitted on a released element, a promise freed
// while pending ...) counted while it lives; they would otherwise only reach the log.
class GlibComplaints {
public:
    GlibComplaints() { m_previous = g_log_set_default_handler(&GlibComplaints::count, this); }
    ~GlibComplaints() { g_log_set_default_handler(m_previous, nullptr); }
    int count() const { return m_count; }
    QStringList messages;

private:
    static void count(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self)
    {
        if (!(level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
            return;
        auto* me = static_cast<GlibComplaints*>(self);
        ++me->m_count;
        me->messages << QStringLiteral("%1: %2").arg(QString::fromUtf8(domain ? domain : ""), QString::fromUtf8(message));
    }
    GLogFunc m_previous = nullptr;
    int m_count = 0;
};

// Counts the work GStreamer's threads hand to the UI thread (calls posted to the
// application object) as it is delivered, and runs `then` just before the n-th: every
// resume of an awaited webrtcbin answer is one of them.
class HandOffs : public QObject {
public:
    HandOffs() { QCoreApplication::instance()->installEventFilter(this); }
    ~HandOffs() override { QCoreApplication::instance()->removeEventFilter(this); }
    void at(int n, std::function<void()> then)
    {
        m_seen = 0;
        m_at = n;
        m_then = std::move(then);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall && ++m_seen == m_at && m_then)
            std::exchange(m_then, nullptr)();
        return false;
    }

private:
    int m_seen = 0;
    int m_at = 0;
    std::function<void()> m_then;
};

// Holds webrtcbin's own thread inside its "on-negotiation-needed" signal, once armed,
// until the element has begun to stop (it then refuses new work at once): what was
// asked of it meanwhile is still queued when it stops, and it drops that unanswered.
class WebrtcbinHold {
public:
    WebrtcbinHold()
    {
        const GType type = g_type_from_name("GstWebRTCBin");
        m_signal = type ? g_signal_lookup("on-negotiation-needed", type) : 0;
        if (m_signal)
            m_hook = g_signal_add_emission_hook(m_signal, 0, &WebrtcbinHold::hold, this, nullptr);
    }
    ~WebrtcbinHold()
    {
        if (m_hook)
            g_signal_remove_emission_hook(m_signal, m_hook);
    }
    bool isValid() const { return m_hook != 0; }
    void arm() { m_armed = true; }
    bool holding() const { return m_holding; }
    bool held() const { return m_held; }

private:
    static gboolean hold(GSignalInvocationHint*, guint, const GValue* params, gpointer data)
    {
        auto* me = static_cast<WebrtcbinHold*>(data);
        if (!me->m_armed.exchange(false))
            return TRUE;
        auto* webrtc = static_cast<GstElement*>(g_value_get_object(&params[0]));
        me->m_holding = true;
        // A statistics request is answered at once, with an error, once webrtcbin is
        // closed; until then it is queued behind us (and interrupted, so that dropping
        // it later is quiet).
        for (bool closed = false; !closed;) {
            std::atomic<bool> answered{false};
            GstPromise* probe = gst_promise_new_with_change_func(
                [](GstPromise*, gpointer flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &answered, nullptr);
            g_signal_emit_by_name(webrtc, "get-stats", nullptr, probe);
            closed = answered.load();
            if (!closed)
                gst_promise_interrupt(probe);
            gst_promise_unref(probe);
            if (!closed)
                g_usleep(1000);
        }
        me->m_holding = false;
        me->m_held = true;
        return TRUE;
    }
    guint m_signal = 0;
    gulong m_hook = 0;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_held{false};
};

// The copies of an event's first packet that rtpdtmfsrc sends (it marks only the one) get
// the marker bit too, as some senders send them.
GstPadProbeReturn markRepeatedFirstPackets(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto& firstDuration = *static_cast<quint32*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!gst_rtp_buffer_map(buffer, GST_MAP_READWRITE, &rtp))
        return GST_PAD_PROBE_OK;
    const auto* payload = static_cast<const guint8*>(gst_rtp_buffer_get_payload(&rtp));
    if (gst_rtp_buffer_get_payload_len(&rtp) >= 4) {
        const quint32 duration = (quint32(payload[2]) << 8) | payload[3];
        if (gst_rtp_buffer_get_marker(&rtp))
            firstDuration = duration;
        else if (duration == firstDuration)
            gst_rtp_buffer_set_marker(&rtp, TRUE);
        else
            firstDuration = 0;
    }
    gst_rtp_buffer_unmap(&rtp);
    return GST_PAD_PROBE_OK;
}

// Every rtpdtmfsrc made while it lives sends each event's first packet three times, each
// with the marker bit, and its last packet three times, as some senders do (RFC 4733
// sections 2.5.1.2 and 2.5.1.4).
testing::ElementsAdded repeatTonePackets()
{
    return testing::ElementsAdded([](GstElement* element) {
        if (!testing::ElementsAdded::madeBy(element, "rtpdtmfsrc"))
            return;
        g_object_set(element, "packet-redundancy", 3u, nullptr);
        GstPad* src = gst_element_get_static_pad(element, "src");
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, &markRepeatedFirstPackets, new quint32(0),
                          [](gpointer p) { delete static_cast<quint32*>(p); });
        gst_object_unref(src);
    });
}

} // namespace

class TestMediaSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }
    // Every streaming thread has ended before the leak check at exit: the check's tracer
    // once crashed reading a thread that was still winding down.
    void cleanupTestCase() { gst_task_cleanup_all(); }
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

    // An offer made ahead (a spare call's media) has its candidates but opens no device
    // until the call takes it; then it is the offer sent, and the call works as any other.
    void preparedOfferStartsNothingUntilTaken()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY2(QCoro::waitFor(a.session->prepareOffer()), qPrintable(a.session->lastError()));
        QVERIFY(a.session->hasPreparedOffer());
        QCOMPARE(a.probe().sourceBuffers.load(), 0);
        QVERIFY(a.session->localDescription().isEmpty());

        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(!a.session->hasPreparedOffer());
        QVERIFY(offer.contains(QLatin1String("a=candidate:")));
        QCOMPARE(a.session->localDescription(), offer);
        const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
        QVERIFY(!answer.isEmpty());
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 20 && b.probe().toneBuffers > 20, 8000);
        // Later offers are made afresh: a hold still reaches the far side.
        const QString hold = QCoro::waitFor(a.session->createOffer(MediaDirection::SendOnly));
        QCOMPARE(sdpDirection(hold, u"audio"), std::optional(MediaDirection::SendOnly));
    }

    // Every codec this machine has, the preferred one first, telephone-event at each
    // clock rate among them; not just the codec whose caps the send path carries.
    void offerListsEveryCodec_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::newRow("auto") << "auto";
        QTest::newRow("pcmu") << "pcmu";
    }
    void offerListsEveryCodec()
    {
        QFETCH(QString, preferred);
        Peer a = makePeer(kToneA, kToneB, quiet(preferred));
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY2(!offer.isEmpty(), qPrintable(a.session->lastError()));
        QStringList expected;
        QStringList tones; // one per clock rate, in the order the codecs bring them
        for (const auto& c : sdp::offerOrder(preferred)) {
            expected << QStringLiteral("%1/%2").arg(c.encoding).arg(c.clockRate);
            if (const QString t = QStringLiteral("TELEPHONE-EVENT/%1").arg(c.clockRate); !tones.contains(t))
                tones << t;
        }
        expected << tones;
        QStringList offered;
        for (const auto& f : sdp::formats(offer, QStringLiteral("audio")))
            offered << QStringLiteral("%1/%2").arg(f.encoding).arg(f.clockRate);
        QCOMPARE(offered, expected);
    }

    // The far side may answer with any codec of the offer: both ends then send it, and
    // tones go at its clock rate.
    void sendPathFollowsTheAnswer_data()
    {
        QTest::addColumn<QString>("answererPrefers");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("pcmu") << "pcmu" << "PCMU";
        QTest::newRow("pcma") << "pcma" << "PCMA";
        if (MediaRuntime::hasElement("avenc_g722"))
            QTest::newRow("g722") << "g722" << "G722";
    }
    void sendPathFollowsTheAnswer()
    {
        QFETCH(QString, answererPrefers);
        QFETCH(QString, encoding);
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet(answererPrefers));
        QVERIFY(negotiate(a, b));
        QCOMPARE(sdp::formats(b.session->localDescription(), QStringLiteral("audio")).first().encoding, encoding);
        QCOMPARE(b.session->codec(), encoding);
        QCOMPARE(a.session->codec(), encoding);
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 20 && b.probe().toneBuffers > 20, 8000);

        QString heard;
        connect(b.session.get(), &MediaSession::dtmfReceived, this, [&](QChar c) { heard += c; });
        QVERIFY(a.session->sendDtmf(QStringLiteral("5")));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringLiteral("5"), 8000);
    }

    // The far side re-offers another codec only (a PBX that re-bridges the call to a PCMU
    // leg does): the answer switches the send path to it and audio flows both ways in it.
    // A re-offer with no codec we have is refused, and the call goes on as it was (RFC 3264
    // section 8), rather than answered with the audio rejected.
    void reofferChangesTheCodec_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("payloadType");
        QTest::addColumn<bool>("taken");
        QTest::newRow("pcmu") << "PCMU" << 0 << true;
        QTest::newRow("pcma") << "PCMA" << 8 << true;
        if (MediaRuntime::hasElement("avenc_g722"))
            QTest::newRow("g722") << "G722" << 9 << true;
        QTest::newRow("unknown codec") << "X-UNKNOWN" << 98 << false;
    }
    void reofferChangesTheCodec()
    {
        using testing::Heard;
        using testing::gets;
        QFETCH(QString, encoding);
        QFETCH(int, payloadType);
        QFETCH(bool, taken);
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(talking(a, b));
        QCOMPARE(a.session->codec(), QStringLiteral("OPUS"));
        const QString before = b.session->localDescription();

        const QString reoffer = withOnlyCodec(QCoro::waitFor(a.session->createOffer()), encoding, payloadType);
        const QString answer = QCoro::waitFor(b.session->createAnswer(reoffer));
        if (!taken) {
            QVERIFY(answer.isEmpty());
            QVERIFY(b.session->lastError().contains(QLatin1String("codec")));
            QCOMPARE(b.session->localDescription(), before);
            QCOMPARE(b.session->codec(), QStringLiteral("OPUS"));
            QVERIFY(gets(a.probe(), b.probe(), Heard::Tone) && gets(b.probe(), a.probe(), Heard::Tone));
            return;
        }
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QVERIFY(sdpHasActiveMedia(answer, u"audio"));
        const auto answered = sdp::formats(answer, QStringLiteral("audio"));
        QCOMPARE(answered.first().encoding, encoding);
        QCOMPARE(answered.first().payloadType, payloadType);
        QCOMPARE(b.session->codec(), encoding);
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));
        QCOMPARE(a.session->codec(), encoding);
        // Each hears the other again, in the new codec.
        QVERIFY(gets(a.probe(), b.probe(), Heard::Tone));
        QVERIFY(gets(b.probe(), a.probe(), Heard::Tone));
    }

    // An answer that does not name the offer's sections, or a re-offer whose sections are
    // renamed or moved, is refused, and the call goes on as it was: webrtcbin took such an
    // answer, and answering the next re-offer it ended the program (an assertion).
    void descriptionsThatRenameSectionsAreRefused()
    {
        using testing::Heard;
        using testing::gets;
        const auto renamed = [](QString text) {
            const QString mid = sdp::sectionMids(text).value(0);
            return text.replace(QStringLiteral("a=mid:") + mid, QStringLiteral("a=mid:moved"))
                .replace(QStringLiteral("BUNDLE ") + mid, QStringLiteral("BUNDLE moved"));
        };
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        const QString offer = QCoro::waitFor(a.session->createOffer());
        const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
        QVERIFY(!QCoro::waitFor(a.session->setRemoteAnswer(renamed(answer))));
        QVERIFY(a.session->lastError().contains(QLatin1String("sections")));
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));
        QVERIFY(gets(a.probe(), b.probe(), Heard::Tone) && gets(b.probe(), a.probe(), Heard::Tone));

        const QString before = a.session->localDescription();
        QCOMPARE(QCoro::waitFor(a.session->createAnswer(renamed(QCoro::waitFor(b.session->createOffer())))), QString());
        QVERIFY(a.session->lastError().contains(QLatin1String("sections")));
        QCOMPARE(a.session->localDescription(), before);
        QVERIFY(gets(a.probe(), b.probe(), Heard::Tone) && gets(b.probe(), a.probe(), Heard::Tone));
    }

    // The packet time on the wire follows what the far side's SDP asks of it: Opus goes in
    // 40 ms packets unless a=ptime or a=maxptime asks for less, G.711 in 20 ms; our own SDP
    // asks for 40 ms Opus, which the far side (webrtcbin too) takes and sends. Each packet is
    // one capture buffer. Measured on the packets that reach each side, both ways, with the
    // far side's description as the answer and as the offer.
    void packetTimeOnTheWire_data()
    {
        QTest::addColumn<bool>("farOffers");
        QTest::addColumn<QString>("farCodec");
        QTest::addColumn<QString>("farWords"); // the far side's a=ptime/a=maxptime lines, '|' between
        QTest::addColumn<int>("weSendMs");
        QTest::addColumn<int>("farSendsMs");
        for (bool farOffers : {false, true}) {
            const char* role = farOffers ? "far offer" : "far answer";
            // What the far side sends us: our offer asks 40 ms of the codec it leads with
            // (Opus), so even a G.711 answerer takes 40; our G.711 answer asks nothing.
            const int fromG711Far = farOffers ? 20 : 40;
            QTest::addRow("%s: no ptime", role) << farOffers << "auto" << "" << 40 << 40;
            QTest::addRow("%s: ptime 20", role) << farOffers << "auto" << "a=ptime:20" << 20 << 40;
            QTest::addRow("%s: maxptime 20", role) << farOffers << "auto" << "a=maxptime:20" << 20 << 40;
            QTest::addRow("%s: ptime 40", role) << farOffers << "auto" << "a=ptime:40" << 40 << 40;
            QTest::addRow("%s: G.711", role) << farOffers << "pcmu" << "" << 20 << fromG711Far;
        }
    }
    void packetTimeOnTheWire()
    {
        QFETCH(bool, farOffers);
        QFETCH(QString, farCodec);
        QFETCH(QString, farWords);
        QFETCH(int, weSendMs);
        QFETCH(int, farSendsMs);
        Peer we = makePeer(kToneA, kToneB, quiet());
        Peer far = makePeer(kToneB, kToneA, quiet(farCodec));
        if (farOffers) {
            const QString offer = withPacketWords(QCoro::waitFor(far.session->createOffer()), farWords);
            const QString answer = QCoro::waitFor(we.session->createAnswer(offer));
            QVERIFY2(!answer.isEmpty(), qPrintable(we.session->lastError()));
            QCOMPARE(answer.contains(QLatin1String("a=ptime:40")), farCodec == QLatin1String("auto"));
            QVERIFY(QCoro::waitFor(far.session->setRemoteAnswer(answer)));
        } else {
            const QString offer = QCoro::waitFor(we.session->createOffer());
            QVERIFY(offer.contains(QLatin1String("a=ptime:40")));
            const QString answer = QCoro::waitFor(far.session->createAnswer(offer));
            QVERIFY2(!answer.isEmpty(), qPrintable(far.session->lastError()));
            QVERIFY(QCoro::waitFor(we.session->setRemoteAnswer(withPacketWords(answer, farWords))));
        }
        QCOMPARE(we.session->codec(), farCodec == QLatin1String("auto") ? QStringLiteral("OPUS") : QStringLiteral("PCMU"));
        QCOMPARE(receivedPacketMs(far.probe(), we.probe(), weSendMs), weSendMs);
        QCOMPARE(receivedPacketMs(we.probe(), far.probe(), farSendsMs), farSendsMs);
        QCOMPARE(int(we.probe().sourceBufferUs.load() / 1000), weSendMs);
        QCOMPARE(int(far.probe().sourceBufferUs.load() / 1000), farSendsMs);
    }

    // A re-offer that asks for shorter packets mid-call switches our packets (and the
    // capture) to them, and one that no longer asks switches back; the audio goes on both
    // ways throughout, and the far side keeps what our answers ask of it.
    void reofferChangesThePacketTime()
    {
        using testing::Heard;
        using testing::gets;
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(talking(a, b));
        QCOMPARE(receivedPacketMs(a.probe(), b.probe(), 40), 40);
        QCOMPARE(receivedPacketMs(b.probe(), a.probe(), 40), 40);

        for (const auto& [words, ms] : {std::pair{QStringLiteral("a=maxptime:20"), 20}, std::pair{QString(), 40}}) {
            const QString reoffer = withPacketWords(QCoro::waitFor(b.session->createOffer()), words);
            const QString answer = QCoro::waitFor(a.session->createAnswer(reoffer));
            QVERIFY2(!answer.isEmpty(), qPrintable(a.session->lastError()));
            QVERIFY(answer.contains(QLatin1String("a=ptime:40")));
            QVERIFY(QCoro::waitFor(b.session->setRemoteAnswer(answer)));
            QVERIFY(testing::waitInMediaTime(a.probe(), 500, [&] { return a.probe().sourceBufferUs.load() == ms * 1000; }));
            QVERIFY(gets(b.probe(), a.probe(), Heard::Tone));
            QCOMPARE(receivedPacketMs(b.probe(), a.probe(), ms), ms);
            QVERIFY(gets(a.probe(), b.probe(), Heard::Tone));
            QCOMPARE(receivedPacketMs(a.probe(), b.probe(), 40), 40);
        }
        QCOMPARE(a.session->codec(), QStringLiteral("OPUS"));
    }

    // A re-offer that sets the audio port to 0 takes the audio away (RFC 3264 section 8.2):
    // the answer rejects it too (port 0) and nothing more is sent. A later offer brings it back.
    void reofferWithPortZeroRemovesTheAudio()
    {
        using testing::Heard;
        using testing::gets;
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(talking(a, b));

        QString reoffer = QCoro::waitFor(a.session->createOffer());
        reoffer.replace(QRegularExpression(QStringLiteral("m=audio \\d+ ")), QStringLiteral("m=audio 0 "));
        QVERIFY(!sdpHasActiveMedia(reoffer, u"audio"));
        const QString answer = QCoro::waitFor(b.session->createAnswer(reoffer));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QVERIFY(answer.contains(QLatin1String("m=audio 0 ")));
        QVERIFY(!sdpHasActiveMedia(answer, u"audio"));
        QCOMPARE(b.session->direction(), MediaDirection::Inactive);
        QVERIFY(testing::speakFor(b.probe(), 30));  // what was on the way drains
        QVERIFY(gets(a.probe(), b.probe(), Heard::Nothing));

        // The audio comes back with the next offer.
        const QString again = QCoro::waitFor(a.session->createOffer());
        const QString back = QCoro::waitFor(b.session->createAnswer(again));
        QVERIFY2(sdpHasActiveMedia(back, u"audio"), qPrintable(back));
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(back)));
        QCOMPARE(b.session->direction(), MediaDirection::SendRecv);
        QVERIFY(gets(a.probe(), b.probe(), Heard::Tone));
    }

    void holdChangesDirection_data()
    {
        using testing::Heard;
        QTest::addColumn<MediaDirection>("offered");
        QTest::addColumn<MediaDirection>("answererGets");
        QTest::addColumn<Heard>("offererHears");
        QTest::addColumn<Heard>("answererHears");
        // Holding sends silence: the held party never overhears the holder's room.
        QTest::newRow("hold") << MediaDirection::SendOnly << MediaDirection::RecvOnly << Heard::Nothing << Heard::Silence;
        QTest::newRow("held by far side") << MediaDirection::RecvOnly << MediaDirection::SendOnly << Heard::Tone
                                          << Heard::Nothing;
        QTest::newRow("inactive") << MediaDirection::Inactive << MediaDirection::Inactive << Heard::Nothing << Heard::Nothing;
    }
    void holdChangesDirection()
    {
        using testing::Heard;
        QFETCH(MediaDirection, offered);
        QFETCH(MediaDirection, answererGets);
        QFETCH(Heard, offererHears);
        QFETCH(Heard, answererHears);
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(negotiate(a, b));
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 10 && b.probe().toneBuffers > 10, 8000);

        const QString offer = QCoro::waitFor(a.session->createOffer(offered));
        QVERIFY2(!offer.isEmpty(), qPrintable(a.session->lastError()));
        QCOMPARE(sdpDirection(offer, u"audio"), offered);
        QVERIFY(offer.contains(QLatin1String("telephone-event/")));
        const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QCOMPARE(sdpDirection(answer, u"audio"), answererGets);
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));
        QCOMPARE(a.session->direction(), offered);
        QCOMPARE(b.session->direction(), answererGets);

        // What was in flight drains; then each side listens while the other speaks.
        QVERIFY(speakFor(a.probe(), 30));
        QVERIFY(testing::gets(a.probe(), b.probe(), offererHears));
        QVERIFY(testing::gets(b.probe(), a.probe(), answererHears));

        // Resume with a new offer.
        QVERIFY(negotiate(a, b, MediaDirection::SendRecv));
        QCOMPARE(a.session->direction(), MediaDirection::SendRecv);
        QCOMPARE(b.session->direction(), MediaDirection::SendRecv);
        const qint64 a0 = a.probe().toneBuffers, b0 = b.probe().toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > a0 + 10, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > b0 + 10, 5000);
    }

    void muteStopsOutgoingAudio()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(negotiate(a, b));
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > 10, 8000);

        a.session->setMuted(true);
        QVERIFY(a.session->isMuted());
        QVERIFY(!a.session->localStream()->audioTracks().first()->enabled());
        QVERIFY(speakFor(a.probe(), 30)); // what was in flight drains
        const qint64 buffers = b.probe().buffers;
        QCOMPARE(tonesHeard(b.probe(), a.probe(), 60), 0);
        QVERIFY(b.probe().buffers > buffers);                // silence still flows
        QVERIFY(tonesHeard(a.probe(), b.probe(), 40) > 5);   // the other way is untouched

        a.session->setMuted(false);
        const qint64 t0 = b.probe().toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > t0 + 10, 5000);
    }

    void dtmfReachesTheFarSide_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::newRow("opus") << "auto";
        QTest::newRow("pcmu") << "pcmu";
    }
    void dtmfReachesTheFarSide()
    {
        QFETCH(QString, codec);
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
        Peer a = makePeer(kToneA, kToneB, quiet(codec));
        Peer b = makePeer(kToneB, kToneA, quiet(codec));
        QVERIFY(negotiate(a, b));
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > 5, 8000);
        QString heardByB, heardByA;
        connect(b.session.get(), &MediaSession::dtmfReceived, this, [&](QChar c) { heardByB += c; });
        connect(a.session.get(), &MediaSession::dtmfReceived, this, [&](QChar c) { heardByA += c; });

        QVERIFY(a.session->sendDtmf(QStringLiteral("1#9*")));
        QTRY_COMPARE_WITH_TIMEOUT(heardByB, QStringLiteral("1#9*"), 8000);
        QVERIFY(b.session->sendDtmf(QStringLiteral("d")));
        QTRY_COMPARE_WITH_TIMEOUT(heardByA, QStringLiteral("D"), 5000);
        QVERIFY(!a.session->sendDtmf(QStringLiteral("xyz")));
        // The audio goes on after the tones.
        const qint64 t0 = b.probe().toneBuffers;
        QTRY_VERIFY_WITH_TIMEOUT(b.probe().toneBuffers > t0 + 10, 5000);
    }

    // A far side that answers our offer with telephone-event at both clock rates we offered
    // and sends each event's first packet (with the marker bit) and its last packet three
    // times: each digit is reported once. It was reported three times ("111222333" for "123").
    void eachDigitIsReportedOnce_data()
    {
        QTest::addColumn<QString>("farCodec");
        QTest::newRow("tones at 48 kHz") << "auto";
        QTest::newRow("tones at 8 kHz") << "pcmu";
    }
    void eachDigitIsReportedOnce()
    {
        QFETCH(QString, farCodec);
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
        const testing::ElementsAdded repeated = repeatTonePackets();
        Peer we = makePeer(kToneA, kToneB, quiet());
        Peer far = makePeer(kToneB, kToneA, quiet(farCodec));
        const QString offer = QCoro::waitFor(we.session->createOffer());
        QString answer = QCoro::waitFor(far.session->createAnswer(offer));
        QVERIFY2(!answer.isEmpty(), qPrintable(far.session->lastError()));
        const bool opus = farCodec == QLatin1String("auto");
        answer = testing::withTelephoneEvent(answer, opus ? sdp::kTelephoneEvent8k : sdp::kTelephoneEvent48k, opus ? 8000 : 48000);
        QVERIFY(QCoro::waitFor(we.session->setRemoteAnswer(answer)));
        QVERIFY(sdp::telephoneEventType(we.session->remoteDescription(), 48000) >= 0);
        QVERIFY(sdp::telephoneEventType(we.session->remoteDescription(), 8000) >= 0);
        QVERIFY(testing::waitForGrowth(we.probe().toneBuffers, 5, far.probe()));

        QString heard;
        connect(we.session.get(), &MediaSession::dtmfReceived, this, [&](QChar c) { heard += c; });
        QVERIFY(far.session->sendDtmf(QStringLiteral("123")));
        QVERIFY(testing::waitInMediaTime(far.probe(), 500, [&] { return heard.size() >= 3; }));
        QVERIFY(testing::speakFor(far.probe(), 20));  // repeated packets still on their way
        QCOMPARE(heard, QStringLiteral("123"));
    }

    void statisticsUseTheMonitorsNames()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(negotiate(a, b));
        QVERIFY(testing::waitForGrowth(a.probe().toneBuffers, 10, b.probe()));

        // RTCP brings the round trip within a couple of report intervals.
        MediaStats stats;
        QVERIFY(testing::waitInMediaTime(a.probe(), 1000, [&] {
            stats = QCoro::waitFor(a.session->getStats());
            return stats.summary.roundTripMs > 0;
        }));
        const StatsReport* inbound = nullptr;
        const StatsReport* remoteInbound = nullptr;
        QMap<QString, const StatsReport*> codecs;
        for (const auto& r : stats.reports) {
            if (r.type == QLatin1String("inbound-rtp") && r.values.value(QStringLiteral("kind")) == QLatin1String("audio"))
                inbound = &r;
            if (r.type == QLatin1String("remote-inbound-rtp"))
                remoteInbound = &r;
            if (r.type == QLatin1String("codec"))
                codecs.insert(r.id, &r);
        }
        QVERIFY(inbound);
        QVERIFY(inbound->values.value(QStringLiteral("packetsReceived")).toLongLong() > 0);
        QVERIFY(inbound->values.contains(QStringLiteral("packetsLost")));
        QVERIFY(inbound->values.value(QStringLiteral("jitter")).toDouble() >= 0);
        const QString codecId = inbound->values.value(QStringLiteral("codecId")).toString();
        QVERIFY(codecs.contains(codecId));
        QCOMPARE(codecs[codecId]->values.value(QStringLiteral("mimeType")).toString().toLower(), QStringLiteral("audio/opus"));
        QCOMPARE(codecs[codecId]->values.value(QStringLiteral("clockRate")).toInt(), 48000);
        QVERIFY(remoteInbound);
        QVERIFY(remoteInbound->values.value(QStringLiteral("roundTripTime")).toDouble() > 0);
        QCOMPARE(stats.summary.codec, QStringLiteral("OPUS 48kHz"));
        QVERIFY(stats.summary.packetsReceived > 0);
        QVERIFY(stats.summary.roundTripMs > 0);
        QVERIFY(testing::waitForGrowth(a.probe().buffers, 15, b.probe())); // more arrived since
        const MediaStats later = QCoro::waitFor(a.session->getStats());
        QVERIFY(later.summary.inboundKbps > 0);
        QVERIFY(later.summary.outboundKbps > 0);
    }

    void videoFramesReachTheFarSide()
    {
        Peer a = makePeer(kToneA, kToneB, quiet(QStringLiteral("auto"), true));
        Peer b = makePeer(kToneB, kToneA, quiet(QStringLiteral("auto"), true));
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(offer.contains(QLatin1String("m=video")));
        QVERIFY(offer.contains(QLatin1String("VP8/90000")));
        const QString answer = QCoro::waitFor(b.session->createAnswer(offer));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(answer)));

        QTRY_VERIFY_WITH_TIMEOUT(b.session->remoteStream()->videoTracks().size() == 1, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a.session->remoteStream()->videoTracks().size() == 1, 8000);
        MediaTrack* remote = b.session->remoteStream()->videoTracks().first();
        QTRY_VERIFY_WITH_TIMEOUT(remote->frameCount() > 5, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a.session->remoteStream()->videoTracks().first()->frameCount() > 5, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a.session->localStream()->videoTracks().first()->frameCount() > 5, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().toneBuffers > 5, 8000); // audio rides along

        // A renderer pointed at the stream fills a QVideoSink.
        QVideoSink sink;
        VideoRenderer renderer;
        renderer.initialize();
        renderer.setVideoSink(&sink);
        renderer.setSrcObject(b.session->remoteStream());
        QVERIFY(renderer.hasVideo());
        QTRY_VERIFY_WITH_TIMEOUT(renderer.framesRendered() > 3, 5000);
        QCOMPARE(sink.videoFrame().size(), QSize(320, 240));

        // Switching the camera keeps frames coming.
        QCOMPARE(a.session->camera(), QStringLiteral("test-camera-0"));
        QVERIFY(a.session->switchCamera());
        QCOMPARE(a.factory->lastCamera(), QStringLiteral("test-camera-1"));
        QCOMPARE(a.session->camera(), QStringLiteral("test-camera-1"));
        qint64 f0 = remote->frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(remote->frameCount() > f0 + 5, 5000);

        // A disabled camera sends nothing; enabled again, frames return.
        MediaTrack* camera = a.session->localStream()->videoTracks().first();
        camera->setEnabled(false);
        QVERIFY(speakFor(a.probe(), 40)); // what was in flight drains
        f0 = remote->frameCount();
        QVERIFY(speakFor(a.probe(), 60));
        QVERIFY(remote->frameCount() <= f0 + 1);
        camera->setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(remote->frameCount() > f0 + 5, 5000);

        // Held, the camera sends nothing while its preview goes on; resumed, frames return.
        QVERIFY(negotiate(a, b, MediaDirection::SendOnly));
        QVERIFY(speakFor(a.probe(), 40));
        f0 = remote->frameCount();
        const qint64 preview = camera->frameCount();
        QVERIFY(testing::waitInMediaTime(a.probe(), 500, [&] { return camera->frameCount() > preview + 5; }));
        QVERIFY(remote->frameCount() <= f0 + 1);
        QVERIFY(negotiate(a, b, MediaDirection::SendRecv));
        QVERIFY(testing::waitInMediaTime(a.probe(), 500, [&] { return remote->frameCount() > f0 + 5; }));

        // Stopping ends the track and the frames.
        camera->stop();
        QVERIFY(camera->isEnded());
        QVERIFY(!a.session->switchCamera());
        renderer.setSrcObject(nullptr);
        QVERIFY(!renderer.hasVideo());
    }

    // Which m-line a received stream belongs to comes from the a=ssrc lines: without them
    // webrtcbin gives every stream to the first (audio) section, so the video, when it
    // arrived first, took the audio's receive pad, and a later re-offer was answered with
    // the audio rejected. Here the caller's microphone is stopped before the answer, so
    // only video ever reaches b. Our SDP names each section's SSRC; a far side's may not.
    void videoArrivingFirstKeepsTheAudioNegotiable_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("our SDP") << true;
        QTest::newRow("a peer that names no SSRC") << false;
    }
    void videoArrivingFirstKeepsTheAudioNegotiable()
    {
        QFETCH(bool, named);
        const auto relay = [named](QString sdp) {
            if (!named)
                sdp.remove(QRegularExpression(QStringLiteral("a=ssrc:[^\r\n]*\r\n")));
            return sdp;
        };
        const QString audio = QStringLiteral("audio");
        Peer a = makePeer(kToneA, kToneB, quiet(QStringLiteral("auto"), true));
        Peer b = makePeer(kToneB, kToneA, quiet(QStringLiteral("auto"), true));
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(!offer.isEmpty());
        QCOMPARE(offer.contains(QLatin1String("a=ssrc:")), true);
        a.session->localStream()->audioTracks().first()->stop();
        const QString answer = QCoro::waitFor(b.session->createAnswer(relay(offer)));
        QVERIFY2(!answer.isEmpty(), qPrintable(b.session->lastError()));
        QVERIFY(QCoro::waitFor(a.session->setRemoteAnswer(relay(answer))));
        QTRY_VERIFY_WITH_TIMEOUT(b.session->remoteStream()->videoTracks().size() == 1, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(b.session->remoteStream()->videoTracks().first()->frameCount() > 3, 8000);

        // A hold from the caller, then a re-offer from the callee: the audio stays.
        const QString hold = QCoro::waitFor(a.session->createOffer(MediaDirection::SendOnly));
        const QString held = QCoro::waitFor(b.session->createAnswer(relay(hold)));
        QVERIFY(sdp::hasMedia(held, audio));
        QVERIFY2(QCoro::waitFor(a.session->setRemoteAnswer(relay(held))), qPrintable(a.session->lastError()));
        const QString reoffer = QCoro::waitFor(b.session->createOffer());
        const QString reanswer = QCoro::waitFor(a.session->createAnswer(relay(reoffer)));
        QVERIFY(sdp::hasMedia(reanswer, audio));
        QVERIFY(QCoro::waitFor(b.session->setRemoteAnswer(relay(reanswer))));
    }

    void audioOutputCanBeSwitched()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(negotiate(a, b));
        QVERIFY(testing::waitForGrowth(a.probe().toneBuffers, 6, b.probe()));
        QCOMPARE(a.probe().lastSinkIndex.load(), 0);
        QVERIFY(!a.session->selectAudioOutput(QStringLiteral("no-such-output")));
        QVERIFY(a.session->selectAudioOutput(QStringLiteral("test-output-1")));
        QCOMPARE(a.session->audioOutput(), QStringLiteral("test-output-1"));
        QVERIFY(testing::waitInMediaTime(b.probe(), 500, [&] { return a.probe().lastSinkIndex.load() == 1; }));
        QVERIFY(testing::waitForGrowth(a.probe().toneBuffers, 10, b.probe()));
        const auto outputs = a.session->devices(MediaDeviceInfo::Kind::AudioOutput);
        QCOMPARE(outputs.size(), 2);
    }

    void audioProcessingKeepsTheCallFlowing()
    {
        // Echo cancellation, noise suppression and gain control on both sides.
        Peer a = makePeer(kToneA, kToneB);
        Peer b = makePeer(kToneB, kToneA);
        QVERIFY(negotiate(a, b));
        QTRY_VERIFY_WITH_TIMEOUT(a.probe().buffers > 50 && b.probe().buffers > 50, 8000);
        QCOMPARE(a.session->state(), MediaSession::State::Connected);
        QVERIFY(a.session->lastError().isEmpty());
    }

    // Low on a clean path, up with the jitter seen and after late packets, never down.
    void jitterBufferLatencyAdapts_data()
    {
        QTest::addColumn<uint>("current");
        QTest::addColumn<double>("jitterMs");
        QTest::addColumn<bool>("late");
        QTest::addColumn<uint>("next");
        QTest::newRow("clean") << 10u << 0.3 << false << 10u;
        QTest::newRow("jittery") << 10u << 15.0 << false << 40u;
        QTest::newRow("late packets") << 40u << 1.0 << true << 60u;
        QTest::newRow("calmer again") << 60u << 1.0 << false << 60u;
        QTest::newRow("capped") << 190u << 150.0 << true << MediaPipeline::kJitterMaxMs;
    }
    void jitterBufferLatencyAdapts()
    {
        QFETCH(uint, current);
        QFETCH(double, jitterMs);
        QFETCH(bool, late);
        QFETCH(uint, next);
        QCOMPARE(MediaPipeline::nextJitterLatency(current, jitterMs, late), next);
    }

    // A STUN server that never answers keeps gathering open: the offer goes with the host
    // candidates once the servers' grace has passed, or at the limit if that comes first,
    // while gathering still runs (libnice gives up on the server only seconds later).
    void silentServerDoesNotHoldTheOffer_data()
    {
        QTest::addColumn<int>("graceMs");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("grace") << 50 << 600000;
        QTest::newRow("limit") << 600000 << 100;
    }
    void silentServerDoesNotHoldTheOffer()
    {
        QFETCH(int, graceMs);
        QFETCH(int, limitMs);
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        Timing::set(Delay::IceServerGrace, std::chrono::milliseconds(graceMs));
        Timing::set(Delay::IceGathering, std::chrono::milliseconds(limitMs));
        MediaSessionOptions o = quiet();
        o.iceServers = {{{QStringLiteral("urls"), QStringLiteral("stun:127.0.0.1:%1").arg(silent.localPort())}}};
        Peer a = makePeer(kToneA, kToneB, o);
        QCoro::Task<QString> offering = a.session->createOffer();
        QTRY_VERIFY_WITH_TIMEOUT(offering.isReady(), 20000);
        const QString offer = QCoro::waitFor(std::move(offering));
        QVERIFY(offer.contains(QLatin1String("typ host")));
        QVERIFY(!offer.contains(QLatin1String("typ srflx")));
        QVERIFY(a.session->isGathering());
    }

    void relayPolicyGathersNoHostCandidates()
    {
        MediaSessionOptions o = quiet();
        o.transportPolicy = IceTransportPolicy::Relay;
        Timing::set(Delay::IceGathering, 500ms);
        Peer a = makePeer(kToneA, kToneB, o);
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(!offer.isEmpty());
        QVERIFY(!offer.contains(QLatin1String("typ host")));
    }

    void badSdpFailsCleanly()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        QVERIFY(QCoro::waitFor(a.session->createAnswer(QStringLiteral("not sdp"))).isEmpty());
        QVERIFY(!a.session->lastError().isEmpty());
        Peer b = makePeer(kToneA, kToneB, quiet());
        QVERIFY(!QCoro::waitFor(b.session->setRemoteAnswer(QStringLiteral("v=0\r\n"))));
        // An offer with nothing we can send is refused, not answered recvonly.
        const QString g729 = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                            "m=audio 9 UDP/TLS/RTP/SAVPF 18\r\nc=IN IP4 127.0.0.1\r\na=rtpmap:18 G729/8000\r\n");
        Peer c = makePeer(kToneA, kToneB, quiet());
        QVERIFY(QCoro::waitFor(c.session->createAnswer(g729)).isEmpty());
        QVERIFY(c.session->lastError().contains(QLatin1String("codec")));
    }

    // The call goes away (its connection dropped) while the answer is being made: each
    // step after the close ends quietly, none reaches the released webrtcbin. Closed at
    // every point the answer waits at, in turn: just before the first, second ... piece
    // of work webrtcbin's threads hand back, until the answer is made before the close.
    // (Counted in hand-offs, not in turns of the event loop: on a loaded machine the
    // whole answer could come within a few turns, and it was then never closed.)
    void closeDuringAnswerEndsQuietly()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(!offer.isEmpty());
        GlibComplaints complaints;
        HandOffs handOffs;
        int turns = 0;
        for (bool answeredFirst = false; !answeredFirst; ++turns) {
            QVERIFY2(turns < 200, "the answer never completed");
            Peer b = makePeer(kToneB, kToneA, quiet());
            QCoro::Task<QString> answering = b.session->createAnswer(offer);
            if (turns == 0)
                b.session->close();
            handOffs.at(turns, [&answering, &b] {
                if (!answering.isReady())
                    b.session->close();
            });
            QTRY_VERIFY_WITH_TIMEOUT(answering.isReady(), 60000);
            handOffs.at(0, nullptr);
            answeredFirst = b.session->state() != MediaSession::State::Closed;
            const QString answer = QCoro::waitFor(std::move(answering));
            QVERIFY2(answer.isEmpty() != answeredFirst, qPrintable(QString::number(turns)));
            b.session->close();
            QCOMPARE(b.session->state(), MediaSession::State::Closed);
        }
        // Three webrtcbin answers and the gathering at the least.
        QVERIFY2(turns > 4, qPrintable(QString::number(turns)));
        QVERIFY2(complaints.count() == 0, qPrintable(complaints.messages.join(QLatin1Char('\n'))));
    }

    // Closed while webrtcbin's own thread is still busy with earlier work: the answer's
    // request is still queued when webrtcbin stops, and it drops it unanswered. The
    // session lets go of it quietly (a promise freed unanswered is a GLib warning).
    void closeWhileWebrtcbinIsBusyEndsQuietly()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        const QString offer = QCoro::waitFor(a.session->createOffer());
        QVERIFY(!offer.isEmpty());
        WebrtcbinHold hold;
        QVERIFY(hold.isValid());
        GlibComplaints complaints;
        Peer b = makePeer(kToneB, kToneA, quiet());
        hold.arm();
        QCoro::Task<QString> answering = b.session->createAnswer(offer);
        QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 60000);
        b.session->close();
        QVERIFY(hold.held());
        QVERIFY(QCoro::waitFor(std::move(answering)).isEmpty());
        QVERIFY2(complaints.count() == 0, qPrintable(complaints.messages.join(QLatin1Char('\n'))));
    }

    void closeEndsTracks()
    {
        Peer a = makePeer(kToneA, kToneB, quiet());
        Peer b = makePeer(kToneB, kToneA, quiet());
        QVERIFY(negotiate(a, b));
        MediaTrack* mic = a.session->localStream()->audioTracks().first();
        QSignalSpy ended(mic, &MediaTrack::ended);
        a.session->localStream()->dispose();
        QCOMPARE(ended.size(), 1);
        QVERIFY(a.session->localStream()->isDisposed());
        a.session->close();
        QCOMPARE(a.session->state(), MediaSession::State::Closed);
        QVERIFY(QCoro::waitFor(a.session->createOffer()).isEmpty());
        QVERIFY(!a.session->sendDtmf(QStringLiteral("1")));
    }
};

QUORVEX_TEST_MAIN(TestMediaSession)
#include "tst_media_session.moc"
