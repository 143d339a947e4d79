#include "media/media_pipeline.h"

#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_stream.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <utility>

namespace quorvex::media {

// Frames from a video appsink to a track on the UI thread, one frame in flight at a time.
struct FrameGate {
    QPointer<MediaTrack> track;
    std::atomic<bool> pending{false};
};

namespace {

std::atomic<int> g_pipelineCounter{0};

GstElement* makeElement(const char* factory, const char* name = nullptr)
{
    GstElement* e = gst_element_factory_make(factory, name);
    if (!e)
        qCWarning(lcMedia) << "missing element" << factory;
    return e;
}

GstElement* parseBin(const QByteArray& description)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        qCWarning(lcMedia) << "cannot build" << description << (error ? error->message : "");
        g_clear_error(&error);
    }
    return bin;
}

// Puts `e` (which may be null) into `bin`, which owns it from then on.
GstElement* addTo(GstBin* bin, GstElement* e)
{
    if (e)
        gst_bin_add(bin, e);
    return e;
}

GstElement* makeIn(GstBin* bin, const char* factory) { return addTo(bin, makeElement(factory)); }

// Gives `bin` a ghost pad `name` for `element`'s pad of that name.
void ghost(GstElement* bin, GstElement* element, const char* name)
{
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(element, name));
    gst_element_add_pad(bin, gst_ghost_pad_new(name, pad.get()));
}

CapsPtr rtpCaps(const QString& media, const QString& encoding, int clockRate, int payloadType, int channels)
{
    GstCaps* caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, media.toUtf8().constData(),
                                        "encoding-name", G_TYPE_STRING, encoding.toUtf8().constData(), "clock-rate",
                                        G_TYPE_INT, clockRate, "payload", G_TYPE_INT, payloadType, nullptr);
    if (channels > 1) {
        const QByteArray ch = QByteArray::number(channels);
        gst_caps_set_simple(caps, "encoding-params", G_TYPE_STRING, ch.constData(), nullptr);
    }
    if (media == QLatin1String("video"))
        gst_caps_set_simple(caps, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE,
                            nullptr);
    return CapsPtr(caps);
}

// The chain in front gives S16LE mono at 48 kHz: Opus takes it as it is, the others at
// their rate. One packet carries `codec.packetMs` of audio.
GstElement* makeEncoder(const sdp::CodecSpec& codec)
{
    const QByteArray ms = QByteArray::number(codec.packetMs);
    const QByteArray ns = QByteArray::number(qint64(codec.packetMs) * 1000000);
    const QByteArray ptime = " min-ptime=" + ns + " max-ptime=" + ns;
    QByteArray d;
    if (codec.name == QLatin1String("opus"))
        d = "opusenc frame-size=" + ms + " bitrate=32000 inband-fec=true complexity=5 ! rtpopuspay";
    else if (codec.name == QLatin1String("g722"))
        d = "audioresample ! audio/x-raw,rate=16000 ! avenc_g722 ! rtpg722pay" + ptime;
    else if (codec.name == QLatin1String("pcma"))
        d = "audioresample ! audio/x-raw,rate=8000 ! alawenc ! rtppcmapay" + ptime;
    else
        d = "audioresample ! audio/x-raw,rate=8000 ! mulawenc ! rtppcmupay" + ptime;
    d += " pt=" + QByteArray::number(codec.payloadType) + " name=payloader";
    return parseBin(d);
}

QByteArray decoderFor(const QString& encoding)
{
    if (encoding == QLatin1String("OPUS"))
        return "rtpopusdepay ! opusdec plc=true";
    if (encoding == QLatin1String("PCMU"))
        return "rtppcmudepay ! mulawdec";
    if (encoding == QLatin1String("PCMA"))
        return "rtppcmadepay ! alawdec";
    if (encoding == QLatin1String("G722"))
        return "rtpg722depay ! avdec_g722";
    return {};
}

GstFlowReturn onVideoSample(GstAppSink* sink, gpointer data)
{
    std::shared_ptr<FrameGate> gate = *static_cast<std::shared_ptr<FrameGate>*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && !gate->pending.exchange(true) && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
        GstVideoFrame vframe;
        if (gst_video_frame_map(&vframe, &info, buffer, GST_MAP_READ)) {
            QVideoFrame frame(QVideoFrameFormat(QSize(info.width, info.height), QVideoFrameFormat::Format_RGBA8888));
            if (frame.map(QVideoFrame::WriteOnly)) {
                const int rowBytes = info.width * 4;
                const auto* src = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&vframe, 0));
                const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&vframe, 0);
                for (int y = 0; y < info.height; ++y)
                    memcpy(frame.bits(0) + y * frame.bytesPerLine(0), src + y * srcStride, rowBytes);
                frame.unmap();
            }
            gst_video_frame_unmap(&vframe);
            toUiThread([gate, frame] {
                gate->pending = false;
                if (gate->track)
                    gate->track->deliver(frame);
            });
        } else {
            gate->pending = false;
        }
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void attachFrameGate(GstElement* appsink, std::shared_ptr<FrameGate> gate)
{
    g_object_set(appsink, "sync", FALSE, "async", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onVideoSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::shared_ptr<FrameGate>(std::move(gate)),
                               [](gpointer p) { delete static_cast<std::shared_ptr<FrameGate>*>(p); });
}

// What a probe answers for the pad it sits on: caps queries with `caps`, and accept-caps
// queries too when `acceptToo` is set.
struct ClaimedCaps {
    CapsPtr caps;
    bool acceptToo = false;
};

// Answers the caps queries of `type` that pass `pad` with `caps` (and their accept-caps
// queries when `acceptToo`); the probe's id.
gulong answerCapsQueries(GstPad* pad, GstPadProbeType type, const GstCaps* caps, bool acceptToo = false)
{
    return gst_pad_add_probe(
        pad, type,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
            const auto* claimed = static_cast<const ClaimedCaps*>(data);
            if (GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS && claimed->acceptToo) {
                GstCaps* offered = nullptr;
                gst_query_parse_accept_caps(query, &offered);
                gst_query_set_accept_caps_result(query, offered && gst_caps_can_intersect(offered, claimed->caps.get()));
                return GST_PAD_PROBE_HANDLED;
            }
            if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS)
                return GST_PAD_PROBE_OK;
            GstCaps* filter = nullptr;
            gst_query_parse_caps(query, &filter);
            CapsPtr result(filter ? gst_caps_intersect_full(claimed->caps.get(), filter, GST_CAPS_INTERSECT_FIRST)
                                  : gst_caps_copy(claimed->caps.get()));
            gst_query_set_caps_result(query, result.get());
            return GST_PAD_PROBE_HANDLED;
        },
        new ClaimedCaps{CapsPtr(gst_caps_copy(caps)), acceptToo},
        [](gpointer data) { delete static_cast<ClaimedCaps*>(data); });
}

