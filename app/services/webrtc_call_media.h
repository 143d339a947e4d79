#pragma once

#include "media/media_types.h"
#include "services/call_quality_monitor.h"
#include "sip/sip_call_media.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace quorvex {

namespace media {
class MediaSession;
class MediaElementFactory;
class MediaTrack;
} // namespace media

namespace sip {
class SipUaCall;
}

// The media of the next call we place, made ahead: pipeline built, the certificate in,
// the offer made and its candidates gathered, no device open. A call takes it when it
// offers first (take() hands it over, so no two calls share it) and the next one is made
// at once; it is made again every Delay::SpareMediaRefresh so its candidates stay
// current. Answers do not use it: webrtcbin cannot answer once it holds an offer.
class SpareCallMedia : public QObject {
    Q_OBJECT
public:
    SpareCallMedia();
    ~SpareCallMedia() override;

    // Keeps a spare for calls made with `options` from now on (audio calls only).
    void keep(media::MediaSessionOptions options);
    // The spare, when it is ready and made for `options`; the next is started. A spare for
    // other audio options (the settings changed) is replaced by one for these.
    std::unique_ptr<media::MediaSession> take(const media::MediaSessionOptions& options);
    // Closes the spare and keeps none until keep() again (sign-out).
    void release();

    bool isKept() const { return m_options.has_value(); }
    // The spare when it is ready to be taken (tests).
    media::MediaSession* ready() const { return m_ready.get(); }

Q_SIGNALS:
    void readyChanged();

private:
    void remake();
    QCoro::Task<void> prepare(std::unique_ptr<media::MediaSession> session, int generation);

    std::optional<media::MediaSessionOptions> m_options;
    std::unique_ptr<media::MediaSession> m_ready;
    QPointer<media::MediaSession> m_preparing; // closed when overtaken or let go, so it ends at once
    int m_generation = 0; // a preparation of an older generation is dropped
    QTimer m_refresh;
};

// One call's media over a WebRTC media session (UI thread): what the SIP call asks
// for, forwarded to the session, with the streams announced as they appear.
class WebRtcCallMedia : public sip::CallMedia {
    Q_OBJECT
public:
    // With `spare`, a first offer without a hold takes the spare's session when it fits.
    explicit WebRtcCallMedia(media::MediaSessionOptions options, QObject* parent = nullptr,
                             std::weak_ptr<SpareCallMedia> spare = {});
    ~WebRtcCallMedia() override;

    QCoro::Task<QString> createOffer(MediaDirection direction) override;
    QCoro::Task<QString> createAnswer(QString offer, MediaDirection wanted) override;
    bool answerRefusedForNow() const override;
    QCoro::Task<bool> setRemoteAnswer(QString answer) override;
    void close() override;

    QString lastError() const override;
    QString localDescription() const override;
    QString remoteDescription() const override;

    void setMuted(bool muted) override;
    bool sendDtmf(const QString& tones) override;
    bool setCameraEnabled(bool enabled) override;
    bool switchCamera() override;
    bool selectAudioOutput(const QString& id) override;
    QCoro::Task<QList<sip::CallStatsReport>> getStats() override;

    // The session itself, for the call screen's video and for tests.
    media::MediaSession* session() const { return m_session; }

private:
    void adopt(media::MediaSession* session);
    void announceLocal();
    void onRemoteTrack();

    media::MediaSessionOptions m_options;
    std::weak_ptr<SpareCallMedia> m_spare;
    bool m_negotiated = false;
    media::MediaSession* m_session = nullptr;  // a child
    bool m_localAnnounced = false;
    bool m_remoteAnnounced = false;
    bool m_remoteVideoAnnounced = false;
};

// Makes the DTLS certificate in the background, so the first call does not wait for it.
void prepareCallMedia();

// Makes each call's media: the real devices by default, or the given sources and
// sinks (tests); `localAddresses` restricts ICE host candidates (loopback tests);
// `certificatePem` gives the calls a DTLS certificate of their own (two test phones in
// one process), else they use the process's.
class WebRtcCallMediaFactory : public sip::CallMediaFactory {
public:
    explicit WebRtcCallMediaFactory(std::shared_ptr<media::MediaElementFactory> elements = {},
                                    QStringList localAddresses = {}, QString certificatePem = {});

    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override;
    QList<sip::CallAudioDevice> audioOutputs() override;
    std::optional<QString> offerRefusal(const QString& offer) override;
    void keepSpare(const sip::CallMediaConfig& config) override;
    void releaseSpare() override;

    // The spare call media (tests).
    SpareCallMedia* spare() const { return m_spare.get(); }

    // The session options a call's media is built with.
    media::MediaSessionOptions optionsFor(const sip::CallMediaConfig& config) const;

private:
    std::shared_ptr<media::MediaElementFactory> m_elements;
    QStringList m_localAddresses;
    QString m_certificatePem;
    std::shared_ptr<SpareCallMedia> m_spare = std::make_shared<SpareCallMedia>();
};

// What the quality monitor reads from a SIP call: the media of the call as it is at
// each reading (none once the call or its media is gone).
class CallMediaStatsReader : public CallMediaStats {
public:
    explicit CallMediaStatsReader(sip::SipUaCall* call);

    bool hasPeerConnection() const override;
    QCoro::Task<std::optional<QString>> localDescription() override;
    QCoro::Task<std::optional<QString>> remoteDescription() override;
    QCoro::Task<std::optional<QList<MediaStatsReport>>> statistics() override;

private:
    sip::CallMedia* media() const;

    QPointer<sip::SipUaCall> m_call;
};

} // namespace quorvex
