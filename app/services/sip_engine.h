#pragma once

#include "sip/sip_ua_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvex {

struct CallQualitySample;

enum class SipRegStatus { unregistered, connecting, registered, failed };
// "SipRegStatus." followed by the member's name.
QString sipRegStatusName(SipRegStatus status);

// The softphone settings the engine reads. Field names follow the softphone settings
// record so that record can take this one's place.
struct SipEngineSettings {
    QString preferredCodec = QStringLiteral("auto");
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    bool turnRelayOnly = false;
    QString dtmfMode = QStringLiteral("rfc2833");
    int registerExpiresSec = 240;

    bool operator==(const SipEngineSettings&) const = default;
};

// The account and settings of one connect.
struct SipRegistrationConfig {
    QString displayName;
    QString domain;
    QString extension;
    QList<sip::SipIceServer> iceServers;
    QString password;  // never logged
    SipEngineSettings settings;
    QString wssUrl;
};

// The owner's fourteen callbacks, in the engine's order. All run on the UI thread.
struct SipEngineCallbacks {
    std::function<void(const QString& callId)> onCallConnected;
    std::function<void(const QString& callId)> onCallConnecting;
    std::function<void(const QString& callId, const QString& cause, bool failed)> onCallEnded;
    std::function<void(const QString& callId)> onCallRinging;
    std::function<void(const QString& callId, const QString& name, const QString& number)> onCallWaiting;
    std::function<void(std::optional<QString> target, std::optional<QString> status, bool connected)> onConsultStateChanged;
    std::function<void(const QString& callId)> onHeldCallResumed;
    std::function<void(bool held)> onHoldChanged;
    std::function<void(const QString& callId, const QString& name, const QString& number)> onIncomingCall;
    std::function<void(bool muted)> onMuteChanged;
    std::function<void(const CallQualitySample& sample)> onQualitySample;
    std::function<void(SipRegStatus status, std::optional<QString> message)> onRegistrationChanged;
    std::function<void(const QString& callId, const QString& role, const QString& cause)> onSecondaryCallEnded;
    std::function<void(bool video, bool cameraEnabled)> onVideoStateChanged;
};

// The softphone engine (UI thread): registers one SIP account through the user agent,
// keeps it registered (back-off reconnects, a 20-second watchdog, a check on resume)
// and reports through the owner's callbacks.
class SipEngine : public QObject, public sip::SipUaListener {
    Q_OBJECT
public:
    // Without `ua` the engine makes its own SipUserAgent.
    explicit SipEngine(SipEngineCallbacks callbacks, std::unique_ptr<sip::SipUaService> ua = {},
                       QObject* parent = nullptr);
    ~SipEngine() override;

    QCoro::Task<void> connectAndRegister(SipRegistrationConfig params, bool force = false);
    QCoro::Task<void> reconnect(bool force = false);
    QCoro::Task<void> disconnect();
    QCoro::Task<void> handleAppResumed();
    QCoro::Task<void> updateSoftphoneSettings(SipEngineSettings settings);

    bool isRegistered() const;
    bool callWaiting() const { return m_callWaiting; }
    void setCallWaiting(bool on) { m_callWaiting = on; }

    SipRegStatus status() const { return m_status; }
    std::optional<QString> domain() const { return m_domain; }
    const SipEngineSettings& settings() const { return m_settings; }
    bool reconnectWanted() const { return m_reconnectWanted; }
    const std::optional<SipRegistrationConfig>& lastConnectParams() const { return m_lastConnectParams; }
    sip::SipUaService* uaHelper() const { return m_uaHelper.get(); }
    bool hasPrimaryCall() const { return m_activeCallId.has_value(); }
    // Until the call side lands, the owner of the call marks it here.
    void setPrimaryCall(std::optional<QString> callId) { m_activeCallId = std::move(callId); }

    // Test seams: the pending reconnect delay and the watchdog.
    std::optional<std::chrono::milliseconds> pendingReconnectDelay() const;
    bool keepaliveRunning() const { return m_keepaliveTimer && m_keepaliveTimer->isActive(); }

    // The reconnect back-off: [base, 10, 18, 30, 45] seconds by attempt, scaled.
    static std::chrono::milliseconds backoffDelay(int baseSeconds, int attempt);

    // Listener entries of the user agent.
    void transportStateChanged(const sip::SipUaTransportEvent& event) override;
    void registrationStateChanged(const sip::SipUaRegistrationEvent& event) override;

private:
    void _updateStatus(SipRegStatus status, std::optional<QString> message);
    void _scheduleReconnect(int baseSeconds);
    void _ensureKeepaliveTimer();
    void _keepaliveTick();
    void cancelReconnectTimer();
    bool startedWithinGuard() const;
    static QString buildConnectKey(const SipRegistrationConfig& params);

    SipEngineCallbacks m_callbacks;
    std::unique_ptr<sip::SipUaService> m_uaHelper;
    bool m_callWaiting = true;
    SipEngineSettings m_settings;
    SipRegStatus m_status = SipRegStatus::unregistered;
    std::optional<QString> m_domain;
    std::optional<QString> m_connectKey;  // holds the password: never logged
    std::optional<SipRegistrationConfig> m_lastConnectParams;
    bool m_reconnectWanted = false;
    bool m_connecting = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastConnectAt;
    int m_reconnectAttempt = 0;
    std::unique_ptr<QTimer> m_reconnectTimer;
    std::unique_ptr<QTimer> m_keepaliveTimer;
    std::optional<QString> m_activeCallId;
};

} // namespace quorvex
