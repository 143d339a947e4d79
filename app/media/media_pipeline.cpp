/*
 * Puts a webrtcbin into its own GStreamer pipeline, connects its signals and bus to the UI thread,
 * adjusts latency while it runs and tears everything down. build() comes first: it creates the
 * elements, sets the ICE options and connects the handlers before going to READY. play() then
 * starts the flow and the jitter timer, and close() ends the object's use for good. Signal
 * callbacks that need the object copy a weak pointer out of their Bridge and queue the work with
 * toUiThread. Failures in building, linking, starting or on the bus are reported through fail().
 */
#include "media/media_pipeline.h"

#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_pipeline_parts.h"
#include "media/media_runtime.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>

#include <atomic>
#include <utility>

// The pipeline and webrtcbin: building, ICE, webrtcbin's signals, the bus, the jitter
// buffers, closing. The send chains are in media_pipeline_send.cpp, the codec changes in
// media_pipeline_codec.cpp, the receive chains in media_pipeline_receive.cpp.

namespace quorvex::media {

using namespace parts;

namespace {

std::atomic<int> g_pipelineCounter{0};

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
    // The number keeps the probe names of several pipelines in one process apart, since the
    // canceller finds its probe by name.
    m_echoProbeName = QStringLiteral("quorvex-echo-probe-%1").arg(++g_pipelineCounter);
    m_toneEvents->pipeline = this;
}

// close() returns at once when it already ran, so closing explicitly before deletion does no harm.
MediaPipeline::~MediaPipeline() { close(); }

void MediaPipeline::fail(const QString& message) { Q_EMIT errorOccurred(message); }

// Draws again until the value differs from both chains' SSRCs. Zero is excluded because it stands
// for a chain that does not exist yet.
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
    // gst_bin_get_by_name returns a reference of its own, hence adopt rather than share.
    ElementRef rtpbin = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(m_webrtc.get()), "rtpbin"));
    GstStructure* sdes = nullptr;
    if (rtpbin)
        g_object_get(rtpbin.get(), "sdes", &sdes, nullptr);
    QString name = sdes ? QString::fromUtf8(gst_structure_get_string(sdes, "cname")) : QString();
    if (sdes)
        gst_structure_free(sdes);
    // The fallback takes the part after the last dash of the probe name: "quorvex-echo-probe-3"
    // gives "quorvex-3", which stays the same for the life of this pipeline.
    if (name.isEmpty()) // webrtcbin 1.22 names its rtpbin "rtpbin"; any stable name would do
        name = QStringLiteral("quorvex-") + m_echoProbeName.section(QLatin1Char('-'), -1);
    return name;
}

void MediaPipeline::dumpGraph(const QString& name) const
{
    if (m_pipeline)
        MediaRuntime::dumpGraph(GST_BIN(m_pipeline.get()), name);
}

