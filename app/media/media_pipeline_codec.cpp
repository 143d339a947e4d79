#include "media/media_pipeline.h"

#include "media/media_factory.h"
#include "media/media_pipeline_parts.h"
#include "media/media_runtime.h"

#include <QPointer>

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

// Reopens a source, so that a device takes a new buffer length.
void reopenSource(GstElement* source, gpointer)
{
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
    gst_element_set_locked_state(source, FALSE);
    gst_element_sync_state_with_parent(source);
}

} // namespace

// Shows webrtcbin a new codec on its audio sink pad (GStreamer's thread), then runs `done`
// on the UI thread unless the pipeline has closed.
struct MediaPipeline::ShowCodec {
    PadRef chainOut;
    sdp::CodecSpec codec;
    QPointer<MediaPipeline> pipeline;
    std::function<void()> done;

    static void run(GstElement*, gpointer data)
    {
        auto* self = static_cast<ShowCodec*>(data);
        self->send();
        toUiThread([pipeline = self->pipeline, done = std::move(self->done)] {
            if (pipeline && !pipeline->m_closed && done)
                done();
        });
    }
    static void free(gpointer data) { delete static_cast<ShowCodec*>(data); }

    void send() const
    {
        PadRef webrtcIn = PadRef::adopt(gst_pad_get_peer(chainOut.get()));
        CapsPtr current(webrtcIn ? gst_pad_get_current_caps(webrtcIn.get()) : nullptr);
        if (!current)
            return; // nothing reached it yet: webrtcbin asks the chain, which answers with the new codec
        // What reached it, with the new codec's fields (the stream's ssrc and the rest kept).
        CapsPtr next(gst_caps_copy(current.get()));
        GstStructure* st = gst_caps_get_structure(next.get(), 0);
        gst_structure_set(st, "encoding-name", G_TYPE_STRING, codec.encoding.toUtf8().constData(), "clock-rate",
                          G_TYPE_INT, codec.clockRate, "payload", G_TYPE_INT, codec.payloadType, nullptr);
        if (codec.channels > 1)
            gst_structure_set(st, "encoding-params", G_TYPE_STRING, QByteArray::number(codec.channels).constData(),
                              nullptr);
        else
            gst_structure_remove_field(st, "encoding-params");
        for (const char* stale : {"sprop-stereo", "sprop-maxcapturerate", "stereo", "useinbandfec"})
            gst_structure_remove_field(st, stale);
        gst_pad_send_event(webrtcIn.get(), gst_event_new_caps(next.get()));
    }
};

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
    // webrtcbin takes on its sink pad only what the transceiver's codec preferences allow,
    // and a chain made for an answer prefers just the codec it answered with: an answer
    // in another codec (to a re-offer of ours) would stop the microphone for the call.
    if (c.audioTransceiver && (c.audioCodec.name != codec.name || c.audioCodec.payloadType != codec.payloadType)) {
        CapsPtr preferred = rtpCaps(QStringLiteral("audio"), codec.encoding, codec.clockRate, codec.payloadType,
                                    codec.channels);
        g_object_set(c.audioTransceiver.get(), "codec-preferences", preferred.get(), nullptr);
    }
    // The capture follows the packet time; a device that takes it only as it opens is
    // opened again (a moment's gap, at the answer or a re-offer), unless it was stopped.
    // On GStreamer's own thread: stopping a source waits for its streaming thread, which
    // webrtcbin holds until ICE and DTLS are up.
    if (c.audioCodec.packetMs != codec.packetMs && setCaptureBuffer(c.audioSource, codec.packetMs)
        && !gst_element_is_locked_state(c.audioSource))
        gst_element_call_async(c.audioSource, &reopenSource, nullptr, nullptr);
    c.audioCodec = codec;
    return true;
}

bool MediaPipeline::answerWithCodec(const sdp::CodecSpec& codec, std::function<void()> done)
{
    Chains& c = m_chains;
    if (!m_pipeline || !c.audioTransceiver || !setAudioCodec(codec))
        return false;
    // Sending caps into webrtcbin waits for the streaming thread that is inside it: done
    // on GStreamer's own thread, never the UI thread.
    auto* work = new ShowCodec{PadRef::adopt(gst_element_get_static_pad(c.audioSend, "src")), codec, this,
                               std::move(done)};
    gst_element_call_async(m_pipeline.get(), &ShowCodec::run, work, &ShowCodec::free);
    return true;
}

} // namespace quorvex::media
