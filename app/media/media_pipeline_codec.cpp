#include "media/media_pipeline.h"

#include "media/media_factory.h"
#include "media/media_pipeline_parts.h"
#include "media/media_runtime.h"

#include <utility>

// Renegotiation on the send side: the codec or packet time an answer or a re-offer settles.

namespace quorvex::media {

using namespace parts;

namespace {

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

} // namespace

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

} // namespace quorvex::media
