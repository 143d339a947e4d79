#include "media/media_session.h"

#include "config/once_latch.h"
#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QRegularExpression>
#include <QUrl>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <coroutine>

namespace quorvex::media {

namespace {

std::atomic<int> g_sessionCounter{0};

// Runs `f` on the UI thread later. The application object outlives every session.
template <typename F>
void toUiThread(F&& f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(f), Qt::QueuedConnection);
}

// Awaits one webrtcbin action signal that answers through a GstPromise. The promise
// is answered on webrtcbin's thread; the coroutine resumes on the UI thread, and not
// at all once `guard` is gone.
class PromiseAwaiter {
public:
    struct State {
        QPointer<QObject> guard;
        std::coroutine_handle<> handle;
        GstPromiseResult result = GST_PROMISE_RESULT_INTERRUPTED;
        StructurePtr reply;
    };

    PromiseAwaiter(QObject* guard, GstElement* webrtc, const char* signal, gpointer arg)
        : m_webrtc(webrtc), m_signal(signal), m_arg(arg), m_state(std::make_shared<State>())
    {
        m_state->guard = guard;
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_state->handle = h;
        auto* holder = new std::shared_ptr<State>(m_state);
        GstPromise* promise = gst_promise_new_with_change_func(&PromiseAwaiter::changed, holder, [](gpointer d) {
            delete static_cast<std::shared_ptr<State>*>(d);
        });
        g_signal_emit_by_name(m_webrtc, m_signal, m_arg, promise);
        gst_promise_unref(promise);
    }
    std::shared_ptr<State> await_resume() { return m_state; }

private:
    static void changed(GstPromise* promise, gpointer data)
    {
        std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
        state->result = gst_promise_wait(promise);
        if (state->result == GST_PROMISE_RESULT_REPLIED) {
            if (const GstStructure* r = gst_promise_get_reply(promise))
                state->reply.reset(gst_structure_copy(r));
        }
        toUiThread([state] {
            if (state->guard)
                state->handle.resume();
        });
    }

    GstElement* m_webrtc;
    const char* m_signal;
    gpointer m_arg;
    std::shared_ptr<State> m_state;
};

// What both directions allow: sending only when both send, receiving only when both receive.
MediaDirection narrowed(MediaDirection a, MediaDirection b)
{
    auto sends = [](MediaDirection d) { return d == MediaDirection::SendRecv || d == MediaDirection::SendOnly; };
    auto receives = [](MediaDirection d) { return d == MediaDirection::SendRecv || d == MediaDirection::RecvOnly; };
    const bool send = sends(a) && sends(b);
    const bool recv = receives(a) && receives(b);
    if (send && recv)
        return MediaDirection::SendRecv;
    if (send)
        return MediaDirection::SendOnly;
    if (recv)
        return MediaDirection::RecvOnly;
    return MediaDirection::Inactive;
}

// The error text of a promise reply, "" when it succeeded.
QString promiseError(const PromiseAwaiter::State& s)
{
    if (s.result != GST_PROMISE_RESULT_REPLIED)
        return QStringLiteral("media engine did not answer");
    if (s.reply && gst_structure_has_field(s.reply.get(), "error")) {
        GError* error = nullptr;
        gst_structure_get(s.reply.get(), "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        g_clear_error(&error);
        return text;
    }
    return {};
}

QString sdpText(const GstSDPMessage* msg)
{
    GCharPtr text(gst_sdp_message_as_text(msg));
    return text ? QString::fromUtf8(text.get()) : QString();
}

DescriptionPtr parseDescription(GstWebRTCSDPType type, const QString& text)
{
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new_from_text(text.toUtf8().constData(), &msg) != GST_SDP_OK || !msg)
        return nullptr;
    if (gst_sdp_message_medias_len(msg) == 0) {
        gst_sdp_message_free(msg);
        return nullptr;
    }
    return DescriptionPtr(gst_webrtc_session_description_new(type, msg));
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

char toneChar(int number)
{
    static const char table[] = "0123456789*#ABCD";
    return number >= 0 && number < 16 ? table[number] : '?';
}

int toneNumber(QChar c)
{
    static const QString table = QStringLiteral("0123456789*#ABCD");
    return int(table.indexOf(c.toUpper()));
}

// Frames from a video appsink to a track on the UI thread, one frame in flight at a time.
struct FrameGate {
    QPointer<MediaTrack> track;
    std::atomic<bool> pending{false};
};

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

QString statsTypeName(GstWebRTCStatsType type)
{
    switch (type) {
    case GST_WEBRTC_STATS_CODEC:
        return QStringLiteral("codec");
    case GST_WEBRTC_STATS_INBOUND_RTP:
        return QStringLiteral("inbound-rtp");
    case GST_WEBRTC_STATS_OUTBOUND_RTP:
        return QStringLiteral("outbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP:
        return QStringLiteral("remote-inbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP:
        return QStringLiteral("remote-outbound-rtp");
    case GST_WEBRTC_STATS_CSRC:
        return QStringLiteral("csrc");
    case GST_WEBRTC_STATS_PEER_CONNECTION:
        return QStringLiteral("peer-connection");
    case GST_WEBRTC_STATS_DATA_CHANNEL:
        return QStringLiteral("data-channel");
    case GST_WEBRTC_STATS_STREAM:
        return QStringLiteral("stream");
    case GST_WEBRTC_STATS_TRANSPORT:
        return QStringLiteral("transport");
    case GST_WEBRTC_STATS_CANDIDATE_PAIR:
        return QStringLiteral("candidate-pair");
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE:
        return QStringLiteral("local-candidate");
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE:
        return QStringLiteral("remote-candidate");
    case GST_WEBRTC_STATS_CERTIFICATE:
        return QStringLiteral("certificate");
    }
    return QStringLiteral("unknown");
}

// "packets-received" -> "packetsReceived".
QString camelName(const char* field)
{
    QString out;
    bool upper = false;
    for (const char* p = field; *p; ++p) {
        if (*p == '-' || *p == '_') {
            upper = true;
            continue;
        }
        out += upper ? QChar::fromLatin1(*p).toUpper() : QChar::fromLatin1(*p);
        upper = false;
    }
    return out;
}

QVariant gvalueToVariant(const GValue* v)
{
    switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(v))) {
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(v));
    case G_TYPE_INT:
        return g_value_get_int(v);
    case G_TYPE_UINT:
        return g_value_get_uint(v);
    case G_TYPE_INT64:
        return qint64(g_value_get_int64(v));
    case G_TYPE_UINT64:
        return quint64(g_value_get_uint64(v));
    case G_TYPE_DOUBLE:
        return g_value_get_double(v);
    case G_TYPE_FLOAT:
        return double(g_value_get_float(v));
    case G_TYPE_STRING:
        return QString::fromUtf8(g_value_get_string(v));
    default:
        break;
    }
    if (G_VALUE_HOLDS_ENUM(v))
        return g_value_get_enum(v);
    return {};
}

} // namespace

