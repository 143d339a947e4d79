#include "media/media_pipeline.h"

#include "media/media_factory.h"
#include "media/media_pipeline_parts.h"
#include "media/media_runtime.h"

#include <gst/rtp/gstrtpbuffer.h>

// The receive chains: a decoder for each remote audio stream before one playback bin,
// the remote video, received tones, and the audio output's swap.

namespace quorvex::media {

using namespace parts;

namespace {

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

} // namespace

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
    // Tones are read from their packets as they arrive; their audio is not played.
    GstElement* sink = makeElement("fakesink");
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline.get()), sink);
    PadRef sinkPad = PadRef::adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(
        sinkPad.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto& events = **static_cast<std::shared_ptr<ToneEvents>*>(data);
            if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
                events.read(buffer);
            } else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
                for (guint i = 0; i < gst_buffer_list_length(list); ++i)
                    events.read(gst_buffer_list_get(list, i));
            }
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<ToneEvents>(m_toneEvents), [](gpointer data) { delete static_cast<std::shared_ptr<ToneEvents>*>(data); });
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(sink);
}

void MediaPipeline::ToneEvents::read(GstBuffer* buffer)
{
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
        return;
    const guint length = gst_rtp_buffer_get_payload_len(&rtp);
    const auto* payload = static_cast<const guint8*>(gst_rtp_buffer_get_payload(&rtp));
    const quint32 ssrc = gst_rtp_buffer_get_ssrc(&rtp);
    const quint32 timestamp = gst_rtp_buffer_get_timestamp(&rtp);
    gst_rtp_buffer_unmap(&rtp);
    if (length < 4 || !payload || payload[0] > 15)
        return;
    const int event = payload[0];
    {
        std::lock_guard lock(mutex);
        const auto last = started.constFind(ssrc);
        if (last != started.constEnd() && *last == timestamp)
            return; // the same event again: a later, repeated or final packet of it
        started.insert(ssrc, timestamp);
    }
    toUiThread([pipeline = pipeline, event] {
        if (pipeline && !pipeline->m_closed)
            Q_EMIT pipeline->toneReceived(event);
    });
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

void MediaPipeline::setRemoteVideoTrack(MediaTrack* track) { m_remoteFrames->track = track; }

void MediaPipeline::setRemoteAudioMuted(bool muted)
{
    if (m_chains.remoteVolume)
        g_object_set(m_chains.remoteVolume, "mute", gboolean(muted), nullptr);
}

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

} // namespace quorvex::media
