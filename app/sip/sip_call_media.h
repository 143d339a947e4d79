#pragma once

#include "sdp/sdp_direction.h"
#include "sip/sip_ua_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace quorvex::sip {

// The audio direction of a far side's SDP as a SIP peer means it: the first audio
// section's (the session level when the section has none, else sendrecv), and inactive
// when its connection address is 0.0.0.0 (the hold of RFC 2543).
MediaDirection sdpAudioDirection(const QString& sdp);

// What one call's media is built from.
struct CallMediaConfig {
    QList<SipIceServer> iceServers;
    SipIceTransportPolicy iceTransportPolicy = SipIceTransportPolicy::All;
    int iceGatheringTimeoutMs = 1800;
    bool video = false;
    // "audio": echoCancellation, noiseSuppression, autoGainControl; "video": false or a map.
    QVariantMap mediaConstraints;
    // "auto" or a codec name ("opus", "g722", "pcmu", "pcma"); first in our offers.
    QString preferredCodec = QStringLiteral("auto");
    QString audioOutputId;  // empty: the system default
};

// One statistics report under the names the quality monitor reads.
struct CallStatsReport {
    QString id;
    QString type;
    QVariantMap values;
};

struct CallAudioDevice {
    QString id;
    QString label;
};

// The media of one call as the SIP agent drives it: offer/answer with full SDP,
// hold directions, mute, RFC 4733 tones, camera, statistics. UI thread. The real one
// runs a WebRTC stack; tests use a scripted one.
class CallMedia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Full local SDP; "" on failure (see lastError). Later offers renegotiate.
    virtual QCoro::Task<QString> createOffer(MediaDirection direction) = 0;
    // Answers a remote offer (the first or a renegotiation); "" on failure. The
    // answer's direction is `wanted` narrowed by what the offer allows (a sendonly
    // offer gets recvonly at most).
    virtual QCoro::Task<QString> createAnswer(QString offer, MediaDirection wanted) = 0;
    // Whether the last createAnswer gave "" only because the offer cannot be applied yet
    // (the call answers 491 and the far side may try again), not because it is unacceptable
    // (488).
    virtual bool answerRefusedForNow() const { return false; }
    // The answer to our last offer (also an early answer in a 183).
    virtual QCoro::Task<bool> setRemoteAnswer(QString answer) = 0;
    virtual void close() = 0;

    virtual QString lastError() const = 0;
    virtual QString localDescription() const = 0;
    virtual QString remoteDescription() const = 0;

    virtual void setMuted(bool muted) = 0;
    // RFC 4733 events for "0-9*#A-D"; false when the far side took no telephone-event.
    virtual bool sendDtmf(const QString& tones) = 0;
    // Video tracks on or off; false without a camera.
    virtual bool setCameraEnabled(bool enabled) = 0;
    virtual bool switchCamera() = 0;
    virtual bool selectAudioOutput(const QString& id) = 0;
    virtual QCoro::Task<QList<CallStatsReport>> getStats() = 0;

Q_SIGNALS:
    // A local or remote stream became available (after a description was applied).
    void streamAdded(bool remote, bool hasAudio, bool hasVideo);
};

// Makes the media of each call and lists the devices.
class CallMediaFactory {
public:
    virtual ~CallMediaFactory() = default;
    virtual std::unique_ptr<CallMedia> create(const CallMediaConfig& config) = 0;
    virtual QList<CallAudioDevice> audioOutputs() = 0;
    // Why the media could not answer `offer` (an incoming INVITE's SDP); nothing when it
    // could. Asked before the call rings, without making any media.
    virtual std::optional<QString> offerRefusal(const QString& offer) = 0;
    // Keeps the media of the next call made with `config` ready ahead of it (each call
    // that uses it gets its own); by default nothing is kept.
    virtual void keepSpare(const CallMediaConfig& config) { Q_UNUSED(config); }
    // Closes what keepSpare keeps and keeps nothing more until asked again.
    virtual void releaseSpare() {}
};

} // namespace quorvex::sip