// Signal handlers' link back to the session: a weak pointer read only on the UI thread.
struct MediaSession::GstBridge {
    QPointer<MediaSession> session;
};

struct MediaSession::Chain {
    // audio out: source ! convert ! resample ! caps ! [dsp] ! volume ! valve ! encoder ! dtmfmux ! capssetter
    GstElement* audioSource = nullptr;
    GstElement* audioAfterSource = nullptr;
    GstElement* micVolume = nullptr;
    GstElement* audioValve = nullptr;
    GstElement* encoder = nullptr;
    GstElement* dtmfSource = nullptr;
    GstElement* capsSetter = nullptr;
    GstRef<GstWebRTCRTPTransceiver> audioTransceiver;
    // video out: source ! valve ! convert ! tee -> encoder / preview
    GstElement* videoSource = nullptr;
    GstElement* videoAfterSource = nullptr;
    GstElement* videoValve = nullptr;
    GstRef<GstWebRTCRTPTransceiver> videoTransceiver;
    // audio in: decoder ! convert ! resample ! [probe] ! volume ! convert ! resample ! sink
    GstElement* echoProbe = nullptr;
    GstElement* remoteVolume = nullptr;
    GstElement* beforeAudioSink = nullptr;
    GstElement* audioSink = nullptr;
    bool remoteAudioLinked = false;
    std::shared_ptr<FrameGate> localFrames = std::make_shared<FrameGate>();
    std::shared_ptr<FrameGate> remoteFrames = std::make_shared<FrameGate>();
    QString echoProbeName;
};

MediaSession::MediaSession(MediaSessionOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_bridge(std::make_shared<GstBridge>()),
      m_chain(std::make_unique<Chain>())
{
    m_bridge->session = this;
    m_factory = m_options.factory ? m_options.factory : std::make_shared<DeviceMediaFactory>();
    const int n = ++g_sessionCounter;
    m_chain->echoProbeName = QStringLiteral("quorvex-echo-probe-%1").arg(n);
    m_localStream = new MediaStream(QStringLiteral("local-%1").arg(n), true, this);
    m_remoteStream = new MediaStream(QStringLiteral("remote-%1").arg(n), false, this);
    m_toneTimer.setSingleShot(true);
    connect(&m_toneTimer, &QTimer::timeout, this, &MediaSession::sendNextTone);
}

MediaSession::~MediaSession() { close(); }

void MediaSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_toneTimer.stop();
    m_busNotifier.reset();
    if (m_pipeline) {
        MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), QStringLiteral("media-session-close"));
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    }
    if (m_webrtc)
        g_signal_handlers_disconnect_matched(m_webrtc.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             m_bridge.get());
    if (m_chain) {
        m_chain->audioTransceiver.reset();
        m_chain->videoTransceiver.reset();
    }
    m_webrtc.reset();
    m_bus.reset();
    m_pipeline.reset();
    for (auto* stream : {m_localStream.data(), m_remoteStream.data()}) {
        if (!stream)
            continue;
        for (auto* t : stream->m_tracks)
            t->markEnded();
    }
    setState(State::Closed);
}

void MediaSession::setState(State s)
{
    if (m_state == s || (m_state == State::Closed && s != State::Closed))
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void MediaSession::fail(const QString& message)
{
    m_lastError = message;
    qCWarning(lcMedia) << "media session:" << message;
    if (m_pipeline)
        MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), QStringLiteral("media-session-error"));
    Q_EMIT errorOccurred(message);
}