// Answers caps queries that reach `bin`'s src pad from downstream with `caps`; the probe's id.
gulong answerCapsQueries(GstElement* bin, const GstCaps* caps)
{
    PadRef src = PadRef::adopt(gst_element_get_static_pad(bin, "src"));
    return answerCapsQueries(src.get(), GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, caps);
}

// Every format the receive side can take, whatever the payload type.
CapsPtr receivableFormats()
{
    CapsPtr caps(gst_caps_new_empty());
    auto add = [&caps](const char* media, const QString& encoding, int clockRate) {
        gst_caps_append(caps.get(), gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, media,
                                                        "encoding-name", G_TYPE_STRING, encoding.toUtf8().constData(),
                                                        "clock-rate", G_TYPE_INT, clockRate, nullptr));
    };
    QList<int> rates;
    for (const auto& codec : sdp::offerOrder(QStringLiteral("auto"))) {
        add("audio", codec.encoding, codec.clockRate);
        if (!rates.contains(codec.clockRate))
            rates << codec.clockRate;
    }
    for (int rate : std::as_const(rates))
        add("audio", QStringLiteral("TELEPHONE-EVENT"), rate);
    add("video", QStringLiteral("VP8"), 90000);
    return caps;
}

// One encoder traded for another inside the microphone's bin, behind the send gate.
struct EncoderSwap {
    ElementRef bin;
    ElementRef gate;
    ElementRef old;
    ElementRef fresh;
    ElementRef mux;
    ElementRef dtmfSource;
    ElementRef capsSetter;
    CapsPtr caps;
    int clockRate = 0;

    void run()
    {
        PadRef oldOut = PadRef::adopt(gst_element_get_static_pad(old.get(), "src"));
        PadRef muxIn = PadRef::adopt(gst_pad_get_peer(oldOut.get()));
        gst_element_unlink(gate.get(), old.get());
        gst_element_unlink(old.get(), mux.get());
        if (muxIn)
            gst_element_release_request_pad(mux.get(), muxIn.get());
        gst_element_set_locked_state(old.get(), TRUE);
        gst_element_set_state(old.get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin.get()), old.get());
        gst_bin_add(GST_BIN(bin.get()), fresh.get());
        g_object_set(capsSetter.get(), "caps", caps.get(), nullptr);
        g_object_set(dtmfSource.get(), "clock-rate", guint(clockRate), nullptr);
        // Downstream first and running before the gate links: linking the gate makes the
        // source renegotiate at once, and a caps query that meets a half-linked or stopped
        // encoder can fail, which stops the source for good (seen once with G.722).
        bool linked = gst_element_link_pads(fresh.get(), "src", mux.get(), "sink_%u");
        gst_element_sync_state_with_parent(fresh.get());
        linked = linked && gst_element_link(gate.get(), fresh.get());
        if (!linked)
            qCWarning(lcMedia) << "cannot link the new encoder";
    }
};

// One audio sink traded for another at the end of the playback bin.
struct SinkSwap {
    ElementRef bin;
    ElementRef before;
    ElementRef old;
    ElementRef fresh;

    void run()
    {
        gst_element_unlink(before.get(), old.get());
        gst_element_set_locked_state(old.get(), TRUE);
        gst_element_set_state(old.get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin.get()), old.get());
        gst_bin_add(GST_BIN(bin.get()), fresh.get());
        if (!gst_element_link(before.get(), fresh.get()))
            qCWarning(lcMedia) << "cannot link the new audio output";
        gst_element_sync_state_with_parent(fresh.get());
    }
};

// Runs `work` (owned, deleted after) once `pad` is idle, in whichever thread finds it so.
template <typename Work>
void runWhenIdle(GstPad* pad, Work* work)
{
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            static_cast<Work*>(data)->run();
            return GST_PAD_PROBE_REMOVE;
        },
        work, [](gpointer data) { delete static_cast<Work*>(data); });
}

} // namespace

// A signal handler's way back to the pipeline: a weak pointer, followed only on the UI
// thread. GLib frees it with the handler.
struct MediaPipeline::Bridge {
    QPointer<MediaPipeline> pipeline;
    static void free(gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }
};

MediaPipeline::MediaPipeline(MediaSessionOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_localFrames(std::make_shared<FrameGate>()),
      m_remoteFrames(std::make_shared<FrameGate>())
{
    m_factory = m_options.factory ? m_options.factory : std::make_shared<DeviceMediaFactory>();
    connect(&m_jitterTimer, &QTimer::timeout, this, &MediaPipeline::adaptJitterBuffers);
    m_echoProbeName = QStringLiteral("quorvex-echo-probe-%1").arg(++g_pipelineCounter);
}

MediaPipeline::~MediaPipeline() { close(); }

void MediaPipeline::fail(const QString& message) { Q_EMIT errorOccurred(message); }

quint32 MediaPipeline::newSsrc() const
{
    quint32 ssrc = 0;
    while (ssrc == 0 || ssrc == m_audioSsrc || ssrc == m_videoSsrc)
        ssrc = QRandomGenerator::global()->generate();
    return ssrc;
}

QString MediaPipeline::cname() const
{
    if (!m_webrtc)
        return {};
    ElementRef rtpbin = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(m_webrtc.get()), "rtpbin"));
    GstStructure* sdes = nullptr;
    if (rtpbin)
        g_object_get(rtpbin.get(), "sdes", &sdes, nullptr);
    QString name = sdes ? QString::fromUtf8(gst_structure_get_string(sdes, "cname")) : QString();
    if (sdes)
        gst_structure_free(sdes);
    if (name.isEmpty()) // webrtcbin 1.22 names its rtpbin "rtpbin"; any stable name would do
        name = QStringLiteral("quorvex-") + m_echoProbeName.section(QLatin1Char('-'), -1);
    return name;
}

void MediaPipeline::dumpGraph(const QString& name) const
{
    if (m_pipeline)
        MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), name);
}

