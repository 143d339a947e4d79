/*
 * Builds the GStreamer pieces that the send and receive chains are assembled from, and moves
 * decoded video frames to the UI thread. Encoders are written as launch descriptions and parsed
 * into bins, while matching RTP caps describe the same codec to webrtcbin. Frames arrive on a
 * streaming thread, pass a shared gate and are delivered on the UI thread. Probes answer caps
 * queries on a pad in place of the elements behind it.
 */
#include "media/media_pipeline_parts.h"

#include "media/media_runtime.h"
#include "media/media_stream.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>

namespace quorvex::media::parts {

GstElement* makeElement(const char* factory, const char* name)
{
    GstElement* e = gst_element_factory_make(factory, name);
    if (!e)
        qCWarning(lcMedia) << "missing element" << factory;
    return e;
}

GstElement* parseBin(const QByteArray& description)
{
    GError* error = nullptr;
    // TRUE ghosts the unlinked ends of the description, so the chain can be linked as one element
    // through pads such as "sink" and "src".
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        qCWarning(lcMedia) << "cannot build" << description << (error ? error->message : "");
        g_clear_error(&error);
    }
    return bin;
}

// Null passes straight through, so a caller can create a whole chain and check every pointer once
// afterwards. The returned pointer is borrowed from the bin.
GstElement* addTo(GstBin* bin, GstElement* e)
{
    if (e)
        gst_bin_add(bin, e);
    return e;
}

GstElement* makeIn(GstBin* bin, const char* factory) { return addTo(bin, makeElement(factory)); }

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
    // The channel count travels as a string: 2 channels give encoding-params "2", while mono
    // leaves the field out.
    if (channels > 1) {
        const QByteArray ch = QByteArray::number(channels);
        gst_caps_set_simple(caps, "encoding-params", G_TYPE_STRING, ch.constData(), nullptr);
    }
    if (media == QLatin1String("video"))
        gst_caps_set_simple(caps, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE,
                            nullptr);
    return CapsPtr(caps);
}

GstElement* makeEncoder(const sdp::CodecSpec& codec)
{
    const QByteArray ms = QByteArray::number(codec.packetMs);
    // Nanoseconds for the payloaders: 20 ms becomes 20000000. Widening before the multiplication
    // matters, since an int would overflow above 2147 ms.
    const QByteArray ns = QByteArray::number(qint64(codec.packetMs) * 1000000);
    // Equal minimum and maximum pin the packet length. Opus does without them because its frame
    // size already sets it.
    const QByteArray ptime = " min-ptime=" + ns + " max-ptime=" + ns;
    QByteArray d;
    // A name that matches none of the three falls through to mu-law, so an unknown codec still
    // yields an encoder.
    if (codec.name == QLatin1String("opus"))
        d = "opusenc frame-size=" + ms + " bitrate=32000 inband-fec=true complexity=5 ! rtpopuspay";
    else if (codec.name == QLatin1String("g722"))
        d = "audioresample ! audio/x-raw,rate=16000 ! avenc_g722 ! rtpg722pay" + ptime;
    else if (codec.name == QLatin1String("pcma"))
        d = "audioresample ! audio/x-raw,rate=8000 ! alawenc ! rtppcmapay" + ptime;
    else
        d = "audioresample ! audio/x-raw,rate=8000 ! mulawenc ! rtppcmupay" + ptime;
    // These properties attach to the last element of the description, so each branch has to end
    // with its payloader.
    d += " pt=" + QByteArray::number(codec.payloadType) + " name=payloader";
    return parseBin(d);
}