bool MediaSession::build()
{
    if (m_pipeline)
        return true;
    if (m_closed) {
        m_lastError = QStringLiteral("media session closed");
        return false;
    }
    if (const QString problem = MediaRuntime::checkRequirements(); !problem.isEmpty()) {
        fail(problem);
        return false;
    }
    m_pipeline = ElementRef::share(gst_pipeline_new(nullptr));
    m_webrtc = ElementRef::share(makeElement("webrtcbin", "webrtc"));
    gst_bin_add(GST_BIN(m_pipeline.get()), m_webrtc.get());

    g_object_set(m_webrtc.get(), "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 60,
                 "ice-transport-policy",
                 m_options.transportPolicy == IceTransportPolicy::Relay ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                                                        : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
                 nullptr);

    // ICE servers: the first STUN server, every TURN server.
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

    if (!m_options.localAddresses.isEmpty()) {
        GObject* agent = nullptr;
        g_object_get(m_webrtc.get(), "ice-agent", &agent, nullptr);
        if (agent) {
            for (const QString& address : m_options.localAddresses) {
                gboolean ok = FALSE;
                g_signal_emit_by_name(agent, "add-local-ip-address", address.toUtf8().constData(), &ok);
            }
            g_object_unref(agent);
        }
    }

    auto* bridge = m_bridge.get();
    g_signal_connect(m_webrtc.get(), "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
                             return;
                         // Hold the data back until the UI thread has linked the pad.
                         const gulong block =
                             gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, nullptr, nullptr, nullptr);
                         QPointer<MediaSession> session = static_cast<GstBridge*>(data)->session;
                         PadRef ref = PadRef::share(pad);
                         toUiThread([session, ref, block] {
                             if (session)
                                 session->onRemotePad(ref, block);
                         });
                     }),
                     bridge);
    auto notify = +[](GObject* object, GParamSpec* pspec, gpointer data) {
        int value = 0;
        g_object_get(object, pspec->name, &value, nullptr);
        const QByteArray name(pspec->name);
        QPointer<MediaSession> session = static_cast<GstBridge*>(data)->session;
        toUiThread([session, name, value] {
            if (!session)
                return;
            if (name == "ice-gathering-state") {
                if (value == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                    Q_EMIT session->iceGatheringCompleted();
            } else if (name == "connection-state") {
                switch (GstWebRTCPeerConnectionState(value)) {
                case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
                    session->setState(State::Connecting);
                    break;
                case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
                    session->setState(State::Connected);
                    break;
                case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
                    session->setState(State::Disconnected);
                    break;
                case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
                    session->setState(State::Failed);
                    break;
                default:
                    break;
                }
            }
        });
    };
    g_signal_connect(m_webrtc.get(), "notify::ice-gathering-state", G_CALLBACK(notify), bridge);
    g_signal_connect(m_webrtc.get(), "notify::connection-state", G_CALLBACK(notify), bridge);

    // The bus on the UI loop: its poll fd turns readable while messages wait.
    m_bus = BusRef::adopt(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    GPollFD pollFd{};
    gst_bus_get_pollfd(m_bus.get(), &pollFd);
    m_busNotifier = std::make_unique<QSocketNotifier>(pollFd.fd, QSocketNotifier::Read);
    connect(m_busNotifier.get(), &QSocketNotifier::activated, this, &MediaSession::onBusReadable);

    // The echo canceller reads what is played; its probe must exist before the canceller starts.
    if (m_options.echoCancellation) {
        m_chain->echoProbe = makeElement("webrtcechoprobe", m_chain->echoProbeName.toUtf8().constData());
        if (m_chain->echoProbe)
            gst_bin_add(GST_BIN(m_pipeline.get()), m_chain->echoProbe);
    }
    gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
    return true;
}

GstElement* MediaSession::makeEncoder(const sdp::CodecSpec& codec)
{
    QByteArray d;
    if (codec.name == QLatin1String("opus"))
        d = "audioconvert ! audioresample ! opusenc frame-size=20 bitrate=32000 inband-fec=true ! rtpopuspay";
    else if (codec.name == QLatin1String("g722"))
        d = "audioconvert ! audioresample ! audio/x-raw,rate=16000,channels=1 ! avenc_g722 ! "
            "rtpg722pay min-ptime=20000000 max-ptime=20000000";
    else if (codec.name == QLatin1String("pcma"))
        d = "audioconvert ! audioresample ! audio/x-raw,rate=8000,channels=1 ! alawenc ! "
            "rtppcmapay min-ptime=20000000 max-ptime=20000000";
    else
        d = "audioconvert ! audioresample ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! "
            "rtppcmupay min-ptime=20000000 max-ptime=20000000";
    d += " pt=" + QByteArray::number(codec.payloadType) + " name=payloader";
    return parseBin(d);
}

bool MediaSession::addAudioSend(const sdp::CodecSpec& codec, const QList<sdp::CodecSpec>& offered,
                                const QMap<int, int>& dtmfTypes, bool forOffer)
{
    auto* bin = GST_BIN(m_pipeline.get());
    Chain& c = *m_chain;
    c.audioSource = m_factory->createAudioSource(m_options.microphoneId);
    GstElement* convert = makeElement("audioconvert");
    GstElement* resample = makeElement("audioresample");
    GstElement* capsFilter = makeElement("capsfilter");
    GstElement* dsp = nullptr;
    if (m_options.echoCancellation || m_options.noiseSuppression || m_options.autoGainControl) {
        dsp = makeElement("webrtcdsp");
        if (dsp)
            g_object_set(dsp, "echo-cancel", gboolean(m_options.echoCancellation && c.echoProbe), "noise-suppression",
                         gboolean(m_options.noiseSuppression), "gain-control", gboolean(m_options.autoGainControl),
                         "probe", c.echoProbeName.toUtf8().constData(), nullptr);
    }
    c.micVolume = makeElement("volume");
    c.audioValve = makeElement("valve");
    c.encoder = makeEncoder(codec);
    GstElement* dtmfMux = makeElement("rtpdtmfmux");
    c.dtmfSource = makeElement("rtpdtmfsrc");
    c.capsSetter = makeElement("capssetter");
    if (!c.audioSource || !convert || !resample || !capsFilter || !c.micVolume || !c.audioValve || !c.encoder
        || !dtmfMux || !c.dtmfSource || !c.capsSetter) {
        fail(QStringLiteral("cannot build the audio path"));
        return false;
    }
    CapsPtr rawCaps(gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1"));
    g_object_set(capsFilter, "caps", rawCaps.get(), nullptr);
    c.audioAfterSource = convert;

    const int dtmfRate = codec.clockRate;
    g_object_set(c.dtmfSource, "pt", guint(dtmfTypes.value(dtmfRate, sdp::kTelephoneEvent8k)), "clock-rate",
                 guint(dtmfRate), nullptr);
    // webrtcbin must see the audio codec's caps, never telephone-event's.
    CapsPtr codecCaps = rtpCaps(QStringLiteral("audio"), codec.encoding, codec.clockRate, codec.payloadType,
                                codec.channels);
    g_object_set(c.capsSetter, "caps", codecCaps.get(), nullptr);

    gst_bin_add_many(bin, c.audioSource, convert, resample, capsFilter, c.micVolume, c.audioValve, c.encoder, dtmfMux,
                     c.dtmfSource, c.capsSetter, nullptr);
    if (dsp)
        gst_bin_add(bin, dsp);
    bool linked = gst_element_link_many(c.audioSource, convert, resample, capsFilter, nullptr);
    if (dsp)
        linked = linked && gst_element_link_many(capsFilter, dsp, c.micVolume, nullptr);
    else
        linked = linked && gst_element_link(capsFilter, c.micVolume);
    linked = linked && gst_element_link_many(c.micVolume, c.audioValve, c.encoder, nullptr);
    linked = linked && gst_element_link_pads(c.encoder, "src", dtmfMux, "sink_%u");
    linked = linked && gst_element_link_pads(c.dtmfSource, "src", dtmfMux, "priority_sink_%u");
    linked = linked && gst_element_link(dtmfMux, c.capsSetter);
    if (!linked) {
        fail(QStringLiteral("cannot link the audio path"));
        return false;
    }

    PadRef sinkPad = PadRef::adopt(gst_element_request_pad_simple(m_webrtc.get(), "sink_%u"));
    PadRef srcPad = PadRef::adopt(gst_element_get_static_pad(c.capsSetter, "src"));
    if (!sinkPad || gst_pad_link(srcPad.get(), sinkPad.get()) != GST_PAD_LINK_OK) {
        fail(QStringLiteral("cannot attach the audio path"));
        return false;
    }
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sinkPad.get(), "transceiver", &transceiver, nullptr);
    c.audioTransceiver = GstRef<GstWebRTCRTPTransceiver>::adopt(transceiver);

    // An offer lists every codec plus telephone-event at each clock rate; an answer
    // names the one codec it sends.
    CapsPtr preferences(gst_caps_new_empty());
    if (forOffer) {
        QList<int> rates;
        for (const auto& o : offered) {
            gst_caps_append(preferences.get(),
                            rtpCaps(QStringLiteral("audio"), o.encoding, o.clockRate, o.payloadType, o.channels).release());
            if (!rates.contains(o.clockRate))
                rates.append(o.clockRate);
        }
        for (int rate : rates) {
            if (dtmfTypes.contains(rate))
                gst_caps_append(preferences.get(), rtpCaps(QStringLiteral("audio"), QStringLiteral("TELEPHONE-EVENT"),
                                                           rate, dtmfTypes.value(rate), 1)
                                                       .release());
        }
    } else {
        gst_caps_append(preferences.get(), gst_caps_copy(codecCaps.get()));
    }
    if (transceiver)
        g_object_set(transceiver, "codec-preferences", preferences.get(), "direction",
                     GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);

    m_codec = codec;
    m_micTrack = m_localStream->addTrack(MediaTrack::Kind::Audio, this);
    return true;
}

bool MediaSession::addVideoSend(int payloadType)
{
    auto* bin = GST_BIN(m_pipeline.get());
    Chain& c = *m_chain;
    c.videoSource = m_factory->createVideoSource(m_options.cameraId);
    c.videoValve = makeElement("valve");
    GstElement* head = parseBin("videoconvert ! videoscale ! videorate ! tee name=split "
                                "split. ! queue max-size-buffers=2 leaky=downstream ! videoconvert ! "
                                "vp8enc deadline=1 cpu-used=8 target-bitrate=600000 keyframe-max-dist=60 "
                                "error-resilient=partitions ! rtpvp8pay name=vp8pay "
                                "split. ! queue max-size-buffers=2 leaky=downstream ! videoconvert ! "
                                "video/x-raw,format=RGBA ! appsink name=preview");
    if (!c.videoSource || !c.videoValve || !head) {
        fail(QStringLiteral("cannot build the video path"));
        return false;
    }
    ElementRef pay = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "vp8pay"));
    g_object_set(pay.get(), "pt", guint(payloadType), nullptr);
    ElementRef preview = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(head), "preview"));
    attachFrameGate(preview.get(), c.localFrames);

    gst_bin_add_many(bin, c.videoSource, c.videoValve, head, nullptr);
    if (!gst_element_link_many(c.videoSource, c.videoValve, head, nullptr)) {
        fail(QStringLiteral("cannot link the video path"));
        return false;
    }
    c.videoAfterSource = c.videoValve;
    PadRef sinkPad = PadRef::adopt(gst_element_request_pad_simple(m_webrtc.get(), "sink_%u"));
    PadRef srcPad = PadRef::adopt(gst_element_get_static_pad(head, "src"));
    if (!sinkPad || gst_pad_link(srcPad.get(), sinkPad.get()) != GST_PAD_LINK_OK) {
        fail(QStringLiteral("cannot attach the video path"));
        return false;
    }
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sinkPad.get(), "transceiver", &transceiver, nullptr);
    c.videoTransceiver = GstRef<GstWebRTCRTPTransceiver>::adopt(transceiver);
    CapsPtr caps = rtpCaps(QStringLiteral("video"), QStringLiteral("VP8"), 90000, payloadType, 1);
    if (transceiver)
        g_object_set(transceiver, "codec-preferences", caps.get(), "direction",
                     GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
    m_videoSending = true;
    m_cameraTrack = m_localStream->addTrack(MediaTrack::Kind::Video, this);
    c.localFrames->track = m_cameraTrack;
    if (m_options.cameraId.isEmpty()) {
        const auto cams = m_factory->devices(MediaDeviceInfo::Kind::VideoInput);
        if (!cams.isEmpty())
            m_options.cameraId = cams.first().id;
    }
    return true;
}