bool MediaPipeline::build()
{
    if (m_pipeline)
        return true;
    if (m_closed)
        return false;
    if (const QString problem = MediaRuntime::checkRequirements(); !problem.isEmpty()) {
        fail(problem);
        return false;
    }
    m_pipeline = ElementRef::share(gst_pipeline_new(nullptr));
    m_webrtc = ElementRef::share(makeElement("webrtcbin", "webrtc"));
    gst_bin_add(GST_BIN(m_pipeline.get()), m_webrtc.get());
    g_object_set(m_webrtc.get(), "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", kJitterStartMs,
                 "ice-transport-policy",
                 m_options.transportPolicy == IceTransportPolicy::Relay ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                                                        : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
                 nullptr);
    configureIce();
    connectWebrtcSignals();
    useCertificate();
    sendWithoutClockWait();
    watchBus();

    // The echo canceller reads what is played; its probe must exist before the canceller starts.
    if (m_options.echoCancellation) {
        m_chains.echoProbe = makeElement("webrtcechoprobe", m_echoProbeName.toUtf8().constData());
        if (m_chains.echoProbe)
            gst_bin_add(GST_BIN(m_pipeline.get()), m_chains.echoProbe);
    }
    gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
    return true;
}

void MediaPipeline::configureIce()
{
    // The first STUN server, every TURN server.
    bool haveStun = false;
    for (const auto& server : m_options.iceServers) {
        const QStringList urls =
            server.value(QStringLiteral("urls")).split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
        for (const QString& url : urls) {
            const int colon = url.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString scheme = url.left(colon).toLower();
            const QString rest = url.mid(colon + 1);
            if (scheme == QLatin1String("stun") && !haveStun) {
                haveStun = true;
                g_object_set(m_webrtc.get(), "stun-server", QStringLiteral("stun://%1").arg(rest).toUtf8().constData(),
                             nullptr);
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                const QString user = QString::fromLatin1(
                    QUrl::toPercentEncoding(server.value(QStringLiteral("username"))));
                const QString pass = QString::fromLatin1(
                    QUrl::toPercentEncoding(server.value(QStringLiteral("credential"))));
                const QString uri = QStringLiteral("%1://%2:%3@%4").arg(scheme, user, pass, rest);
                gboolean added = FALSE;
                g_signal_emit_by_name(m_webrtc.get(), "add-turn-server", uri.toUtf8().constData(), &added);
                if (!added)
                    qCWarning(lcMedia) << "TURN server refused:" << scheme + QStringLiteral(":") + rest;
            }
        }
    }

    GObject* ice = nullptr;
    g_object_get(m_webrtc.get(), "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    for (const QString& address : m_options.localAddresses) {
        gboolean ok = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &ok);
    }
    // libnice asks the network's router for a UPnP port mapping and holds gathering back
    // up to 200 ms for its answer; a call never uses such a mapping.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
        GObject* nice = nullptr;
        g_object_get(ice, "agent", &nice, nullptr);
        if (nice && g_object_class_find_property(G_OBJECT_GET_CLASS(nice), "upnp"))
            g_object_set(nice, "upnp", FALSE, nullptr);
        // Connectivity checks paced at 5 ms (Ta, RFC 8445's floor) rather than libnice's
        // 20: a call has a handful of pairs, and each check round is one Ta.
        if (nice && g_object_class_find_property(G_OBJECT_GET_CLASS(nice), "stun-pacing-timer"))
            g_object_set(nice, "stun-pacing-timer", guint(5), nullptr);
        if (nice)
            g_object_unref(nice);
    }
    g_object_unref(ice);
}

void MediaPipeline::connectWebrtcSignals()
{
    auto padAdded = +[](GstElement*, GstPad* pad, gpointer data) {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        // Hold the data back until the UI thread has linked the pad.
        const gulong block = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, nullptr, nullptr, nullptr);
        QPointer<MediaPipeline> pipeline = static_cast<Bridge*>(data)->pipeline;
        PadRef ref = PadRef::share(pad);
        toUiThread([pipeline, ref, block] {
            if (pipeline)
                pipeline->onRemotePad(ref, block);
        });
    };
    auto notify = +[](GObject* object, GParamSpec* pspec, gpointer data) {
        int value = 0;
        g_object_get(object, pspec->name, &value, nullptr);
        const bool gathering = g_str_equal(pspec->name, "ice-gathering-state");
        QPointer<MediaPipeline> pipeline = static_cast<Bridge*>(data)->pipeline;
        toUiThread([pipeline, gathering, value] {
            if (!pipeline)
                return;
            if (!gathering)
                Q_EMIT pipeline->connectionStateChanged(GstWebRTCPeerConnectionState(value));
            else if (value == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                Q_EMIT pipeline->iceGatheringCompleted();
        });
    };
    auto candidate = +[](GstElement*, guint, gchar* line, gpointer data) {
        if (!line || !strstr(line, " typ host"))
            return;
        QPointer<MediaPipeline> pipeline = static_cast<Bridge*>(data)->pipeline;
        toUiThread([pipeline] {
            if (!pipeline)
                return;
            pipeline->m_hasHostCandidate = true;
            Q_EMIT pipeline->hostCandidateGathered();
        });
    };
    const auto connectTo = [this](const char* signal, GCallback handler) {
        m_handlers << g_signal_connect_data(m_webrtc.get(), signal, handler, new Bridge{this}, &Bridge::free,
                                            GConnectFlags(0));
    };
    connectTo("pad-added", G_CALLBACK(padAdded));
    connectTo("notify::ice-gathering-state", G_CALLBACK(notify));
    connectTo("notify::connection-state", G_CALLBACK(notify));
    connectTo("on-ice-candidate", G_CALLBACK(candidate));
}

void MediaPipeline::useCertificate()
{
    if (m_options.certificatePem.isEmpty())
        return;
    // webrtcbin makes a transport's DTLS elements when it needs them; each decoder takes
    // the certificate as it is added, before it starts (the encoder shares its
    // connection, and the fingerprint sent is read from it).
    auto added = +[](GstBin*, GstBin*, GstElement* element, gpointer pem) {
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_str_equal(GST_OBJECT_NAME(factory), "dtlssrtpdec"))
            g_object_set(element, "pem", static_cast<const char*>(pem), nullptr);
    };
    m_handlers << g_signal_connect_data(m_webrtc.get(), "deep-element-added", G_CALLBACK(added),
                                        g_strdup(m_options.certificatePem.toUtf8().constData()),
                                        [](gpointer pem, GClosure*) { g_free(pem); }, GConnectFlags(0));
}

