#pragma once

#include "media/gst_ptr.h"
#include "media/media_sdp.h"
#include "media/media_types.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QHash>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;

namespace quorvex::media {

class MediaElementFactory;
class MediaTrack;
struct FrameGate;

// One call's GStreamer pipeline around webrtcbin. It builds the send chains
// (microphone, camera) and the receive chains (playback, remote video, received tones)
// as bins, switches what flows through them, and turns webrtcbin's signals and the bus
// into Qt signals. Knows nothing of SDP negotiation: the session drives it.
// UI thread; GStreamer's own threads only queue work onto it.
class MediaPipeline : public QObject {
    Q_OBJECT
public:
    explicit MediaPipeline(MediaSessionOptions options, QObject* parent = nullptr);
    ~MediaPipeline() override;

    // Makes the pipeline with webrtcbin (bundle, jitter latency, ICE servers, policy and
    // host addresses) and leaves it in READY, so that an offer is made before caps reach
    // webrtcbin. False when elements are missing (errorOccurred says which).
    bool build();
    bool hasPipeline() const { return bool(m_pipeline); }
    // webrtcbin, for the session's negotiation; null before build and after close.
    GstElement* webrtc() const { return m_webrtc.get(); }

    // Microphone ! ... ! encoder ! rtpdtmfmux ! capssetter, on a new transceiver. An
    // offer's transceiver prefers every `offered` codec, and webrtcbin is shown all of
    // them until setAudioCodec settles one; an answer's names `codec`. Tones go with the
    // payload type `dtmfTypes` (rate -> payload type) gives the codec's clock rate.
    // An offer's chain sends nothing until setSending opens its gate.
    bool addAudioSend(const sdp::CodecSpec& codec, const QList<sdp::CodecSpec>& offered,
                      const QMap<int, int>& dtmfTypes, bool forOffer);
    // The codec the answer chose, or its packet time: the encoder is swapped while its
    // input is idle (the send gate should still be shut, so no frame of the old codec
    // leaves), the transceiver prefers the new codec, and the microphone captures one
    // packet's worth at a time from then on.
    bool setAudioCodec(const sdp::CodecSpec& codec);
    // Answering a re-offer in another codec: the encoder is swapped as above, and webrtcbin,
    // which answers with what its transceiver prefers and what reached its sink pad, is
    // shown that codec (the swapped chain's own caps follow with its first frame). That
    // waits for the streaming thread, so it is done on GStreamer's own thread, and `done`
    // runs on the UI thread once it is (not when the pipeline closed first). Before ICE and
    // DTLS are up the streaming thread waits inside webrtcbin, so it would not be done
    // until then: the session does not ask then. False when it cannot start.
    bool answerWithCodec(const sdp::CodecSpec& codec, std::function<void()> done);
    // Camera ! valve ! tee -> VP8 to webrtcbin and RGBA frames for the preview.
    bool addVideoSend(int payloadType);
    // The SSRC of each send chain's packets (0 before the chain exists): chosen here, so
    // the SDP can name it before anything flows. The audio's is rtpdtmfmux's, kept across
    // encoder swaps.
    quint32 audioSsrc() const { return m_audioSsrc; }
    quint32 videoSsrc() const { return m_videoSsrc; }
    // The CNAME webrtcbin's RTCP carries (and its own a=ssrc lines name).
    QString cname() const;
    bool hasAudioSend() const { return bool(m_chains.audioTransceiver); }
    bool hasVideoSend() const { return m_videoSending; }
    bool hasRemoteVideo() const { return m_remoteVideoLinked; }
    bool hasRemoteAudio() const { return m_chains.remoteAudioLinked; }
    // From READY to PLAYING, once.
    void play();
    // RTCP every second, so round trip and loss are fresh for each quality sample.
    void tuneRtcp();

    // The jitter buffers start at kJitterStartMs and grow with what they see: each check
    // (Delay::JitterBufferCheck) takes the latency to at least twice the measured jitter
    // plus 10 ms, and 20 ms further when packets came too late; they never shrink
    // during a call, and stop at kJitterMaxMs.
    static constexpr guint kJitterStartMs = 10;
    static constexpr guint kJitterMaxMs = 200;
    static guint nextJitterLatency(guint current, double jitterMs, bool latePackets);
    // Stops everything and releases the devices; the pipeline cannot be built again.
    void close();

    // Switches on the chains; each does nothing before its chain exists.
    void setMicrophoneMuted(bool muted);
    void setRemoteAudioMuted(bool muted);
    // The send gates: what may leave for the far side (the preview is not gated).
    void setSending(bool audio, bool video);
    // The camera's frames, to the preview and the far side alike.
    void setCameraRunning(bool on);
    void requestKeyFrame();
    // Releases a device for good; the rest of the call goes on.
    void stopMicrophone();
    void stopCamera();
    // RFC 4733 events into rtpdtmfsrc's src pad (the element itself refuses them).
    bool canSendTones() const { return m_chains.dtmfSource != nullptr; }
    void setTonePayloadType(int payloadType);
    bool startTone(int number);
    void stopTone();

    QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind kind) const;
    QString audioOutput() const { return m_options.audioOutputId; }
    QString camera() const { return m_options.cameraId; }
    // Plays the far side's audio on this output (now, or once it starts); false for an unknown id.
    bool selectAudioOutput(const QString& id);
    // Moves to the next camera the platform lists; false without one to move to.
    bool switchCamera();
    // Where the camera's preview frames and the far side's video frames go.
    void setLocalVideoTrack(MediaTrack* track);
    void setRemoteVideoTrack(MediaTrack* track);
    // Whether ICE gathered a host candidate yet.
    bool hasHostCandidate() const { return m_hasHostCandidate; }

    // With QUORVEX_MEDIA_DOT_DIR set, writes the graph as <name>.dot.
    void dumpGraph(const QString& name) const;

    // The promises of the actions awaited on webrtcbin (PromiseAwaiter), held from the
    // action until its answer reaches the UI thread. close() interrupts those still
    // unanswered before webrtcbin stops: it drops the tasks still queued then, and a
    // promise freed unanswered is a GLib warning.
    void holdPromise(GstPromise* promise);
    void releasePromise(GstPromise* promise);

Q_SIGNALS:
    void iceGatheringCompleted();
    // A host candidate was gathered (STUN/TURN servers may still add theirs).
    void hostCandidateGathered();
    void connectionStateChanged(GstWebRTCPeerConnectionState state);
    // A receive chain was linked to a new remote pad; the pad flows once the handlers return.
    void remoteAudioLinked();
    void remoteVideoLinked();
    // An RFC 4733 event from the far side (0-9, 10 '*', 11 '#', 12-15 A-D).
    void toneReceived(int event);
    void errorOccurred(const QString& message);

private:
    struct Bridge;
    struct ShowCodec;
    // The RFC 4733 events that arrived, one report each: every packet of an event carries
    // the event's start timestamp, however often it is sent (the first one may come again
    // with the marker bit, the final one comes three times) and whichever telephone-event
    // payload type (clock rate) carries it. Streaming threads read; reports go to the UI.
    struct ToneEvents {
        QPointer<MediaPipeline> pipeline;
        std::mutex mutex;
        QHash<quint32, quint32> started; // by SSRC: the RTP timestamp of the last event reported
        void read(GstBuffer* buffer);
    };
    // The elements of the chains that are switched later; the bins own them.
    struct Chains {
        GstElement* audioSend = nullptr; // the microphone's bin
        GstElement* audioSource = nullptr;
        GstElement* micVolume = nullptr;
        GstElement* audioValve = nullptr;
        GstElement* encoder = nullptr;
        GstElement* dtmfMux = nullptr;
        GstElement* dtmfSource = nullptr;
        GstElement* capsSetter = nullptr;
        sdp::CodecSpec audioCodec;
        gulong offeredCapsProbe = 0; // answers webrtcbin's caps query until the codec is settled
        GstRef<GstWebRTCRTPTransceiver> audioTransceiver;
        GstElement* videoSend = nullptr; // the camera's bin
        GstElement* videoSource = nullptr;
        GstElement* videoValve = nullptr;    // the camera switch
        GstElement* videoSendGate = nullptr; // after the preview's branch
        GstElement* videoEncoder = nullptr;
        GstRef<GstWebRTCRTPTransceiver> videoTransceiver;
        GstElement* echoProbe = nullptr; // in the pipeline from the start: the canceller looks it up
        GstElement* audioSelector = nullptr; // the remote audio streams' decoders meet here
        GstElement* playback = nullptr;  // volume ! convert ! resample ! sink
        GstElement* remoteVolume = nullptr;
        GstElement* beforeAudioSink = nullptr;
        GstElement* audioSink = nullptr;
        bool remoteAudioLinked = false;
    };

    void configureIce();
    void connectWebrtcSignals();
    void useCertificate();
    void sendWithoutClockWait();
    void watchBus();
    void onBusReadable();
    void onRemotePad(const PadRef& pad, gulong blockId);
    bool buildPlayback();
    void linkPlayback(GstPad* pad, const QString& encoding);
    void acceptAnyFormat(GstPad* pad);
    void linkTones(GstPad* pad);
    void linkRemoteVideo(GstPad* pad);
    void linkDiscard(GstPad* pad);
    bool attachToWebrtc(GstElement* bin, const QString& what, GstRef<GstWebRTCRTPTransceiver>& transceiver);
    void swapAudioSink();
    void adaptJitterBuffers();
    void fail(const QString& message);
    quint32 newSsrc() const;

    MediaSessionOptions m_options; // the device ids follow switchCamera and selectAudioOutput
    std::shared_ptr<MediaElementFactory> m_factory;
    QString m_echoProbeName;
    ElementRef m_pipeline;
    ElementRef m_webrtc;
    QList<gulong> m_handlers; // on webrtcbin
    BusRef m_bus;
    std::unique_ptr<QSocketNotifier> m_busNotifier;
    Chains m_chains;
    std::shared_ptr<FrameGate> m_localFrames;
    std::shared_ptr<FrameGate> m_remoteFrames;
    bool m_videoSending = false;
    quint32 m_audioSsrc = 0;
    quint32 m_videoSsrc = 0;
    bool m_remoteVideoLinked = false;
    bool m_playing = false;
    QTimer m_jitterTimer;
    bool m_hasHostCandidate = false;
    QHash<QString, guint64> m_lateSeen; // late packets per jitter buffer at the last check
    std::vector<PromisePtr> m_promises; // one reference each
    std::shared_ptr<ToneEvents> m_toneEvents = std::make_shared<ToneEvents>();
    bool m_closed = false;
};

} // namespace quorvex::media