void MediaSession::setPlaying()
{
    if (m_playing || !m_pipeline)
        return;
    m_playing = true;
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("media pipeline failed to start"));
    MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), QStringLiteral("media-session-start"));
}

QString MediaSession::currentLocalSdp() const
{
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(m_webrtc.get(), "local-description", &desc, nullptr);
    DescriptionPtr owned(desc);
    return owned ? sdpText(owned->sdp) : QString();
}

QCoro::Task<bool> MediaSession::waitForGathering()
{
    QPointer<MediaSession> self(this);
    int state = 0;
    g_object_get(m_webrtc.get(), "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
        co_return true;
    const auto timeout = Timing::of(Delay::IceGathering);
    // Complete or timed out, whichever comes first (a latch: the signal may fire again).
    OnceLatchPtr gathered(new OnceLatch);
    OnceLatch* latch = gathered.get();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, latch, [latch] { latch->fire(false); });
    QObject::connect(this, &MediaSession::iceGatheringCompleted, latch, [latch] { latch->fire(true); });
    QObject::connect(this, &QObject::destroyed, latch, [latch] { latch->fire(false); });
    limit.start(timeout);
    const bool done = co_await qCoro(latch, &OnceLatch::fired);
    if (!self)
        co_return false;
    if (!done)
        qCDebug(lcMedia) << "ICE gathering still running after" << timeout.count() << "ms; sending what we have";
    co_return true;
}

QString MediaSession::forWebrtcbin(const QString& text) const
{
    // webrtcbin 1.22 cannot change a transceiver's direction once negotiated, so it
    // always sees sendrecv; the real directions live in the SDP we send and receive
    // and are enforced by the send gates.
    QString out = sdp::withDirection(text, QStringLiteral("audio"), MediaDirection::SendRecv);
    if (m_videoSending)
        out = sdp::withDirection(out, QStringLiteral("video"), MediaDirection::SendRecv);
    return out;
}

QCoro::Task<QString> MediaSession::createOffer(MediaDirection direction)
{
    QPointer<MediaSession> self(this);
    if (!build())
        co_return QString();
    if (!m_chain->audioTransceiver) {
        const QList<sdp::CodecSpec> offered = sdp::offerOrder(m_options.preferredCodec);
        m_offeredDtmfTypes = {{48000, sdp::kTelephoneEvent48k}, {8000, sdp::kTelephoneEvent8k}};
        if (offered.isEmpty() || !addAudioSend(offered.first(), offered, m_offeredDtmfTypes, true))
            co_return QString();
        if (m_options.video && !addVideoSend(sdp::kVp8PayloadType))
            co_return QString();
    }

    PromiseAwaiter offerCall(this, m_webrtc.get(), "create-offer", nullptr);
    const auto offerState = co_await offerCall;
    if (!self)
        co_return QString();
    GstWebRTCSessionDescription* offer = nullptr;
    if (const QString error = promiseError(*offerState); !error.isEmpty() || !offerState->reply) {
        fail(QStringLiteral("creating the offer failed: ") + error);
        co_return QString();
    }
    gst_structure_get(offerState->reply.get(), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    DescriptionPtr created(offer);
    if (!created) {
        fail(QStringLiteral("creating the offer failed"));
        co_return QString();
    }
    // A renegotiation offers only the codec in use; telephone-event goes back in.
    DescriptionPtr local =
        parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, sdp::withTelephoneEvents(sdpText(created->sdp), m_offeredDtmfTypes));
    if (!local) {
        fail(QStringLiteral("creating the offer failed"));
        co_return QString();
    }
    PromiseAwaiter setLocal(this, m_webrtc.get(), "set-local-description", local.get());
    const auto setState = co_await setLocal;
    if (!self)
        co_return QString();
    if (const QString error = promiseError(*setState); !error.isEmpty()) {
        fail(QStringLiteral("applying the offer failed: ") + error);
        co_return QString();
    }
    setPlaying();
    const bool gathered = co_await waitForGathering();
    if (!self || !gathered)
        co_return QString();
    QString text = sdp::withDirection(sdp::withDefaultCandidates(currentLocalSdp(), m_localSdp), QStringLiteral("audio"), direction);
    if (m_videoSending)
        text = sdp::withDirection(text, QStringLiteral("video"), direction);
    m_localSdp = text;
    co_return text;
}