void MediaPipeline::sendWithoutClockWait()
{
    // webrtcbin puts a clocksync in front of each send path, which holds every packet until
    // the clock passes its capture time plus the latency upstream reports (a whole capture
    // buffer). Our sources are live and paced by their capture already: the wait only adds
    // that much mouth-to-ear delay and a clock wait per packet.
    auto added = +[](GstBin*, GstBin*, GstElement* element, gpointer) {
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_str_equal(GST_OBJECT_NAME(factory), "clocksync"))
            g_object_set(element, "sync", FALSE, nullptr);
    };
    m_handlers << g_signal_connect(m_webrtc.get(), "deep-element-added", G_CALLBACK(added), nullptr);
}

void MediaPipeline::watchBus()
{
    // The bus on the UI loop: its poll fd turns readable while messages wait.
    m_bus = BusRef::adopt(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    GPollFD pollFd{};
    gst_bus_get_pollfd(m_bus.get(), &pollFd);
    m_busNotifier = std::make_unique<QSocketNotifier>(pollFd.fd, QSocketNotifier::Read);
    connect(m_busNotifier.get(), &QSocketNotifier::activated, this, &MediaPipeline::onBusReadable);
}

void MediaPipeline::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_jitterTimer.stop();
    m_busNotifier.reset();
    // Their awaiters resume with no reply (and check their session); webrtcbin's answer,
    // should it still come, is dropped.
    for (const PromisePtr& promise : m_promises)
        gst_promise_interrupt(promise.get());
    m_promises.clear();
    if (m_pipeline) {
        dumpGraph(QStringLiteral("media-session-close"));
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    }
    for (gulong id : std::as_const(m_handlers))
        g_signal_handler_disconnect(m_webrtc.get(), id);
    m_handlers.clear();
    m_chains = Chains{};
    m_webrtc.reset();
    m_bus.reset();
    m_pipeline.reset();
}

void MediaPipeline::holdPromise(GstPromise* promise)
{
    if (!m_closed)
        m_promises.emplace_back(gst_promise_ref(promise));
}

void MediaPipeline::releasePromise(GstPromise* promise)
{
    std::erase_if(m_promises, [promise](const PromisePtr& held) { return held.get() == promise; });
}

bool MediaPipeline::attachToWebrtc(GstElement* bin, const QString& what, GstRef<GstWebRTCRTPTransceiver>& transceiver)
{
    gst_bin_add(GST_BIN(m_pipeline.get()), bin);
    PadRef sinkPad = PadRef::adopt(gst_element_request_pad_simple(m_webrtc.get(), "sink_%u"));
    PadRef srcPad = PadRef::adopt(gst_element_get_static_pad(bin, "src"));
    if (!sinkPad || gst_pad_link(srcPad.get(), sinkPad.get()) != GST_PAD_LINK_OK) {
        fail(QStringLiteral("cannot attach the %1 path").arg(what));
        return false;
    }
    GstWebRTCRTPTransceiver* t = nullptr;
    g_object_get(sinkPad.get(), "transceiver", &t, nullptr);
    transceiver = GstRef<GstWebRTCRTPTransceiver>::adopt(t);
    return true;
}

