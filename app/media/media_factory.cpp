#include "media/media_factory.h"

#include "media/gst_ptr.h"
#include "media/media_devices.h"
#include "media/media_runtime.h"

#include <gst/app/gstappsink.h>

#include <cmath>
#include <mutex>

namespace quorvex::media {

namespace {

GstElement* makeOrAuto(MediaDeviceInfo::Kind kind, const QString& id, const char* fallback)
{
    if (!id.isEmpty()) {
        if (GstElement* e = MediaDevices::createElement(kind, id))
            return e;
        qCWarning(lcMedia) << "device" << id << "is gone; using the default";
    }
    return gst_element_factory_make(fallback, nullptr);
}

constexpr const char* kCaptureKey = "quorvex-capture-us";

// Whether `element` has a property `name` holding a `type`.
bool hasProperty(GstElement* element, const char* name, GType type)
{
    const GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    return property && property->value_type == type;
}

// One element's share of setCaptureBuffer: true when it takes the length only as it starts.
bool captureIn(GstElement* element, gint64 us)
{
    if (hasProperty(element, "samplesperbuffer", G_TYPE_INT)) {
        // A test source: 48 samples a millisecond at 48 kHz, from its next buffer on.
        g_object_set(element, "samplesperbuffer", int(48 * us / 1000), nullptr);
        return false;
    }
    // The devices' sources (GstAudioBaseSrc, looked up by name: the media links no audio
    // library of its own); others keep theirs (interaudiosrc's latency-time is another thing).
    const GType audioBaseSrc = g_type_from_name("GstAudioBaseSrc");
    if (hasProperty(element, "latency-time", G_TYPE_INT64) && audioBaseSrc
        && g_type_is_a(G_OBJECT_TYPE(element), audioBaseSrc)) {
        // They size their ring buffer from it when they open.
        g_object_set(element, "latency-time", us, nullptr);
        return GST_STATE(element) >= GST_STATE_PAUSED;
    }
    return false;
}

void onChildAdded(GstBin* top, GstBin*, GstElement* child, gpointer)
{
    // autoaudiosrc makes its device's element as it starts: it gets the length asked last.
    captureIn(child, GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(top), kCaptureKey)));
}

constexpr int kProbeRate = 16000;

// A buffer's length: its duration, else its S16 mono samples at `rate`.
qint64 bufferUs(GstBuffer* buffer, int rate)
{
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        return qint64(GST_BUFFER_DURATION(buffer) / GST_USECOND);
    return qint64(gst_buffer_get_size(buffer) / 2) * 1000000 / rate;
}

struct SinkContext {
    std::shared_ptr<AudioProbe> probe;
    double toneHz;
    int index;
};

// Goertzel power of `hz` against the buffer's whole energy.
void analyse(const SinkContext& ctx, const gint16* samples, gsize count)
{
    ctx.probe->buffers.fetch_add(1);
    ctx.probe->sinkBufferUs.store(qint64(count) * 1000000 / kProbeRate);
    ctx.probe->lastSinkIndex.store(ctx.index);
    if (count < 32)
        return;
    const double w = 2.0 * M_PI * ctx.toneHz / kProbeRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (gsize i = 0; i < count; ++i) {
        const double x = samples[i] / 32768.0;
        energy += x * x;
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2; // |X(k)|^2
    const double rms = std::sqrt(energy / count);
    if (rms < 0.003) {
        ctx.probe->silentBuffers.fetch_add(1);
        return;
    }
    // A pure tone puts energy*N/2 into its bin.
    if (power / (energy * count / 2.0) > 0.5)
        ctx.probe->toneBuffers.fetch_add(1);
}

GstFlowReturn onSample(GstAppSink* sink, gpointer data)
{
    auto* ctx = static_cast<SinkContext*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    if (GstBuffer* buffer = gst_sample_get_buffer(sample)) {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            analyse(*ctx, reinterpret_cast<const gint16*>(map.data), map.size / sizeof(gint16));
            gst_buffer_unmap(buffer, &map);
        }
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Wraps a chain in a bin with one ghost pad on its free end.
GstElement* binOf(const char* description)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (!bin) {
        qCWarning(lcMedia) << "cannot build" << description << (error ? error->message : "");
        g_clear_error(&error);
        return nullptr;
    }
    return bin;
}

} // namespace

bool setCaptureBuffer(GstElement* source, int ms)
{
    if (!source || ms <= 0)
        return false;
    const gint64 us = gint64(ms) * 1000;
    const bool first = !g_object_get_data(G_OBJECT(source), kCaptureKey);
    g_object_set_data(G_OBJECT(source), kCaptureKey, GSIZE_TO_POINTER(gsize(us)));
    bool restart = captureIn(source, us);
    if (!GST_IS_BIN(source))
        return restart;
    if (first)
        g_signal_connect(source, "deep-element-added", G_CALLBACK(onChildAdded), nullptr);
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(source));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        restart = captureIn(GST_ELEMENT(g_value_get_object(&item)), us) || restart;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return restart;
}

GstElement* DeviceMediaFactory::createAudioSource(const QString& deviceId)
{
    // No microphone on this machine: the call sends silence. autoaudiosrc would settle on
    // an element that cannot open anything, and the call would send nothing at all: the
    // far side could not tell a live line from a dead one, and neither side could
    // measure the call (no quality samples).
    if (devices(MediaDeviceInfo::Kind::AudioInput).isEmpty()) {
        static std::once_flag said; // a machine without one says so once, not at every call
        std::call_once(said, [] { qCWarning(lcMedia) << "no microphone: calls send silence"; });
        GstElement* silence = gst_element_factory_make("audiotestsrc", nullptr);
        if (silence) {
            // Paced like a capture device (the call sets its buffer length).
            g_object_set(silence, "is-live", TRUE, nullptr);
            gst_util_set_object_arg(G_OBJECT(silence), "wave", "silence");
        }
        return silence;
    }
    return makeOrAuto(MediaDeviceInfo::Kind::AudioInput, deviceId, "autoaudiosrc");
}