QCoro::Task<bool> MediaSession::setRemoteAnswer(QString answer)
{
    QPointer<MediaSession> self(this);
    if (!m_pipeline || m_closed || m_localSdp.isEmpty()) {
        m_lastError = QStringLiteral("no offer to answer");
        co_return false;
    }
    DescriptionPtr desc = parseDescription(GST_WEBRTC_SDP_TYPE_ANSWER, forWebrtcbin(answer));
    if (!desc) {
        fail(QStringLiteral("the answer is not valid SDP"));
        co_return false;
    }
    PromiseAwaiter setRemote(this, m_webrtc.get(), "set-remote-description", desc.get());
    const auto state = co_await setRemote;
    if (!self)
        co_return false;
    if (const QString error = promiseError(*state); !error.isEmpty()) {
        fail(QStringLiteral("applying the answer failed: ") + error);
        co_return false;
    }
    m_remoteSdp = answer;
    afterNegotiation(true);
    co_return true;
}

QCoro::Task<QString> MediaSession::createAnswer(QString offerText, MediaDirection wanted)
{
    QPointer<MediaSession> self(this);
    if (!build())
        co_return QString();
    DescriptionPtr offer = parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, forWebrtcbin(offerText));
    if (!offer) {
        fail(QStringLiteral("the offer is not valid SDP"));
        co_return QString();
    }
    if (!m_chain->audioTransceiver) {
        const auto codec = sdp::answerCodec(offerText, m_options.preferredCodec);
        if (!codec) {
            fail(QStringLiteral("the offer has no audio codec in common"));
            co_return QString();
        }
        QMap<int, int> dtmf;
        if (const int pt = sdp::telephoneEventType(offerText, codec->clockRate); pt >= 0)
            dtmf.insert(codec->clockRate, pt);
        m_offeredDtmfTypes = dtmf;
        if (!addAudioSend(*codec, {*codec}, dtmf, false))
            co_return QString();
        if (m_options.video && sdp::hasMedia(offerText, QStringLiteral("video"))) {
            int vp8 = -1;
            for (const auto& f : sdp::formats(offerText, QStringLiteral("video"))) {
                if (f.encoding == QLatin1String("VP8") && vp8 < 0)
                    vp8 = f.payloadType;
            }
            if (vp8 >= 0 && !addVideoSend(vp8))
                co_return QString();
        }
        // The payloaders' types are set; let caps reach webrtcbin before it answers.
        setPlaying();
        // What was fed to webrtcbin must match the tracks now known.
        offer = parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, forWebrtcbin(offerText));
    }

    PromiseAwaiter setRemote(this, m_webrtc.get(), "set-remote-description", offer.get());
    const auto remoteState = co_await setRemote;
    if (!self)
        co_return QString();
    if (const QString error = promiseError(*remoteState); !error.isEmpty()) {
        fail(QStringLiteral("applying the offer failed: ") + error);
        co_return QString();
    }

    PromiseAwaiter answerCall(this, m_webrtc.get(), "create-answer", nullptr);
    const auto answerState = co_await answerCall;
    if (!self)
        co_return QString();
    if (const QString error = promiseError(*answerState); !error.isEmpty() || !answerState->reply) {
        fail(QStringLiteral("creating the answer failed: ") + error);
        co_return QString();
    }
    GstWebRTCSessionDescription* answer = nullptr;
    gst_structure_get(answerState->reply.get(), "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
    DescriptionPtr created(answer);
    if (!created) {
        fail(QStringLiteral("creating the answer failed"));
        co_return QString();
    }
    // webrtcbin answers with one codec; telephone-event goes back in before it is
    // applied, so the far side's tones are mapped on receipt too.
    DescriptionPtr local = parseDescription(GST_WEBRTC_SDP_TYPE_ANSWER,
                                            sdp::withTelephoneEvents(sdpText(created->sdp), m_offeredDtmfTypes));
    if (!local) {
        fail(QStringLiteral("creating the answer failed"));
        co_return QString();
    }
    PromiseAwaiter setLocal(this, m_webrtc.get(), "set-local-description", local.get());
    const auto localState = co_await setLocal;
    if (!self)
        co_return QString();
    if (const QString error = promiseError(*localState); !error.isEmpty()) {
        fail(QStringLiteral("applying the answer failed: ") + error);
        co_return QString();
    }
    const bool gathered = co_await waitForGathering();
    if (!self || !gathered)
        co_return QString();
    m_remoteSdp = offerText;
    QString text = sdp::withDirection(sdp::withDefaultCandidates(currentLocalSdp(), m_localSdp), QStringLiteral("audio"),
                                      narrowed(sdp::reversed(sdp::direction(offerText, QStringLiteral("audio"))), wanted));
    if (m_videoSending)
        text = sdp::withDirection(text, QStringLiteral("video"),
                                  narrowed(sdp::reversed(sdp::direction(offerText, QStringLiteral("video"))), wanted));
    m_localSdp = text;
    afterNegotiation(false);
    co_return text;
}

namespace {

// What this side may do, given what it offered and what the far side answered.
MediaDirection settled(MediaDirection offered, MediaDirection answered)
{
    return narrowed(sdp::reversed(answered), offered);
}

} // namespace