bool MediaPipeline::addAudioSend(const sdp::CodecSpec& codec, const QList<sdp::CodecSpec>& offered,
                                 const QMap<int, int>& dtmfTypes, bool forOffer)
{
    ElementRef chain = ElementRef::share(gst_bin_new("audio-send"));
    auto* bin = GST_BIN(chain.get());
    GstElement* source = addTo(bin, m_factory->createAudioSource(m_options.microphoneId));
    // One capture buffer a packet: the send chain handles each only once.
    setCaptureBuffer(source, codec.packetMs);
    GstElement* convert = makeIn(bin, "audioconvert");
    GstElement* resample = makeIn(bin, "audioresample");
    GstElement* capsFilter = makeIn(bin, "capsfilter");
    GstElement* dsp = nullptr;
    if (m_options.echoCancellation || m_options.noiseSuppression || m_options.autoGainControl) {
        dsp = makeIn(bin, "webrtcdsp");
        if (dsp)
            g_object_set(dsp, "echo-cancel", gboolean(m_options.echoCancellation && m_chains.echoProbe),
                         "noise-suppression", gboolean(m_options.noiseSuppression), "gain-control",
                         gboolean(m_options.autoGainControl), "probe", m_echoProbeName.toUtf8().constData(), nullptr);
    }
    GstElement* volume = makeIn(bin, "volume");
    GstElement* valve = makeIn(bin, "valve");
    GstElement* encoder = addTo(bin, makeEncoder(codec));
    GstElement* dtmfMux = makeIn(bin, "rtpdtmfmux");
    GstElement* dtmfSource = makeIn(bin, "rtpdtmfsrc");
    GstElement* capsSetter = makeIn(bin, "capssetter");
    if (!source || !convert || !resample || !capsFilter || !volume || !valve || !encoder || !dtmfMux || !dtmfSource
        || !capsSetter) {
        fail(QStringLiteral("cannot build the audio path"));
        return false;
    }
    CapsPtr rawCaps(gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1"));
    g_object_set(capsFilter, "caps", rawCaps.get(), nullptr);
    g_object_set(dtmfSource, "pt", guint(dtmfTypes.value(codec.clockRate, sdp::kTelephoneEvent8k)), "clock-rate",
                 guint(codec.clockRate), nullptr);
    // The mux writes its SSRC into every packet, tones and any later encoder's alike.
    m_audioSsrc = newSsrc();
    g_object_set(dtmfMux, "ssrc", guint(m_audioSsrc), nullptr);
    // webrtcbin must see the audio codec's caps, never telephone-event's.
    CapsPtr codecCaps =
        rtpCaps(QStringLiteral("audio"), codec.encoding, codec.clockRate, codec.payloadType, codec.channels);
    g_object_set(capsSetter, "caps", codecCaps.get(), nullptr);

    bool linked = gst_element_link_many(source, convert, resample, capsFilter, nullptr);
    if (dsp)
        linked = linked && gst_element_link_many(capsFilter, dsp, volume, nullptr);
    else
        linked = linked && gst_element_link(capsFilter, volume);
    linked = linked && gst_element_link_many(volume, valve, encoder, nullptr);
    linked = linked && gst_element_link_pads(encoder, "src", dtmfMux, "sink_%u");
    linked = linked && gst_element_link_pads(dtmfSource, "src", dtmfMux, "priority_sink_%u");
    linked = linked && gst_element_link(dtmfMux, capsSetter);
    if (!linked) {
        fail(QStringLiteral("cannot link the audio path"));
        return false;
    }
    ghost(chain.get(), capsSetter, "src");
    GstRef<GstWebRTCRTPTransceiver> transceiver;
    if (!attachToWebrtc(chain.get(), QStringLiteral("audio"), transceiver))
        return false;

    // An offer lists every codec, an answer the one it sends (the session adds
    // telephone-event to the description itself).
    CapsPtr preferences(gst_caps_new_empty());
    if (forOffer) {
        for (const auto& o : offered)
            gst_caps_append(preferences.get(),
                            rtpCaps(QStringLiteral("audio"), o.encoding, o.clockRate, o.payloadType, o.channels).release());
    } else {
        gst_caps_append(preferences.get(), gst_caps_copy(codecCaps.get()));
    }
    if (transceiver)
        g_object_set(transceiver.get(), "codec-preferences", preferences.get(), "direction",
                     GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
    // webrtcbin offers what its codec preferences and the caps in front of it share; the
    // encoder in front carries one codec, so until the answer picks one the chain claims
    // every codec of the offer.
    if (forOffer)
        m_chains.offeredCapsProbe = answerCapsQueries(chain.get(), preferences.get());
    // Nothing leaves before the session knows it may send: webrtcbin would hold what
    // came early and let it out once DTLS is up.
    g_object_set(valve, "drop", TRUE, nullptr);
    // Every encoder takes the same raw audio, so what is asked of the gate's output is
    // answered there: a caps query that was still inside an encoder when a codec change
    // took that encoder out came back empty and stopped the microphone for the call.
    PadRef gateOut = PadRef::adopt(gst_element_get_static_pad(valve, "src"));
    answerCapsQueries(gateOut.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, rawCaps.get(), true);

    m_chains.audioSend = chain.get();
    m_chains.audioSource = source;
    m_chains.micVolume = volume;
    m_chains.audioValve = valve;
    m_chains.encoder = encoder;
    m_chains.dtmfMux = dtmfMux;
    m_chains.dtmfSource = dtmfSource;
    m_chains.capsSetter = capsSetter;
    m_chains.audioCodec = codec;
    m_chains.audioTransceiver = transceiver;
    return true;
}

bool MediaPipeline::setAudioCodec(const sdp::CodecSpec& codec)
{
    Chains& c = m_chains;
    if (!c.audioSend || !c.encoder)
        return false;
    if (c.offeredCapsProbe) {
        PadRef src = PadRef::adopt(gst_element_get_static_pad(c.audioSend, "src"));
        gst_pad_remove_probe(src.get(), std::exchange(c.offeredCapsProbe, 0));
    }
    if (c.audioCodec.name == codec.name && c.audioCodec.payloadType == codec.payloadType
        && c.audioCodec.packetMs == codec.packetMs)
        return true;
    ElementRef fresh = ElementRef::share(makeEncoder(codec));
    if (!fresh) {
        fail(QStringLiteral("cannot build the %1 encoder").arg(codec.encoding));
        return false;
    }
    auto* swap = new EncoderSwap{ElementRef::share(c.audioSend), ElementRef::share(c.audioValve),
                                 ElementRef::share(c.encoder),   fresh,
                                 ElementRef::share(c.dtmfMux),   ElementRef::share(c.dtmfSource),
                                 ElementRef::share(c.capsSetter),
                                 rtpCaps(QStringLiteral("audio"), codec.encoding, codec.clockRate, codec.payloadType,
                                         codec.channels),
                                 codec.clockRate};
    // Done while no data crosses the gate's output.
    PadRef gateOut = PadRef::adopt(gst_element_get_static_pad(c.audioValve, "src"));
    runWhenIdle(gateOut.get(), swap);
    c.encoder = fresh.get();
    // The capture follows the packet time; a device that takes it only as it opens is
    // opened again (a moment's gap, at the answer or a re-offer), unless it was stopped.
    if (c.audioCodec.packetMs != codec.packetMs && setCaptureBuffer(c.audioSource, codec.packetMs)
        && !gst_element_is_locked_state(c.audioSource)) {
        gst_element_set_locked_state(c.audioSource, TRUE);
        gst_element_set_state(c.audioSource, GST_STATE_NULL);
        gst_element_set_locked_state(c.audioSource, FALSE);
        gst_element_sync_state_with_parent(c.audioSource);
    }
    c.audioCodec = codec;
    return true;
}

bool MediaPipeline::answerWithCodec(const sdp::CodecSpec& codec)
{
    Chains& c = m_chains;
    if (!c.audioTransceiver || !setAudioCodec(codec))
        return false;
    CapsPtr caps = rtpCaps(QStringLiteral("audio"), codec.encoding, codec.clockRate, codec.payloadType, codec.channels);
    g_object_set(c.audioTransceiver.get(), "codec-preferences", caps.get(), nullptr);
    PadRef out = PadRef::adopt(gst_element_get_static_pad(c.audioSend, "src"));
    PadRef webrtcIn = PadRef::adopt(gst_pad_get_peer(out.get()));
    CapsPtr current(webrtcIn ? gst_pad_get_current_caps(webrtcIn.get()) : nullptr);
    if (!current)
        return true;  // nothing reached it yet: webrtcbin asks the chain, which answers with the new codec
    // What reached it, with the new codec's fields (the stream's ssrc and the rest kept).
    CapsPtr next(gst_caps_copy(current.get()));
    GstStructure* st = gst_caps_get_structure(next.get(), 0);
    gst_structure_set(st, "encoding-name", G_TYPE_STRING, codec.encoding.toUtf8().constData(), "clock-rate", G_TYPE_INT,
                      codec.clockRate, "payload", G_TYPE_INT, codec.payloadType, nullptr);
    if (codec.channels > 1)
        gst_structure_set(st, "encoding-params", G_TYPE_STRING, QByteArray::number(codec.channels).constData(), nullptr);
    else
        gst_structure_remove_field(st, "encoding-params");
    for (const char* stale : {"sprop-stereo", "sprop-maxcapturerate", "stereo", "useinbandfec"})
        gst_structure_remove_field(st, stale);
    gst_pad_send_event(webrtcIn.get(), gst_event_new_caps(next.get()));
    return true;
}

bool MediaPipeline::addVideoSend(int payloadType)
{
    ElementRef chain = ElementRef::share(gst_bin_new("video-send"));
    auto* bin = GST_BIN(chain.get());
    GstElement* source = addTo(bin, m_factory->createVideoSource(m_options.cameraId));
    GstElement* valve = makeIn(bin, "valve");
    // The camera switch before the tee, the send gate on the encoder's branch only: the
    // preview goes on while the call may not send.
    GstElement* head = addTo(bin, parseBin("videoconvert ! videoscale ! videorate ! tee name=split "
                                           "split. ! queue max-size-buffers=2 leaky=downstream ! "
                                           "valve name=sendgate drop=true ! videoconvert ! "
                                           "vp8enc name=vp8enc deadline=1 cpu-used=8 target-bitrate=600000 "
                                           "keyframe-max-dist=60 error-resilient=partitions ! rtpvp8pay name=vp8pay "
                                           "split. ! queue max-size-buffers=2 leaky=downstream ! videoconvert ! "
                                           "video/x-raw,format=RGBA ! appsink name=preview"));
    if (!source || !valve || !head) {
        fail(QStringLiteral("cannot build the video path"));
        return false;
    }
    ElementRef pay = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "vp8pay"));
    m_videoSsrc = newSsrc();
    g_object_set(pay.get(), "pt", guint(payloadType), "ssrc", guint(m_videoSsrc), nullptr);
    ElementRef sendGate = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "sendgate"));
    ElementRef encoder = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "vp8enc"));
    ElementRef preview = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "preview"));
    attachFrameGate(preview.get(), m_localFrames);
    if (!gst_element_link_many(source, valve, head, nullptr)) {
        fail(QStringLiteral("cannot link the video path"));
        return false;
    }
    ghost(chain.get(), head, "src");
    GstRef<GstWebRTCRTPTransceiver> transceiver;
    if (!attachToWebrtc(chain.get(), QStringLiteral("video"), transceiver))
        return false;
    CapsPtr caps = rtpCaps(QStringLiteral("video"), QStringLiteral("VP8"), 90000, payloadType, 1);
    if (transceiver)
        g_object_set(transceiver.get(), "codec-preferences", caps.get(), "direction",
                     GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);

    m_chains.videoSend = chain.get();
    m_chains.videoSource = source;
    m_chains.videoValve = valve;
    m_chains.videoSendGate = sendGate.get();
    m_chains.videoEncoder = encoder.get();
    m_chains.videoTransceiver = transceiver;
    m_videoSending = true;
    if (m_options.cameraId.isEmpty()) {
        const auto cams = m_factory->devices(MediaDeviceInfo::Kind::VideoInput);
        if (!cams.isEmpty())
            m_options.cameraId = cams.first().id;
    }
    return true;
}

