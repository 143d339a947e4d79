#pragma once

#include "media/media_sdp.h"
#include "media/media_stats.h"
#include "media/media_stream.h"
#include "media/media_types.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <memory>

namespace quorvex::media {

class MediaPipeline;

// The media of one call over a webrtcbin pipeline (MediaPipeline): offer/answer with
// full SDP (no trickle), DTLS-SRTP, bundle and rtcp-mux, microphone and camera tracks,
// hold directions, RFC 4733 DTMF, statistics and device routing.
// Lives on the UI thread; GStreamer's own threads only queue work onto it.
class MediaSession : public QObject {
    Q_OBJECT
public:
    enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };
    Q_ENUM(State)

    explicit MediaSession(MediaSessionOptions options, QObject* parent = nullptr);
    ~MediaSession() override;

    // Full local SDP once ICE gathering completes or Delay::IceGathering runs out;
    // "" on failure (see lastError). Later offers renegotiate (hold, resume).
    QCoro::Task<QString> createOffer(MediaDirection direction = MediaDirection::SendRecv);
    // Makes the first offer ahead (send path, offer applied, candidates gathered) with
    // the pipeline not started: no device opens. createOffer(SendRecv) then returns it
    // at once and starts the media. False when it could not be made.
    QCoro::Task<bool> prepareOffer();
    bool hasPreparedOffer() const { return !m_preparedOffer.isEmpty(); }
    // Whether ICE is still gathering (the SDP went out before a server added its candidates).
    bool isGathering() const;
    QCoro::Task<bool> setRemoteAnswer(QString sdp);
    // Answers a remote offer (the first or a renegotiation) with full SDP; "" on failure.
    // The answer's direction is the offer's reversed, narrowed by `wanted` (a call we
    // hold answers a re-offer with sendonly or inactive).
    QCoro::Task<QString> createAnswer(QString offer, MediaDirection wanted = MediaDirection::SendRecv);
    // Whether the last createAnswer gave "" because the offer cannot be applied yet (a
    // codec change before the media is connected), not because it is unacceptable: the far
    // side may send it again later.
    bool answerRefusedForNow() const { return m_refusedForNow; }
    // Stops the pipeline and releases devices; further calls fail.
    void close();

    State state() const { return m_state; }
    QString lastError() const { return m_lastError; }
    // The SDP as sent and as received last.
    QString localDescription() const { return m_localSdp; }
    QString remoteDescription() const { return m_remoteSdp; }
    // The audio direction negotiated last, from this side's point of view.
    MediaDirection direction() const { return m_direction; }
    // The audio codec being sent ("OPUS", "PCMU", ...), "" before negotiation.
    QString codec() const { return m_codec ? m_codec->encoding : QString(); }
    bool hasVideo() const;

    MediaStream* localStream() const { return m_localStream; }
    MediaStream* remoteStream() const { return m_remoteStream; }

    // Mutes the microphone (its track sends silence).
    void setMuted(bool muted);
    bool isMuted() const;
    // Queues RFC 4733 events for "0-9*#A-D" (',' pauses two seconds); false when the
    // far side took no telephone-event or nothing valid was given.
    bool sendDtmf(const QString& tones);

    QCoro::Task<MediaStats> getStats();

    QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind kind) const;
    // Routes the far side's audio to this output (now, or when it starts).
    bool selectAudioOutput(const QString& id);
    QString audioOutput() const;
    // Moves the camera to the next one the platform lists; false without video.
    bool switchCamera();
    QString camera() const;

Q_SIGNALS:
    void stateChanged(quorvex::media::MediaSession::State state);
    void remoteTrackAdded(quorvex::media::MediaTrack* track);
    void dtmfReceived(QChar tone);
    void errorOccurred(const QString& message);

private:
    friend class MediaTrack;

    // GStreamer has started (awaited, never blocking); false when it cannot.
    QCoro::Task<bool> awaitRuntime();
    bool build();
    bool addAudioSend(const sdp::CodecSpec& codec, const QList<sdp::CodecSpec>& offered,
                      const QMap<int, int>& dtmfTypes, bool forOffer);
    bool addVideoSend(int payloadType);
    QCoro::Task<QString> makeOffer(MediaDirection direction, bool start);
    QCoro::Task<bool> waitForGathering(bool hurry);
    // Swaps the encoder for an answer in another codec, off the UI thread; false when it
    // cannot be done now (see answerRefusedForNow) or the session closed meanwhile.
    QCoro::Task<bool> switchCodecForAnswer(sdp::CodecSpec codec);
    QString forWebrtcbin(const QString& text) const;
    QString withOwnStreams(const QString& text) const;
    QString withEstablishedRole(const QString& text, const QString& offer = {}) const;
    QString currentLocalSdp() const;
    void afterNegotiation(bool localIsOffer);
    void setState(State s);
    void fail(const QString& message);
    void onRemoteAudio();
    void onRemoteVideo();
    void applyTrackState(MediaTrack* track);
    void stopTrack(MediaTrack* track);
    void sendNextTone();
    void applySendGates(MediaDirection audio, MediaDirection video);
    // While this side holds (it asked not to receive) the far side gets silence and no
    // video, never the room.
    void setHolding(bool holding);
    void applyMicrophone();

    MediaSessionOptions m_options; // the codec preference and video; the pipeline keeps the device ids
    std::unique_ptr<MediaPipeline> m_pipeline;
    MediaStatsMapper m_stats;

    State m_state = State::New;
    QString m_lastError;
    QString m_localSdp;
    QString m_remoteSdp;
    QString m_preparedOffer; // made by prepareOffer, not sent yet
    MediaDirection m_direction = MediaDirection::SendRecv;
    MediaDirection m_videoDirection = MediaDirection::SendRecv;
    std::optional<sdp::CodecSpec> m_codec;
    QMap<int, int> m_offeredDtmfTypes; // clock rate -> payload type we offered
    QString m_dtlsRole; // "active" or "passive", as the first exchange settled it
    int m_dtmfType = -1;
    bool m_holding = false;
    bool m_closed = false;
    bool m_transportUp = false;    // ICE and DTLS have been connected
    bool m_refusedForNow = false;  // see answerRefusedForNow

    QPointer<MediaStream> m_localStream;
    QPointer<MediaStream> m_remoteStream;
    QPointer<MediaTrack> m_micTrack;
    QPointer<MediaTrack> m_cameraTrack;
    QPointer<MediaTrack> m_remoteAudioTrack;
    QPointer<MediaTrack> m_remoteVideoTrack;

    QQueue<QChar> m_tones;
    QTimer m_toneTimer;
    bool m_toneOn = false;
};

} // namespace quorvex::media