void MediaSession::afterNegotiation(bool localIsOffer)
{
    const QString audio = QStringLiteral("audio");
    const QString video = QStringLiteral("video");
    if (localIsOffer) {
        m_direction = settled(sdp::direction(m_localSdp, audio), sdp::direction(m_remoteSdp, audio));
        m_videoDirection = settled(sdp::direction(m_localSdp, video), sdp::direction(m_remoteSdp, video));
        // The answer settles the codec; we offered what we send first.
        if (const auto codec = sdp::negotiatedCodec(m_remoteSdp); codec && m_codec && codec->name != m_codec->name)
            qCWarning(lcMedia) << "the answer chose" << codec->encoding << "while sending" << m_codec->encoding;
    } else {
        m_direction = sdp::direction(m_localSdp, audio);
        m_videoDirection = sdp::direction(m_localSdp, video);
    }
    m_dtmfType = m_codec ? sdp::telephoneEventType(m_remoteSdp, m_codec->clockRate) : -1;
    if (m_dtmfType >= 0 && m_chain->dtmfSource)
        g_object_set(m_chain->dtmfSource, "pt", guint(m_dtmfType), nullptr);
    m_negotiatedOnce = true;
    applySendGates();
    tuneRtcp();
}

void MediaSession::applySendGates()
{
    const bool send = m_direction == MediaDirection::SendRecv || m_direction == MediaDirection::SendOnly;
    if (m_chain->audioValve)
        g_object_set(m_chain->audioValve, "drop", gboolean(!send), nullptr);
    if (m_chain->videoValve) {
        const bool camera = m_cameraTrack && m_cameraTrack->enabled() && !m_cameraTrack->isEnded();
        const bool sendVideo =
            m_videoDirection == MediaDirection::SendRecv || m_videoDirection == MediaDirection::SendOnly;
        g_object_set(m_chain->videoValve, "drop", gboolean(!sendVideo || !camera), nullptr);
    }
}

void MediaSession::tuneRtcp()
{
    // Reports every second so round trip and loss are fresh for each quality sample.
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

void MediaSession::onBusReadable()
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
                    Q_EMIT dtmfReceived(QChar::fromLatin1(toneChar(number)));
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

void MediaSession::onRemotePad(PadRef pad, gulong blockId)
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
    if (media == QLatin1String("audio") && encoding != QLatin1String("TELEPHONE-EVENT"))
        linkRemoteAudio(pad.get(), encoding);
    else if (media == QLatin1String("audio"))
        linkRemoteAudio(pad.get(), encoding);
    else if (media == QLatin1String("video") && encoding == QLatin1String("VP8"))
        linkRemoteVideo(pad.get());
    else
        linkDiscard(pad.get());
    gst_pad_remove_probe(pad.get(), blockId);
    MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), QStringLiteral("media-session-remote-pad"));
}

void MediaSession::linkDiscard(GstPad* pad)
{
    GstElement* sink = makeElement("fakesink");
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline.get()), sink);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(sink);
}

void MediaSession::linkRemoteAudio(GstPad* pad, const QString& encoding)
{
    Chain& c = *m_chain;
    QByteArray decoder;
    if (encoding == QLatin1String("OPUS"))
        decoder = "rtpopusdepay ! opusdec plc=true";
    else if (encoding == QLatin1String("PCMU"))
        decoder = "rtppcmudepay ! mulawdec";
    else if (encoding == QLatin1String("PCMA"))
        decoder = "rtppcmadepay ! alawdec";
    else if (encoding == QLatin1String("G722"))
        decoder = "rtpg722depay ! avdec_g722";
    else if (encoding == QLatin1String("TELEPHONE-EVENT")) {
        // Tones are reported on the bus; their audio is not played.
        GstElement* bin = parseBin("rtpdtmfdepay ! fakesink sync=false async=false");
        gst_bin_add(GST_BIN(m_pipeline.get()), bin);
        PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(bin, "sink"));
        gst_pad_link(pad, sinkPad.get());
        gst_element_sync_state_with_parent(bin);
        return;
    }
    if (decoder.isEmpty() || c.remoteAudioLinked) {
        linkDiscard(pad);
        return;
    }
    GstElement* decode = parseBin(decoder + " ! audioconvert ! audioresample");
    c.remoteVolume = makeElement("volume");
    GstElement* convert = makeElement("audioconvert");
    GstElement* resample = makeElement("audioresample");
    c.audioSink = m_factory->createAudioSink(m_options.audioOutputId);
    if (!decode || !c.remoteVolume || !convert || !resample || !c.audioSink) {
        fail(QStringLiteral("cannot build the playback path"));
        linkDiscard(pad);
        return;
    }
    auto* bin = GST_BIN(m_pipeline.get());
    gst_bin_add_many(bin, decode, c.remoteVolume, convert, resample, c.audioSink, nullptr);
    bool linked = true;
    if (c.echoProbe) {
        linked = gst_element_link_many(decode, c.echoProbe, c.remoteVolume, nullptr);
    } else {
        linked = gst_element_link(decode, c.remoteVolume);
    }
    linked = linked && gst_element_link_many(c.remoteVolume, convert, resample, c.audioSink, nullptr);
    c.beforeAudioSink = resample;
    for (auto* e : {c.audioSink, resample, convert, c.remoteVolume, decode})
        gst_element_sync_state_with_parent(e);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(decode, "sink"));
    if (!linked || gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK) {
        fail(QStringLiteral("cannot link the playback path"));
        return;
    }
    c.remoteAudioLinked = true;
    if (!m_remoteAudioTrack) {
        m_remoteAudioTrack = m_remoteStream->addTrack(MediaTrack::Kind::Audio, this);
        Q_EMIT remoteTrackAdded(m_remoteAudioTrack);
    }
    applyTrackState(m_remoteAudioTrack);
}

void MediaSession::linkRemoteVideo(GstPad* pad)
{
    if (m_remoteVideo) {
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
    m_remoteVideo = true;
    m_remoteVideoTrack = m_remoteStream->addTrack(MediaTrack::Kind::Video, this);
    m_chain->remoteFrames->track = m_remoteVideoTrack;
    attachFrameGate(appsink.get(), m_chain->remoteFrames);
    gst_bin_add(GST_BIN(m_pipeline.get()), decode);
    gst_element_sync_state_with_parent(decode);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(decode, "sink"));
    if (gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK)
        fail(QStringLiteral("cannot link the remote video"));
    Q_EMIT remoteTrackAdded(m_remoteVideoTrack);
}