void MediaPipeline::play()
{
    if (m_playing || !m_pipeline)
        return;
    m_playing = true;
    m_jitterTimer.start(Timing::of(Delay::JitterBufferCheck));
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("media pipeline failed to start"));
    dumpGraph(QStringLiteral("media-session-start"));
}

guint MediaPipeline::nextJitterLatency(guint current, double jitterMs, bool latePackets)
{
    guint wanted = qMax(current, guint(2 * jitterMs + 10));
    if (latePackets)
        wanted = qMax(wanted, current + 20);
    return qBound(kJitterStartMs, wanted, kJitterMaxMs);
}

void MediaPipeline::adaptJitterBuffers()
{
    if (!m_webrtc)
        return;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(m_webrtc.get()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* f = gst_element_get_factory(e);
        if (f && g_str_equal(GST_OBJECT_NAME(f), "rtpjitterbuffer")) {
            GstStructure* stats = nullptr;
            g_object_get(e, "stats", &stats, nullptr);
            StructurePtr owned(stats);
            guint64 jitterNs = 0;
            guint64 late = 0;
            if (stats) {
                gst_structure_get_uint64(stats, "avg-jitter", &jitterNs);
                gst_structure_get_uint64(stats, "num-late", &late);
            }
            const QString name = QString::fromUtf8(GST_OBJECT_NAME(e));
            const bool newlyLate = late > m_lateSeen.value(name);
            m_lateSeen.insert(name, late);
            guint latency = 0;
            g_object_get(e, "latency", &latency, nullptr);
            const guint wanted = nextJitterLatency(latency, double(jitterNs) / 1e6, newlyLate);
            if (wanted != latency) {
                qCDebug(lcMedia) << "jitter buffer" << name << "latency" << latency << "->" << wanted << "ms";
                g_object_set(e, "latency", wanted, nullptr);
            }
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

void MediaPipeline::tuneRtcp()
{
    if (!m_webrtc)
        return;
    ElementRef rtpbin;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(m_webrtc.get()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* f = gst_element_get_factory(e);
        if (f && g_str_equal(GST_OBJECT_NAME(f), "rtpbin"))
            rtpbin = ElementRef::share(e);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (!rtpbin)
        return;
    for (guint id = 0; id < 2; ++id) {
        GObject* session = nullptr;
        g_signal_emit_by_name(rtpbin.get(), "get-internal-session", id, &session);
        if (session) {
            g_object_set(session, "rtcp-min-interval", guint64(1000) * GST_MSECOND, nullptr);
            g_object_unref(session);
        }
    }
}

void MediaPipeline::onBusReadable()
{
    if (!m_bus)
        return;
    while (GstMessage* raw = gst_bus_pop(m_bus.get())) {
        MessagePtr msg(raw);
        switch (GST_MESSAGE_TYPE(raw)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(raw, &error, &debug);
            qCDebug(lcMedia) << "pipeline error detail:" << (debug ? debug : "");
            const QString text = QStringLiteral("%1: %2").arg(QString::fromUtf8(GST_OBJECT_NAME(raw->src)),
                                                              error ? QString::fromUtf8(error->message) : QString());
            g_clear_error(&error);
            g_free(debug);
            fail(text);
            break;
        }
        case GST_MESSAGE_WARNING: {
            GError* error = nullptr;
            gst_message_parse_warning(raw, &error, nullptr);
            qCDebug(lcMedia) << "pipeline warning:" << (error ? error->message : "");
            g_clear_error(&error);
            break;
        }
        case GST_MESSAGE_ELEMENT: {
            const GstStructure* s = gst_message_get_structure(raw);
            if (s && gst_structure_has_name(s, "dtmf-event")) {
                int number = -1;
                gboolean start = TRUE;
                gst_structure_get_int(s, "number", &number);
                if (gst_structure_has_field(s, "start"))
                    gst_structure_get_boolean(s, "start", &start);
                // rtpdtmfsrc reports its own tones here too; only the depayloader's count.
                const bool fromDepay = raw->src && GST_IS_ELEMENT(raw->src)
                    && gst_element_get_factory(GST_ELEMENT(raw->src))
                    && g_str_equal(GST_OBJECT_NAME(gst_element_get_factory(GST_ELEMENT(raw->src))), "rtpdtmfdepay");
                if (fromDepay && start && number >= 0)
                    Q_EMIT toneReceived(number);
            }
            break;
        }
        default:
            break;
        }
        if (!m_bus)
            return;
    }
}

void MediaPipeline::onRemotePad(const PadRef& pad, gulong blockId)
{
    if (m_closed || !m_pipeline)
        return;
    CapsPtr caps(gst_pad_get_current_caps(pad.get()));
    if (!caps)
        caps.reset(gst_pad_query_caps(pad.get(), nullptr));
    QString media;
    QString encoding;
    if (caps && gst_caps_get_size(caps.get()) > 0) {
        const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
        media = QString::fromUtf8(gst_structure_get_string(s, "media"));
        encoding = QString::fromUtf8(gst_structure_get_string(s, "encoding-name")).toUpper();
    }
    qCDebug(lcMedia) << "remote pad" << GST_PAD_NAME(pad.get()) << media << encoding;
    if (media == QLatin1String("audio") && encoding == QLatin1String("TELEPHONE-EVENT"))
        linkTones(pad.get());
    else if (media == QLatin1String("audio"))
        linkPlayback(pad.get(), encoding);
    else if (media == QLatin1String("video") && encoding == QLatin1String("VP8"))
        linkRemoteVideo(pad.get());
    else
        linkDiscard(pad.get());
    acceptAnyFormat(pad.get());
    gst_pad_remove_probe(pad.get(), blockId);
    dumpGraph(QStringLiteral("media-session-remote-pad"));
}

void MediaPipeline::linkDiscard(GstPad* pad)
{
    GstElement* sink = makeElement("fakesink");
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline.get()), sink);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(sink);
}

void MediaPipeline::linkTones(GstPad* pad)
{
    // Tones are reported on the bus; their audio is not played.
    GstElement* bin = parseBin("rtpdtmfdepay ! fakesink sync=false async=false");
    gst_bin_add(GST_BIN(m_pipeline.get()), bin);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(bin, "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(bin);
}

bool MediaPipeline::buildPlayback()
{
    // selector ! [echo probe] ! playback (volume ! convert ! resample ! sink). The decoders
    // give S16LE at a rate the echo probe takes; only the sink may need another format.
    Chains& c = m_chains;
    GstElement* selector = makeElement("input-selector");
    ElementRef playback = ElementRef::share(gst_bin_new("playback"));
    auto* bin = GST_BIN(playback.get());
    GstElement* volume = makeIn(bin, "volume");
    GstElement* convert = makeIn(bin, "audioconvert");
    GstElement* resample = makeIn(bin, "audioresample");
    GstElement* sink = addTo(bin, m_factory->createAudioSink(m_options.audioOutputId));
    if (!selector || !volume || !convert || !resample || !sink) {
        if (selector)
            gst_object_unref(gst_object_ref_sink(selector));
        fail(QStringLiteral("cannot build the playback path"));
        return false;
    }
    // A stream that is no longer the active one is dropped, never waited on.
    g_object_set(selector, "sync-streams", FALSE, nullptr);
    bool linked = gst_element_link_many(volume, convert, resample, sink, nullptr);
    ghost(playback.get(), volume, "sink");
    gst_bin_add_many(GST_BIN(m_pipeline.get()), selector, playback.get(), nullptr);
    if (c.echoProbe)
        linked = linked && gst_element_link_many(selector, c.echoProbe, playback.get(), nullptr);
    else
        linked = linked && gst_element_link(selector, playback.get());
    gst_element_sync_state_with_parent(playback.get());
    gst_element_sync_state_with_parent(selector);
    if (!linked) {
        fail(QStringLiteral("cannot link the playback path"));
        return false;
    }
    c.audioSelector = selector;
    c.playback = playback.get();
    c.remoteVolume = volume;
    c.beforeAudioSink = resample;
    c.audioSink = sink;
    return true;
}

void MediaPipeline::linkPlayback(GstPad* pad, const QString& encoding)
{
    Chains& c = m_chains;
    const QByteArray decoder = decoderFor(encoding);
    if (decoder.isEmpty() || (!c.audioSelector && !buildPlayback())) {
        linkDiscard(pad);
        return;
    }
    // Each remote audio stream (webrtcbin gives a new pad when the far side changes codec
    // or source) gets its decoder in front of the selector; the newest one plays.
    ElementRef decode = ElementRef::share(parseBin(decoder));
    if (!decode) {
        fail(QStringLiteral("cannot build the %1 decoder").arg(encoding));
        linkDiscard(pad);
        return;
    }
    gst_bin_add(GST_BIN(m_pipeline.get()), decode.get());
    PadRef input = PadRef::adopt(gst_element_request_pad_simple(c.audioSelector, "sink_%u"));
    PadRef decoded = PadRef::adopt(gst_element_get_static_pad(decode.get(), "src"));
    const bool linked = input && gst_pad_link(decoded.get(), input.get()) == GST_PAD_LINK_OK;
    gst_element_sync_state_with_parent(decode.get());
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(decode.get(), "sink"));
    if (!linked || gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK) {
        fail(QStringLiteral("cannot link the playback path"));
        return;
    }
    g_object_set(c.audioSelector, "active-pad", input.get(), nullptr);
    c.remoteAudioLinked = true;
    Q_EMIT remoteAudioLinked();
}

void MediaPipeline::acceptAnyFormat(GstPad* pad)
{
    // Answering a re-offer, webrtcbin asks what follows the receive pad of each of its
    // transceivers, and rejects the section when nothing there takes the offer's codecs:
    // a decoder of the old codec after a codec change (a new codec arrives on a pad of
    // its own, with a decoder of its own), or the VP8 decoder when a far side that names
    // no SSRC sent its video first (webrtcbin then puts every stream on the first
    // section's transceiver, the audio's).
    CapsPtr all = receivableFormats();
    answerCapsQueries(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, all.get());
}

void MediaPipeline::linkRemoteVideo(GstPad* pad)
{
    if (m_remoteVideoLinked) {
        linkDiscard(pad);
        return;
    }
    GstElement* decode = parseBin("rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=RGBA ! "
                                  "appsink name=remote-video");
    if (!decode) {
        linkDiscard(pad);
        return;
    }
    ElementRef appsink = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(decode), "remote-video"));
    m_remoteVideoLinked = true;
    attachFrameGate(appsink.get(), m_remoteFrames);
    gst_bin_add(GST_BIN(m_pipeline.get()), decode);
    gst_element_sync_state_with_parent(decode);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(decode, "sink"));
    if (gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK)
        fail(QStringLiteral("cannot link the remote video"));
    Q_EMIT remoteVideoLinked();
}