GstElement* DeviceMediaFactory::createVideoSource(const QString& deviceId)
{
    return makeOrAuto(MediaDeviceInfo::Kind::VideoInput, deviceId, "autovideosrc");
}

GstElement* DeviceMediaFactory::createAudioSink(const QString& deviceId)
{
    // No output either: the far side's audio is dropped at its pace, and the call goes on.
    if (devices(MediaDeviceInfo::Kind::AudioOutput).isEmpty()) {
        static std::once_flag said;
        std::call_once(said, [] { qCWarning(lcMedia) << "no audio output: the far side is not played"; });
        GstElement* discard = gst_element_factory_make("fakesink", nullptr);
        if (discard)
            g_object_set(discard, "sync", TRUE, "async", FALSE, nullptr);
        return discard;
    }
    return makeOrAuto(MediaDeviceInfo::Kind::AudioOutput, deviceId, "autoaudiosink");
}

QList<MediaDeviceInfo> DeviceMediaFactory::devices(MediaDeviceInfo::Kind kind) { return MediaDevices::list(kind); }

TestMediaFactory::TestMediaFactory(double toneHz, double expectToneHz)
    : m_toneHz(toneHz), m_expectToneHz(expectToneHz)
{
}

GstElement* TestMediaFactory::createAudioSource(const QString&)
{
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
    // Buffers of kBufferMs (48 samples a millisecond at 48 kHz) until the call sets the
    // length its packets take.
    g_object_set(src, "is-live", TRUE, "freq", m_toneHz, "volume", 0.3, "samplesperbuffer", 48 * kBufferMs, nullptr);
    // Like a capture device it keeps its pace while the send path is held (webrtcbin holds
    // it until DTLS is up), dropping what cannot go out instead of pushing it all at once later.
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    g_object_set(queue, "max-size-buffers", 5, "max-size-bytes", 0, "max-size-time", guint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
    gst_bin_add_many(GST_BIN(bin), src, queue, nullptr);
    gst_element_link(src, queue);
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(src, "src"));
    gst_pad_add_probe(
        pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            AudioProbe& probe = **static_cast<std::shared_ptr<AudioProbe>*>(data);
            const qint64 us = bufferUs(GST_PAD_PROBE_INFO_BUFFER(info), 48000);
            probe.sourceBuffers.fetch_add(1);
            probe.sourceUs.fetch_add(us);
            probe.sourceBufferUs.store(us);
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<AudioProbe>(m_probe), [](gpointer p) { delete static_cast<std::shared_ptr<AudioProbe>*>(p); });
    PadRef out = PadRef::adopt(gst_element_get_static_pad(queue, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out.get()));
    return bin;
}

GstElement* TestMediaFactory::createVideoSource(const QString& deviceId)
{
    *m_lastCamera = deviceId.isEmpty() ? QStringLiteral("test-camera-0") : deviceId;
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    // Pictures that fill the frame and move (colour bars scrolling; circles), so a frame
    // that arrives shows something: a small ball on black read as a black panel.
    g_object_set(src, "is-live", TRUE, nullptr);
    if (deviceId == QLatin1String("test-camera-1")) {
        gst_util_set_object_arg(G_OBJECT(src), "pattern", "circular");
    } else {
        gst_util_set_object_arg(G_OBJECT(src), "pattern", "smpte");
        g_object_set(src, "horizontal-speed", 2, nullptr);
    }
    CapsPtr caps(gst_caps_from_string("video/x-raw,width=320,height=240,framerate=15/1"));
    g_object_set(filter, "caps", caps.get(), nullptr);
    gst_bin_add_many(GST_BIN(bin), src, filter, nullptr);
    gst_element_link(src, filter);
    PadRef pad = PadRef::adopt(gst_element_get_static_pad(filter, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad.get()));
    return bin;
}

GstElement* TestMediaFactory::createAudioSink(const QString& deviceId)
{
    GstElement* bin = binOf("audioconvert ! audioresample ! "
                            "audio/x-raw,format=S16LE,channels=1,rate=16000 ! appsink name=counter");
    if (!bin)
        return nullptr;
    ElementRef appsink = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(bin), "counter"));
    g_object_set(appsink.get(), "sync", FALSE, "async", FALSE, "max-buffers", 50, "drop", TRUE, nullptr);
    auto* ctx = new SinkContext{m_probe, m_expectToneHz, deviceId == QLatin1String("test-output-1") ? 1 : 0};
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink.get()), &callbacks, ctx,
                               [](gpointer p) { delete static_cast<SinkContext*>(p); });
    return bin;
}

QList<MediaDeviceInfo> TestMediaFactory::devices(MediaDeviceInfo::Kind kind)
{
    switch (kind) {
    case MediaDeviceInfo::Kind::AudioOutput:
        return {{QStringLiteral("test-output-0"), QStringLiteral("Test output 0"), kind},
                {QStringLiteral("test-output-1"), QString(), kind}};
    case MediaDeviceInfo::Kind::VideoInput:
        return {{QStringLiteral("test-camera-0"), QStringLiteral("Test camera 0"), kind},
                {QStringLiteral("test-camera-1"), QStringLiteral("Test camera 1"), kind}};
    case MediaDeviceInfo::Kind::AudioInput:
        return {{QStringLiteral("test-microphone"), QStringLiteral("Test microphone"), kind}};
    }
    return {};
}

QString TestMediaFactory::lastCamera() const { return *m_lastCamera; }

} // namespace quorvex::media