void MediaSession::applyTrackState(MediaTrack* track)
{
    if (!track || !m_pipeline)
        return;
    if (track == m_micTrack && m_chain->micVolume)
        g_object_set(m_chain->micVolume, "mute", gboolean(!track->enabled()), nullptr);
    else if (track == m_cameraTrack) {
        applySendGates();
        if (track->enabled() && m_chain->videoValve) {
            // A fresh key frame so the far side can show the picture again at once.
            PadRef pad = PadRef::adopt(gst_element_get_static_pad(m_chain->videoValve, "src"));
            gst_pad_send_event(pad.get(), gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        }
    } else if (track == m_remoteAudioTrack && m_chain->remoteVolume)
        g_object_set(m_chain->remoteVolume, "mute", gboolean(!track->enabled()), nullptr);
}

void MediaSession::stopTrack(MediaTrack* track)
{
    if (!track || !m_pipeline)
        return;
    GstElement* source = nullptr;
    if (track == m_micTrack) {
        source = m_chain->audioSource;
        if (m_chain->micVolume)
            g_object_set(m_chain->micVolume, "mute", TRUE, nullptr);
    } else if (track == m_cameraTrack) {
        source = m_chain->videoSource;
        if (m_chain->videoValve)
            g_object_set(m_chain->videoValve, "drop", TRUE, nullptr);
    } else if (track == m_remoteAudioTrack && m_chain->remoteVolume) {
        g_object_set(m_chain->remoteVolume, "mute", TRUE, nullptr);
    }
    // The device is released; the rest of the call goes on.
    if (source) {
        gst_element_set_locked_state(source, TRUE);
        gst_element_set_state(source, GST_STATE_NULL);
    }
}

void MediaSession::setMuted(bool muted)
{
    if (m_micTrack)
        m_micTrack->setEnabled(!muted);
}

bool MediaSession::isMuted() const { return m_micTrack && !m_micTrack->enabled(); }

bool MediaSession::sendDtmf(const QString& tones)
{
    if (!m_chain->dtmfSource || m_dtmfType < 0 || m_closed)
        return false;
    bool any = false;
    for (QChar c : tones) {
        if (toneNumber(c) >= 0 || c == QLatin1Char(',')) {
            m_tones.enqueue(c.toUpper());
            any = true;
        }
    }
    if (any && !m_toneTimer.isActive())
        sendNextTone();
    return any;
}

void MediaSession::sendNextTone()
{
    if (!m_chain->dtmfSource || m_closed)
        return;
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(m_chain->dtmfSource, "src"));
    if (m_toneOn) {
        m_toneOn = false;
        GstStructure* s = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, FALSE, nullptr);
        gst_pad_send_event(pad.get(), gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s));
        if (!m_tones.isEmpty())
            m_toneTimer.start(Timing::of(Delay::DtmfGap));
        return;
    }
    if (m_tones.isEmpty())
        return;
    const QChar tone = m_tones.dequeue();
    if (tone == QLatin1Char(',')) {
        m_toneTimer.start(Timing::scaled(std::chrono::milliseconds(2000)));
        return;
    }
    GstStructure* s = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "number", G_TYPE_INT, toneNumber(tone),
                                        "volume", G_TYPE_INT, 10, "start", G_TYPE_BOOLEAN, TRUE, nullptr);
    if (!gst_pad_send_event(pad.get(), gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s)))
        qCWarning(lcMedia) << "DTMF tone refused";
    m_toneOn = true;
    m_toneTimer.start(Timing::of(Delay::DtmfTone));
}

QList<MediaDeviceInfo> MediaSession::devices(MediaDeviceInfo::Kind kind) const { return m_factory->devices(kind); }

bool MediaSession::selectAudioOutput(const QString& id)
{
    if (!id.isEmpty()) {
        bool known = false;
        for (const auto& d : m_factory->devices(MediaDeviceInfo::Kind::AudioOutput))
            known = known || d.id == id;
        if (!known)
            return false;
    }
    m_options.audioOutputId = id;
    if (m_chain->remoteAudioLinked)
        swapAudioSink();
    return true;
}

void MediaSession::swapAudioSink()
{
    Chain& c = *m_chain;
    if (!c.beforeAudioSink || !c.audioSink)
        return;
    PadRef src = PadRef::adopt(gst_element_get_static_pad(c.beforeAudioSink, "src"));
    // Wait until no buffer is inside the old sink, then trade it on the UI thread.
    QPointer<MediaSession> self(this);
    auto* token = new QPointer<MediaSession>(self);
    gst_pad_add_probe(
        src.get(), GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad* pad, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            QPointer<MediaSession> session = *static_cast<QPointer<MediaSession>*>(data);
            PadRef padRef = PadRef::share(pad);
            const gulong id = GST_PAD_PROBE_INFO_ID(info);
            toUiThread([session, padRef, id] {
                if (!session || !session->m_pipeline)
                    return;
                Chain& ch = *session->m_chain;
                GstElement* old = ch.audioSink;
                GstElement* fresh = session->m_factory->createAudioSink(session->m_options.audioOutputId);
                if (!fresh) {
                    gst_pad_remove_probe(padRef.get(), id);
                    return;
                }
                gst_element_unlink(ch.beforeAudioSink, old);
                gst_element_set_locked_state(old, TRUE);
                gst_element_set_state(old, GST_STATE_NULL);
                gst_bin_remove(GST_BIN(session->m_pipeline.get()), old);
                gst_bin_add(GST_BIN(session->m_pipeline.get()), fresh);
                gst_element_link(ch.beforeAudioSink, fresh);
                gst_element_sync_state_with_parent(fresh);
                ch.audioSink = fresh;
                gst_pad_remove_probe(padRef.get(), id);
            });
            return GST_PAD_PROBE_OK;
        },
        token, [](gpointer d) { delete static_cast<QPointer<MediaSession>*>(d); });
}

bool MediaSession::switchCamera()
{
    Chain& c = *m_chain;
    if (!m_cameraTrack || m_cameraTrack->isEnded() || !c.videoSource || !m_pipeline)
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
    GstElement* old = c.videoSource;
    gst_element_set_locked_state(old, TRUE);
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, c.videoAfterSource);
    gst_bin_remove(GST_BIN(m_pipeline.get()), old);
    gst_bin_add(GST_BIN(m_pipeline.get()), fresh);
    if (!gst_element_link(fresh, c.videoAfterSource)) {
        fail(QStringLiteral("cannot link the new camera"));
        return false;
    }
    gst_element_sync_state_with_parent(fresh);
    c.videoSource = fresh;
    m_options.cameraId = next;
    applyTrackState(m_cameraTrack);
    return true;
}