void MediaPipeline::setLocalVideoTrack(MediaTrack* track) { m_localFrames->track = track; }

void MediaPipeline::setRemoteVideoTrack(MediaTrack* track) { m_remoteFrames->track = track; }

void MediaPipeline::setMicrophoneMuted(bool muted)
{
    if (m_chains.micVolume)
        g_object_set(m_chains.micVolume, "mute", gboolean(muted), nullptr);
}

void MediaPipeline::setRemoteAudioMuted(bool muted)
{
    if (m_chains.remoteVolume)
        g_object_set(m_chains.remoteVolume, "mute", gboolean(muted), nullptr);
}

void MediaPipeline::setSending(bool audio, bool video)
{
    if (m_chains.audioValve)
        g_object_set(m_chains.audioValve, "drop", gboolean(!audio), nullptr);
    if (m_chains.videoSendGate) {
        gboolean dropping = FALSE;
        g_object_get(m_chains.videoSendGate, "drop", &dropping, nullptr);
        g_object_set(m_chains.videoSendGate, "drop", gboolean(!video), nullptr);
        if (dropping && video)
            requestKeyFrame();
    }
}

void MediaPipeline::setCameraRunning(bool on)
{
    if (m_chains.videoValve)
        g_object_set(m_chains.videoValve, "drop", gboolean(!on), nullptr);
}

