#pragma once

#include "media/media_factory.h"
#include "services/sip_types.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call_media.h"
#include "sip/sip_ua_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace quorvex::sip {
class SipUserAgent;
}

namespace quorvex::echo {

// The media of one echo call: what the far side says is played into an in-process channel
// of the call's own and comes out again as the call's microphone after `delay`.
class EchoMediaFactory : public media::MediaElementFactory {
public:
    EchoMediaFactory(std::chrono::milliseconds delay, QString channel);

    GstElement* createAudioSource(const QString& deviceId) override;
    GstElement* createVideoSource(const QString& deviceId) override;
    GstElement* createAudioSink(const QString& deviceId) override;
    QList<media::MediaDeviceInfo> devices(media::MediaDeviceInfo::Kind kind) override;

    // Whether this machine has the elements the echo needs.
    static bool available();

private:
    std::chrono::milliseconds m_delay;
    QString m_channel;
};

// Each echo call's media, with an echo channel of its own, so calls at once never hear
// each other.
class EchoCallMediaFactory : public sip::CallMediaFactory {
public:
    EchoCallMediaFactory(std::chrono::milliseconds delay, QStringList localAddresses);

    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override;
    QList<sip::CallAudioDevice> audioOutputs() override { return {}; }
    std::optional<QString> offerRefusal(const QString& offer) override;

private:
    std::chrono::milliseconds m_delay;
    QStringList m_localAddresses;
    WebRtcCallMediaFactory m_offers; // reads offers only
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

// The echo-test extension (UI thread): registers through our own SIP user agent, answers
// every call with audio, however many are up, and plays back what it hears after a short
// delay. A call from which no media arrived for Delay::EchoMediaTimeout is ended: its caller
// vanished without a BYE. A held caller may send nothing: it is asked then whether it still
// has the call (an OPTIONS in the dialog), and the call ended when the answer says it does
// not. The connection comes back by itself after a loss.
class EchoExtension : public QObject, private sip::SipUaListener {
    Q_OBJECT
public:
    // `localAddresses` restricts the ICE host candidates (loopback tests).
    EchoExtension(EchoAccount account, std::chrono::milliseconds delay, QStringList localAddresses = {},
                  QObject* parent = nullptr);
    ~EchoExtension() override;

    void start();
    bool isRegistered() const;
    // Calls answered so far, and those up now.
    int answeredCalls() const { return m_answered; }
    int activeCalls() const { return int(m_calls.size()); }

Q_SIGNALS:
    void registrationChanged(quorvex::SipRegStatus status, const QString& message);
    void callEnded(const QString& callId, const QString& cause);

private:
    // A call being watched for media: packets received at the last look.
    struct Watch {
        QPointer<sip::SipUaCall> call;
        QTimer* timer = nullptr;
        qint64 packets = -1;
        bool looking = false;
    };

    void transportStateChanged(const sip::SipUaTransportEvent& event) override;
    void registrationStateChanged(const sip::SipUaRegistrationEvent& event) override;
    void callStateChanged(sip::SipUaCall* call, const sip::SipCallEvent& event) override;
    void watch(sip::SipUaCall* call);
    void forget(const QString& callId);
    QCoro::Task<void> lookAtMedia(QString callId);

    EchoAccount m_account;
    sip::SipUaConfig m_config;
    std::unique_ptr<sip::SipUserAgent> m_ua;
    QTimer m_reconnect;
    QHash<QString, Watch> m_calls; // by Call-ID
    int m_answered = 0;
};

} // namespace quorvex::echo
