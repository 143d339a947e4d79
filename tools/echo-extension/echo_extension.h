#pragma once

#include "media/media_factory.h"
#include "services/sip_engine.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace quorvex::echo {

// The media of an echo: what the far side says is played into an in-process channel and
// comes out again as the call's microphone after `delay`. One call at a time: each new
// microphone opens a fresh channel and the call's speaker joins the newest one.
class EchoMediaFactory : public media::MediaElementFactory {
public:
    explicit EchoMediaFactory(std::chrono::milliseconds delay);

    GstElement* createAudioSource(const QString& deviceId) override;
    GstElement* createVideoSource(const QString& deviceId) override;
    GstElement* createAudioSink(const QString& deviceId) override;
    QList<media::MediaDeviceInfo> devices(media::MediaDeviceInfo::Kind kind) override;

    // Whether this machine has the elements the echo needs.
    static bool available();

private:
    std::chrono::milliseconds m_delay;
    QString m_channel;
    int m_calls = 0;
};

// Where the echo-test extension registers.
struct EchoAccount {
    QString wssUrl;
    QString domain;
    QString extension;
    QString password; // never logged
    QString displayName;
    QList<sip::SipIceServer> iceServers;
};

// The echo-test extension (UI thread): registers through our own SIP engine, answers every
// call with audio and plays back what it hears after a short delay. A second caller while
// a call runs hears busy.
class EchoExtension : public QObject {
    Q_OBJECT
public:
    // `localAddresses` restricts the ICE host candidates (loopback tests).
    EchoExtension(EchoAccount account, std::chrono::milliseconds delay, QStringList localAddresses = {},
                  QObject* parent = nullptr);
    ~EchoExtension() override;

    QCoro::Task<void> start();
    SipEngine& engine() const { return *m_engine; }
    int answeredCalls() const { return m_answered; }

Q_SIGNALS:
    void registrationChanged(quorvex::SipRegStatus status, const QString& message);
    void callEnded(const QString& callId, const QString& cause);

private:
    EchoAccount m_account;
    std::unique_ptr<SipEngine> m_engine;
    int m_answered = 0;
};

} // namespace quorvex::echo
