#include "media/media_pipeline.h"

#include "media/media_factory.h"
#include "media/media_pipeline_parts.h"
#include "media/media_runtime.h"

#include <gst/video/video.h>

// The send chains: the microphone's and the camera's bins, and the switches on them.

namespace quorvex::media {

using namespace parts;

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

void MediaPipeline::setLocalVideoTrack(MediaTrack* track) { m_localFrames->track = track; }

void MediaPipeline::setMicrophoneMuted(bool muted)
{
    if (m_chains.micVolume)
        g_object_set(m_chains.micVolume, "mute", gboolean(muted), nullptr);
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