QCoro::Task<MediaStats> MediaSession::getStats()
{
    QPointer<MediaSession> self(this);
    MediaStats out;
    if (!m_webrtc || m_closed)
        co_return out;
    PromiseAwaiter statsCall(this, m_webrtc.get(), "get-stats", nullptr);
    const auto state = co_await statsCall;
    if (!self || !state->reply)
        co_return out;

    // Payload type -> (media, encoding) from the SDP, for codec reports that lack a MIME type.
    QMap<int, QPair<QString, sdp::Format>> byType;
    for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
        for (const auto& f : sdp::formats(m_remoteSdp, kind))
            byType.insert(f.payloadType, {kind, f});
    }

    struct Ctx {
        MediaStats* out;
    } ctx{&out};
    gst_structure_foreach(
        state->reply.get(),
        [](GQuark, const GValue* value, gpointer data) -> gboolean {
            if (!GST_VALUE_HOLDS_STRUCTURE(value))
                return TRUE;
            const GstStructure* s = gst_value_get_structure(value);
            GstWebRTCStatsType type{};
            if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                return TRUE;
            StatsReport r;
            r.type = statsTypeName(type);
            r.id = QString::fromUtf8(gst_structure_get_string(s, "id"));
            const int n = gst_structure_n_fields(s);
            for (int i = 0; i < n; ++i) {
                const char* field = gst_structure_nth_field_name(s, i);
                const GValue* v = gst_structure_get_value(s, field);
                if (GST_VALUE_HOLDS_STRUCTURE(v) && g_str_equal(field, "gst-rtpsource-stats")) {
                    // Loss counted by the RTP source when the SDP carried no ssrc lines.
                    const GstStructure* src = gst_value_get_structure(v);
                    gint lost = 0;
                    if (gst_structure_get_int(src, "packets-lost", &lost))
                        r.values.insert(QStringLiteral("rtpSourcePacketsLost"), lost);
                    continue;
                }
                const QVariant q = gvalueToVariant(v);
                if (q.isValid() && !g_str_equal(field, "type"))
                    r.values.insert(camelName(field), q);
            }
            static_cast<Ctx*>(data)->out->reports.append(r);
            return TRUE;
        },
        &ctx);

    // Fill in what webrtcbin leaves out: the receiving side's codec reports are bare.
    QMap<QString, QString> kindByCodec;
    for (const auto& r : out.reports) {
        const QString kind = r.values.value(QStringLiteral("kind")).toString();
        if (r.type.endsWith(QLatin1String("-rtp")) && !kind.isEmpty())
            kindByCodec.insert(r.values.value(QStringLiteral("codecId")).toString(), kind);
    }
    for (auto& r : out.reports) {
        if (r.type != QLatin1String("codec") || r.values.contains(QStringLiteral("mimeType")))
            continue;
        const int pt = r.values.value(QStringLiteral("payloadType"), -1).toInt();
        if (byType.contains(pt)) {
            const auto& [kind, f] = byType.value(pt);
            r.values.insert(QStringLiteral("mimeType"), kind + QLatin1Char('/') + f.encoding);
            r.values.insert(QStringLiteral("clockRate"), f.clockRate);
        } else if (kindByCodec.value(r.id) == QLatin1String("audio") && m_codec) {
            // Answers carry one codec, so what arrives is what is sent.
            r.values.insert(QStringLiteral("mimeType"), QStringLiteral("audio/") + m_codec->encoding);
            r.values.insert(QStringLiteral("clockRate"), m_codec->clockRate);
            r.values.insert(QStringLiteral("payloadType"), m_codec->payloadType);
        } else if (kindByCodec.value(r.id) == QLatin1String("video")) {
            r.values.insert(QStringLiteral("mimeType"), QStringLiteral("video/VP8"));
            r.values.insert(QStringLiteral("clockRate"), 90000);
        }
    }
    for (const auto& r : out.reports) {
        if (r.type == QLatin1String("codec"))
            kindByCodec.insert(r.id, r.values.value(QStringLiteral("mimeType")).toString().section(QLatin1Char('/'), 0, 0).toLower());
    }
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    QString codecId;
    for (auto& r : out.reports) {
        const bool rtp = r.type.endsWith(QLatin1String("-rtp"));
        if (rtp && !r.values.contains(QStringLiteral("kind"))) {
            const QString kind = kindByCodec.value(r.values.value(QStringLiteral("codecId")).toString());
            if (!kind.isEmpty())
                r.values.insert(QStringLiteral("kind"), kind);
        }
        const bool audio = r.values.value(QStringLiteral("kind")).toString() == QLatin1String("audio");
        if (r.type == QLatin1String("inbound-rtp")) {
            if (!r.values.contains(QStringLiteral("packetsLost")))
                r.values.insert(QStringLiteral("packetsLost"),
                                qMax(0, r.values.value(QStringLiteral("rtpSourcePacketsLost")).toInt()));
            bytesIn += r.values.value(QStringLiteral("bytesReceived")).toLongLong();
            if (audio) {
                out.summary.packetsReceived = r.values.value(QStringLiteral("packetsReceived")).toLongLong();
                out.summary.packetsLost = r.values.value(QStringLiteral("packetsLost")).toLongLong();
                out.summary.jitterMs = r.values.value(QStringLiteral("jitter")).toDouble() * 1000.0;
                codecId = r.values.value(QStringLiteral("codecId")).toString();
            }
        } else if (r.type == QLatin1String("outbound-rtp")) {
            bytesOut += r.values.value(QStringLiteral("bytesSent")).toLongLong();
        } else if (r.type == QLatin1String("remote-inbound-rtp") && audio) {
            const double rtt = r.values.value(QStringLiteral("roundTripTime")).toDouble();
            if (rtt > 0)
                out.summary.roundTripMs = rtt * 1000.0;
        }
    }
    for (const auto& r : out.reports) {
        if (r.type == QLatin1String("codec") && r.id == codecId) {
            const QString mime = r.values.value(QStringLiteral("mimeType")).toString();
            const int rate = r.values.value(QStringLiteral("clockRate")).toInt();
            out.summary.codec = mime.section(QLatin1Char('/'), -1).toUpper();
            if (rate >= 1000)
                out.summary.codec += QStringLiteral(" %1kHz").arg(qRound(rate / 1000.0));
        }
    }
    if (m_statsClock.isValid() && m_lastBytesIn >= 0) {
        const double seconds = m_statsClock.elapsed() / 1000.0;
        if (seconds > 0) {
            out.summary.inboundKbps = qMax<qint64>(0, bytesIn - m_lastBytesIn) * 8 / 1000.0 / seconds;
            out.summary.outboundKbps = qMax<qint64>(0, bytesOut - m_lastBytesOut) * 8 / 1000.0 / seconds;
        }
    }
    m_statsClock.restart();
    m_lastBytesIn = bytesIn;
    m_lastBytesOut = bytesOut;
    co_return out;
}

} // namespace quorvex::media