namespace {

GstFlowReturn onVideoSample(GstAppSink* sink, gpointer data)
{
    // A copy of the shared pointer, which the UI task also captures: the gate outlives the appsink
    // if that goes before the task runs.
    std::shared_ptr<FrameGate> gate = *static_cast<std::shared_ptr<FrameGate>*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // exchange returns the earlier value, so a sample that arrives while a frame is still waiting
    // for the UI thread is dropped. The buffer test comes first so that an empty sample doesn't
    // claim the gate.
    if (buffer && !gate->pending.exchange(true) && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
        GstVideoFrame vframe;
        if (gst_video_frame_map(&vframe, &info, buffer, GST_MAP_READ)) {
            QVideoFrame frame(QVideoFrameFormat(QSize(info.width, info.height), QVideoFrameFormat::Format_RGBA8888));
            if (frame.map(QVideoFrame::WriteOnly)) {
                const int rowBytes = info.width * 4;
                const auto* src = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&vframe, 0));
                const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&vframe, 0);
                // Copied row by row because the two strides may differ: a 640 pixel row is 2560
                // bytes, but either side may pad it.
                for (int y = 0; y < info.height; ++y)
                    memcpy(frame.bits(0) + y * frame.bytesPerLine(0), src + y * srcStride, rowBytes);
                frame.unmap();
            }
            gst_video_frame_unmap(&vframe);
            // The gate reopens on the UI thread, so a slow UI lowers the frame rate instead of
            // piling up frames. The track is checked there too, as it may have gone meanwhile.
            toUiThread([gate, frame] {
                gate->pending = false;
                if (gate->track)
                    gate->track->deliver(frame);
            });
        } else {
            // No UI task was queued on this path, so the gate is reopened here; otherwise later
            // frames would be dropped.
            gate->pending = false;
        }
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// What a probe answers for the pad it sits on: caps queries with `caps`, and accept-caps
// queries too when `acceptToo` is set.
struct ClaimedCaps {
    // The probe's own copy, freed with the probe, so the caller may release its caps at once.
    CapsPtr caps;
    bool acceptToo = false;
};

} // namespace

void attachFrameGate(GstElement* appsink, std::shared_ptr<FrameGate> gate)
{
    // Frames are shown on arrival, and the sink doesn't hold up the pipeline's state change
    // waiting for a first one. With two buffers queued the oldest is dropped rather than blocking
    // the stream.
    g_object_set(appsink, "sync", FALSE, "async", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onVideoSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::shared_ptr<FrameGate>(std::move(gate)),
                               [](gpointer p) { delete static_cast<std::shared_ptr<FrameGate>*>(p); });
}

gulong answerCapsQueries(GstPad* pad, GstPadProbeType type, const GstCaps* caps, bool acceptToo)
{
    return gst_pad_add_probe(
        pad, type,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
            const auto* claimed = static_cast<const ClaimedCaps*>(data);
            // An overlap is enough to accept. Without acceptToo the query falls through to the
            // next test and travels on to the real elements.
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
            // Intersecting in "first" mode keeps the claimed order, so the codec preference
            // survives the asker's filter: a claim of PCMU, PCMA filtered by PCMA, PCMU still
            // lists PCMU first.
            CapsPtr result(filter ? gst_caps_intersect_full(claimed->caps.get(), filter, GST_CAPS_INTERSECT_FIRST)
                                  : gst_caps_copy(claimed->caps.get()));
            gst_query_set_caps_result(query, result.get());
            return GST_PAD_PROBE_HANDLED;
        },
        new ClaimedCaps{CapsPtr(gst_caps_copy(caps)), acceptToo},
        [](gpointer data) { delete static_cast<ClaimedCaps*>(data); });
}

gulong answerCapsQueries(GstElement* bin, const GstCaps* caps)
{
    // The probe stays on the pad after this reference is dropped; setAudioCodec uses the returned
    // id to remove the claim once a codec is settled.
    PadRef src = PadRef::adopt(gst_element_get_static_pad(bin, "src"));
    return answerCapsQueries(src.get(), GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, caps);
}

void stopSource(GstElement* source)
{
    if (!source)
        return;
    // Locked before stopping, so that a state change of the parent can't start it again in
    // between. setAudioCodec also reads this lock to avoid reopening a stopped microphone.
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
}

} // namespace quorvex::media::parts
