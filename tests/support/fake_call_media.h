#pragma once

#include "sip/sip_call_media.h"

#include <QPointer>
#include <QStringList>

#include <memory>

namespace quorvex::testing {

// Scripted call media: answers offers at once with a plausible WebRTC-style SDP
// (ICE credentials, a DTLS fingerprint, rtcp-mux, the direction asked for) and
// records what the SIP side did with it.
class FakeCallMedia : public sip::CallMedia {
public:
    explicit FakeCallMedia(sip::CallMediaConfig config);

    QCoro::Task<QString> createOffer(MediaDirection direction) override;
    QCoro::Task<QString> createAnswer(QString offer, MediaDirection wanted) override;
    QCoro::Task<bool> setRemoteAnswer(QString answer) override;
    void close() override { closed = true; }
    QString lastError() const override { return error; }
    QString localDescription() const override { return local; }
    QString remoteDescription() const override { return remote; }
    void setMuted(bool m) override { muted = m; }
    bool sendDtmf(const QString& tones) override;
    bool setCameraEnabled(bool enabled) override;
    bool switchCamera() override { return config.video; }
    bool selectAudioOutput(const QString& id) override;
    QCoro::Task<QList<sip::CallStatsReport>> getStats() override;

    // The SDP for a direction, with the preferred codec first.
    QString makeSdp(MediaDirection direction) const;

    sip::CallMediaConfig config;
    QString local;
    QString remote;
    QString error;
    QStringList offers;        // every offer we made
    QStringList answers;       // every answer we made
    QStringList remoteSdps;    // every remote description applied
    QString dtmfSent;
    QString audioOutput;
    bool muted = false;
    bool cameraOn = false;
    bool closed = false;
    bool failNextOffer = false;

private:
    void announceStreams(bool remoteSide);
    QByteArray m_sessionId;
    int m_version = 1;
    bool m_localAnnounced = false;
    bool m_remoteAnnounced = false;
};

class FakeCallMediaFactory : public sip::CallMediaFactory {
public:
    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override;
    QList<sip::CallAudioDevice> audioOutputs() override { return outputs; }
    // As its media answers: an offer with audio.
    std::optional<QString> offerRefusal(const QString& offer) override;

    // Every media made so far, oldest first (null once its call is gone).
    QList<QPointer<FakeCallMedia>> made;
    FakeCallMedia* last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    QList<sip::CallAudioDevice> outputs;
};

} // namespace quorvex::testing