// A repeated call succeeds without building twice. After close() it returns false without an error
// signal. When the requirements fail, m_pipeline is still null, so a later call checks them again.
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
    // The handlers go on before the state change and before any send pad is requested, so the
    // deep-element-added callbacks see the DTLS and clocksync elements that webrtcbin adds later.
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
                // A colon or at sign inside the username or credential would be read as a
                // separator of the URI, so both are percent-encoded: "17:bob" becomes "17%3Abob".
                const QString user = QString::fromLatin1(
                    QUrl::toPercentEncoding(server.value(QStringLiteral("username"))));
                const QString pass = QString::fromLatin1(
                    QUrl::toPercentEncoding(server.value(QStringLiteral("credential"))));
                const QString uri = QStringLiteral("%1://%2:%3@%4").arg(scheme, user, pass, rest);
                gboolean added = FALSE;
                g_signal_emit_by_name(m_webrtc.get(), "add-turn-server", uri.toUtf8().constData(), &added);
                // Logs the scheme and host part instead of the uri, which carries the username and
                // credential.
                if (!added)
                    qCWarning(lcMedia) << "TURN server refused:" << scheme + QStringLiteral(":") + rest;
            }
        }
    }

    GObject* ice = nullptr;
    // g_object_get hands out a new reference to the agent, and likewise to the inner one read
    // below; each is released with g_object_unref once its properties are set.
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
        // Copied here because the Bridge is freed when the handler is disconnected, which can
        // happen before the queued task runs.
        QPointer<MediaPipeline> pipeline = static_cast<Bridge*>(data)->pipeline;
        PadRef ref = PadRef::share(pad);
        toUiThread([pipeline, ref, block] {
            if (pipeline)
                pipeline->onRemotePad(ref, block);
        });
    };
    // Serves both state properties: each is an enum readable as an int, and the property's name
    // tells which one changed. The value is read at once, so the queued task reports the state at
    // the time of the signal. Of the gathering states only COMPLETE is passed on.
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
        // Reflexive and relay candidates carry another "typ" and are ignored here. The signal is
        // emitted once for each host candidate, so receivers must expect repeats.
        if (!line || !strstr(line, " typ host"))
            return;
        QPointer<MediaPipeline> pipeline = static_cast<Bridge*>(data)->pipeline;
        toUiThread([pipeline] {
            if (!pipeline)
                return;
            // Set before the signal, so a slot that asks hasHostCandidate() already gets true.
            pipeline->m_hasHostCandidate = true;
            Q_EMIT pipeline->hostCandidateGathered();
        });
    };
    const auto connectTo = [this](const char* signal, GCallback handler) {
        // Each connection owns a separate Bridge, deleted by GLib on disconnect. The id is kept
        // for close().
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
    // The handler gets its own copy of the PEM text, because the toUtf8() temporary dies at the
    // end of this statement. GLib frees the copy with the handler.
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
    // The descriptor belongs to the bus, so close() deletes the notifier before it lets go of
    // m_bus.
    gst_bus_get_pollfd(m_bus.get(), &pollFd);
    m_busNotifier = std::make_unique<QSocketNotifier>(pollFd.fd, QSocketNotifier::Read);
    connect(m_busNotifier.get(), &QSocketNotifier::activated, this, &MediaPipeline::onBusReadable);
}

void MediaPipeline::close()
{
    if (m_closed)
        return;
    // Set first, so that anything called back during the teardown finds the pipeline closed:
    // build() refuses, holdPromise() keeps nothing and a nested close() returns.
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
        // NULL stops the streaming threads before the handlers and the chain pointers they work
        // with go away.
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    }
    // Must run while m_webrtc is still held. Disconnecting also frees the Bridges and the PEM
    // copy. If build() never got that far the list is empty and the null m_webrtc is not touched.
    for (gulong id : std::as_const(m_handlers))
        g_signal_handler_disconnect(m_webrtc.get(), id);
    m_handlers.clear();
    // The element pointers in Chains are borrowed from the bins, so they are cleared before the
    // pipeline that owns those bins is released.
    m_chains = Chains{};
    m_webrtc.reset();
    m_bus.reset();
    m_pipeline.reset();
}

// Takes a reference of its own beside the caller's. After close() nothing would interrupt a new
// entry, so none is added.
void MediaPipeline::holdPromise(GstPromise* promise)
{
    if (!m_closed)
        m_promises.emplace_back(gst_promise_ref(promise));
}

// Finds nothing, and does nothing, when close() has already emptied the list.
void MediaPipeline::releasePromise(GstPromise* promise)
{
    std::erase_if(m_promises, [promise](const PromisePtr& held) { return held.get() == promise; });
}

// The bin has to be in the pipeline before its pad is linked, because GStreamer refuses to link
// pads of elements without a common parent. Requesting the sink pad gives webrtcbin a transceiver
// for it, which is read back from the pad. `transceiver` is written only on success.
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