void MediaPipeline::requestKeyFrame()
{
    if (!m_chains.videoEncoder)
        return;
    // A fresh key frame so the far side can show the picture again at once.
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(m_chains.videoEncoder, "src"));
    gst_pad_send_event(pad.get(), gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

namespace {

void stopSource(GstElement* source)
{
    if (!source)
        return;
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
}

} // namespace

void MediaPipeline::stopMicrophone()
{
    setMicrophoneMuted(true);
    stopSource(m_chains.audioSource);
}

void MediaPipeline::stopCamera()
{
    if (m_chains.videoValve)
        g_object_set(m_chains.videoValve, "drop", TRUE, nullptr);
    stopSource(m_chains.videoSource);
}

void MediaPipeline::setTonePayloadType(int payloadType)
{
    if (m_chains.dtmfSource)
        g_object_set(m_chains.dtmfSource, "pt", guint(payloadType), nullptr);
}

bool MediaPipeline::startTone(int number)
{
    if (!m_chains.dtmfSource)
        return false;
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(m_chains.dtmfSource, "src"));
    GstStructure* s = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "number", G_TYPE_INT, number, "volume",
                                        G_TYPE_INT, 10, "start", G_TYPE_BOOLEAN, TRUE, nullptr);
    return gst_pad_send_event(pad.get(), gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s));
}

void MediaPipeline::stopTone()
{
    if (!m_chains.dtmfSource)
        return;
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(m_chains.dtmfSource, "src"));
    GstStructure* s = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, FALSE, nullptr);
    gst_pad_send_event(pad.get(), gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s));
}

QList<MediaDeviceInfo> MediaPipeline::devices(MediaDeviceInfo::Kind kind) const { return m_factory->devices(kind); }

bool MediaPipeline::selectAudioOutput(const QString& id)
{
    if (!id.isEmpty()) {
        bool known = false;
        for (const auto& d : m_factory->devices(MediaDeviceInfo::Kind::AudioOutput))
            known = known || d.id == id;
        if (!known)
            return false;
    }
    m_options.audioOutputId = id;
    if (m_chains.remoteAudioLinked)
        swapAudioSink();
    return true;
}

void MediaPipeline::swapAudioSink()
{
    Chains& c = m_chains;
    if (!c.beforeAudioSink || !c.audioSink)
        return;
    ElementRef fresh = ElementRef::share(m_factory->createAudioSink(m_options.audioOutputId));
    if (!fresh)
        return;
    auto* swap = new SinkSwap{ElementRef::share(c.playback), ElementRef::share(c.beforeAudioSink),
                              ElementRef::share(c.audioSink), fresh};
    // Traded inside the probe, while the pad is held idle: unlinked between two pushes,
    // the sink would answer the stream with not-linked and stop the receive path.
    PadRef src = PadRef::adopt(gst_element_get_static_pad(c.beforeAudioSink, "src"));
    runWhenIdle(src.get(), swap);
    c.audioSink = fresh.get();
}

bool MediaPipeline::switchCamera()
{
    Chains& c = m_chains;
    if (!c.videoSource || !m_pipeline)
        return false;
    const auto cams = m_factory->devices(MediaDeviceInfo::Kind::VideoInput);
    if (cams.size() < 2)
        return false;
    int at = 0;
    for (int i = 0; i < cams.size(); ++i) {
        if (cams[i].id == m_options.cameraId)
            at = i;
    }
    const QString next = cams[(at + 1) % cams.size()].id;
    GstElement* fresh = m_factory->createVideoSource(next);
    if (!fresh)
        return false;
    // Stopping the old source first keeps its thread from pushing into an unlinked pad.
    auto* bin = GST_BIN(c.videoSend);
    GstElement* old = c.videoSource;
    stopSource(old);
    gst_element_unlink(old, c.videoValve);
    gst_bin_remove(bin, old);
    gst_bin_add(bin, fresh);
    c.videoSource = fresh;
    if (!gst_element_link(fresh, c.videoValve)) {
        fail(QStringLiteral("cannot link the new camera"));
        return false;
    }
    gst_element_sync_state_with_parent(fresh);
    m_options.cameraId = next;
    return true;
}

} // namespace quorvex::media