void MediaPipeline::play()
{
    if (m_playing || !m_pipeline)
        return;
    m_playing = true;
    m_jitterTimer.start(Timing::of(Delay::JitterBufferCheck));
    // A live pipeline may answer ASYNC or NO_PREROLL here, which is normal; only FAILURE is an
    // error. Later trouble arrives through the bus.
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("media pipeline failed to start"));
    dumpGraph(QStringLiteral("media-session-start"));
}

guint MediaPipeline::nextJitterLatency(guint current, double jitterMs, bool latePackets)
{
    // From 10 ms with 12.5 ms of jitter, 2 * 12.5 + 10 asks for 35 ms. At 35 ms with 3 ms of
    // jitter the formula gives 16, so 35 stays, or becomes 55 when packets were late. At 190 ms,
    // late packets ask for 210 and the bound gives 200.
    guint wanted = qMax(current, guint(2 * jitterMs + 10));
    if (latePackets)
        wanted = qMax(wanted, current + 20);
    return qBound(kJitterStartMs, wanted, kJitterMaxMs);
}

void MediaPipeline::adaptJitterBuffers()
{
    if (!m_webrtc)
        return;
    // The jitter buffers sit inside webrtcbin's rtpbin, so the walk has to go down into nested
    // bins.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(m_webrtc.get()));
    GValue item = G_VALUE_INIT;
    // If elements come or go during the walk the iterator returns RESYNC, which ends the loop too;
    // buffers not reached then wait for the next timer tick.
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
            // num-late is a running total, so only a rise since the last check counts. A buffer
            // seen for the first time compares with 0, so late packets it already has count as
            // new.
            const bool newlyLate = late > m_lateSeen.value(name);
            m_lateSeen.insert(name, late);
            guint latency = 0;
            g_object_get(e, "latency", &latency, nullptr);
            // avg-jitter is in nanoseconds: 12,500,000 / 1e6 is 12.5 ms.
            const guint wanted = nextJitterLatency(latency, double(jitterNs) / 1e6, newlyLate);
            if (wanted != latency) {
                qCDebug(lcMedia) << "jitter buffer" << name << "latency" << latency << "->" << wanted << "ms";
                g_object_set(e, "latency", wanted, nullptr);
            }
        }
        // Drops the reference to this element and leaves the GValue ready for the next one.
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
        // Matched by factory, so the element's own name does not matter. share() takes a reference
        // that outlasts the g_value_reset below.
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
        // A session that does not exist comes back as null and is skipped, so this takes effect
        // only once webrtcbin has created its RTP sessions.
        g_signal_emit_by_name(rtpbin.get(), "get-internal-session", id, &session);
        if (session) {
            // The property is a 64-bit count of nanoseconds: 1000 * 1,000,000 is one second. The
            // cast matters because a variadic call does not convert the argument.
            g_object_set(session, "rtcp-min-interval", guint64(1000) * GST_MSECOND, nullptr);
            g_object_unref(session);
        }
    }
}

void MediaPipeline::onBusReadable()
{
    if (!m_bus)
        return;
    // Empties the queue in one go, since one activation may stand for several messages.
    // gst_bus_pop does not wait and returns null when none is left.
    while (GstMessage* raw = gst_bus_pop(m_bus.get())) {
        MessagePtr msg(raw);
        switch (GST_MESSAGE_TYPE(raw)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(raw, &error, &debug);
            qCDebug(lcMedia) << "pipeline error detail:" << (debug ? debug : "");
            // Copies the text before the GError is freed. Receivers get the element's name and the
            // message, while the debug detail goes only to the log.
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
        default:
            break;
        }
        // A slot connected to errorOccurred may have called close(), which resets m_bus; popping
        // from it again would use a null bus.
        if (!m_bus)
            return;
    }
}

// The factory is set in the constructor and kept by close(), so devices can be listed before
// build() and after closing.
QList<MediaDeviceInfo> MediaPipeline::devices(MediaDeviceInfo::Kind kind) const { return m_factory->devices(kind); }

} // namespace quorvex::media
