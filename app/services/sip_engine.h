#pragma once

#include "models/softphone_models.h"
#include "services/sip_types.h"
#include "sip/sip_call_media.h"
#include "sip/sip_ua_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvex {

namespace media {
class VideoRenderer;
}

struct CallQualitySample;
class CallQualityMonitor;

namespace media {
class MediaStream;
class VideoRenderer;
} // namespace media


// The account and settings of one connect. Of the settings the engine reads the codec,
// the audio processing, the relay-only policy, the DTMF mode and the registration expiry.
struct SipRegistrationConfig {
    QString displayName;
    QString domain;
    QString extension;
    QList<sip::SipIceServer> iceServers;
    QString password;  // never logged
    SoftphoneSettings settings;
    QString wssUrl;
};

// The owner's callbacks, in the engine's order, and the other party's hold apart from our own.
// All run on the UI thread.
struct SipEngineCallbacks {
    std::function<void(const QString& callId)> onCallConnected;
    std::function<void(const QString& callId)> onCallConnecting;
    std::function<void(const QString& callId, const QString& cause, bool failed)> onCallEnded;
    std::function<void(const QString& callId)> onCallRinging;
    std::function<void(const QString& callId, const QString& name, const QString& number)> onCallWaiting;
    std::function<void(std::optional<QString> target, std::optional<QString> status, bool connected)> onConsultStateChanged;
    std::function<void(const QString& callId)> onHeldCallResumed;
    std::function<void(bool held)> onHoldChanged;
    // The other party held or resumed the call (its re-INVITE), apart from our own hold.
    std::function<void(bool held)> onRemoteHoldChanged;
    std::function<void(const QString& callId, const QString& name, const QString& number)> onIncomingCall;
    std::function<void(bool muted)> onMuteChanged;
    std::function<void(const CallQualitySample& sample)> onQualitySample;
    std::function<void(SipRegStatus status, std::optional<QString> message)> onRegistrationChanged;
    std::function<void(const QString& callId, const QString& role, const QString& cause)> onSecondaryCallEnded;
    std::function<void(bool video, bool cameraEnabled)> onVideoStateChanged;
};

class SipEngine;
// Makes the controller's engine with the given callbacks (the default one talks SIP over
// WebSocket; tests hand in an engine over a scripted user agent).
using SipEngineFactory = std::function<SipEngine*(SipEngineCallbacks callbacks, QObject* parent)>;

// The softphone engine (UI thread): registers one SIP account through the user agent,
// keeps it registered (back-off reconnects, a 20-second watchdog, a check on resume)
// places and takes calls (a primary call, a waiting, a held and a consult call beside
// it) and reports through the owner's callbacks.
class SipEngine : public QObject, public sip::SipUaListener {
    Q_OBJECT
public:
    // Without `ua` the engine makes its own SipUserAgent, with WebRTC media on the
    // real devices until setMediaFactory says otherwise.
    explicit SipEngine(SipEngineCallbacks callbacks, std::unique_ptr<sip::SipUaService> ua = {},
                       QObject* parent = nullptr);
    ~SipEngine() override;

    QCoro::Task<void> connectAndRegister(SipRegistrationConfig params, bool force = false);
    QCoro::Task<void> reconnect(bool force = false);
    QCoro::Task<void> disconnect();
    QCoro::Task<void> handleAppResumed();
    // Re-registers when the relay policy, the DTMF mode or the expiry changed (not during a call).
    QCoro::Task<void> updateSoftphoneSettings(SoftphoneSettings settings);

    bool isRegistered() const;
    bool isConnected() const; // the user agent's transport
    bool callWaiting() const { return m_callWaiting; }
    void setCallWaiting(bool on) { m_callWaiting = on; }

    SipRegStatus status() const { return m_status; }
    std::optional<QString> domain() const { return m_domain; }
    const SoftphoneSettings& settings() const { return m_settings; }
    bool reconnectWanted() const { return m_reconnectWanted; }
    const std::optional<SipRegistrationConfig>& lastConnectParams() const { return m_lastConnectParams; }
    sip::SipUaService* uaHelper() const { return m_uaHelper.get(); }
    // Where each call's media comes from (handed on to the user agent).
    void setMediaFactory(std::shared_ptr<sip::CallMediaFactory> factory);
    // Once registered, the media of the next placed call is kept ready ahead of it (the
    // factory's spare). This closes it and keeps none until the next registration;
    // disconnect() (sign-out) calls it.
    void releaseSpareMedia();

    // Calls. Operations on the primary call do nothing without one.
    QCoro::Task<bool> makeCall(QString destination, bool video);
    QCoro::Task<void> answerIncoming(bool video);
    bool answerWaiting(bool video);
    void rejectWaiting();
    void hangup();
    void setMuted(bool muted);
    void setHold(bool hold);
    void sendDtmf(const QString& tones);
    void transfer(const QString& target);
    bool startConsultCall(const QString& target);
    void cancelConsultCall();
    QList<AudioOutputDevice> listAudioOutputDevices();
    bool selectAudioOutput(const QString& id);
    // Speaker routing is not a desktop notion: completes at once and changes nothing.
    QCoro::Task<void> setSpeaker(bool on);
    bool switchCamera();
    void setCameraEnabled(bool on);

    bool hasPrimaryCall() const { return !m_activeCall.isNull(); }
    std::optional<QString> lastCallError() const { return m_lastCallError; }
    bool isVideo() const { return m_isVideo; }
    bool cameraEnabled() const { return m_cameraEnabled; }
    // The call's own camera and the far side's video, for the call screens: made at the
    // first video use and kept for the engine's life (none before).
    media::VideoRenderer* localRenderer() const;
    media::VideoRenderer* remoteRenderer() const;
    // The four calls (null when absent) and the consult state.
    sip::SipUaCall* activeCall() const { return m_activeCall; }
    sip::SipUaCall* waitingCall() const { return m_waitingCall; }
    sip::SipUaCall* heldCall() const { return m_heldCall; }
    sip::SipUaCall* consultCall() const { return m_consultCall; }
    std::optional<QString> consultTarget() const { return m_consultTarget; }
    bool consultPending() const { return m_consultPending; }
    // The call verification code of two DTLS fingerprints (either order).
    static QString computeDtlsSas(const QString& localFingerprint, const QString& remoteFingerprint);
    // The call the quality monitor follows, when it runs.
    std::optional<QString> qualityMonitorCallId() const { return m_qualityCallId; }

    // The id a call is reported with: its SIP Call-ID, or "sip_" + the time in ms.
    static QString callIdOf(const sip::SipUaCall* call);
    // Trims and drops white space, "-", "(" and ")".
    static QString cleanDestination(const QString& text);
    // "sip:" + text + "@" + domain unless it holds "@" or begins with "sip:".
    QString completeAddress(const QString& cleaned) const;
    // The media constraints of a call: "audio" from the settings, "video" false or
    // the camera constraints.
    QVariantMap mediaConstraints(bool video) const;

    // Test seams: the pending reconnect delay and the watchdog.
    std::optional<std::chrono::milliseconds> pendingReconnectDelay() const;
    bool keepaliveRunning() const { return m_keepaliveTimer && m_keepaliveTimer->isActive(); }

    // The reconnect back-off: [base, 10, 18, 30, 45] seconds by attempt, scaled.
    static std::chrono::milliseconds backoffDelay(int baseSeconds, int attempt);

    // Listener entries of the user agent.
    void transportStateChanged(const sip::SipUaTransportEvent& event) override;
    void registrationStateChanged(const sip::SipUaRegistrationEvent& event) override;
    void callStateChanged(sip::SipUaCall* call, const sip::SipCallEvent& event) override;
    void onNewReinvite(sip::SipReinviteEvent& event) override;

Q_SIGNALS:
    // Our blind transfer of the primary call did not happen (the far side refused the
    // REFER, or the call to the target failed); `reason` says why, for the user. The call
    // goes on. Beside the fourteen callbacks: the owner that shows transfers listens.
    void transferFailed(const QString& callId, const QString& reason);

private:
    void _updateStatus(SipRegStatus status, std::optional<QString> message);
    void _scheduleReconnect(int baseSeconds);
    void _ensureKeepaliveTimer();
    void keepaliveTick();
    void cancelReconnectTimer();
    bool startedWithinGuard() const;
    static QString buildConnectKey(const SipRegistrationConfig& params);

    sip::SipCallOptions _buildCallCustomOptions(bool video) const;
    sip::SipCallOptions _buildAudioCallOptions(bool video) const;
    void keepSpareMedia();
    void handleConsultEvent(sip::SipUaCall* call, const sip::SipCallEvent& event);
    void handlePrimaryEnd(sip::SipUaCall* call, const sip::SipCallEvent& event);
    void handleStream(sip::SipUaCall* call, const sip::SipCallEvent& event);
    void _ensureVideoRenderers();
    void _cleanupMedia();
    void _startQualityMonitor(sip::SipUaCall* call);
    void _stopQualityMonitor();
    void _describeRemote(const sip::SipUaCall* call, QString* name, QString* number) const;
    static bool sameCall(const sip::SipUaCall* a, const sip::SipUaCall* b);

    SipEngineCallbacks m_callbacks;
    std::unique_ptr<sip::SipUaService> m_uaHelper;
    bool m_callWaiting = true;
    SoftphoneSettings m_settings;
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

    // Calls.
    std::shared_ptr<sip::CallMediaFactory> m_mediaFactory;
    QPointer<sip::SipUaCall> m_activeCall;
    QPointer<sip::SipUaCall> m_waitingCall;
    QPointer<sip::SipUaCall> m_heldCall;
    QPointer<sip::SipUaCall> m_consultCall;
    QPointer<sip::SipUaCall> m_connectedCall; // the last call onCallConnected reported
    std::optional<QString> m_consultTarget;
    bool m_consultPending = false;
    bool m_localStream = false;
    bool m_remoteStream = false;
    bool m_isVideo = false;
    bool m_cameraEnabled = false;
    // Children, so they live as long as the engine. Plain pointers: the type is the media
    // module's, and this library must not need its type information.
    media::VideoRenderer* m_localRenderer = nullptr;
    media::VideoRenderer* m_remoteRenderer = nullptr;
    std::optional<QString> m_lastCallError;
    QString m_audioOutputId;
    std::unique_ptr<CallQualityMonitor> m_qualityTimer;
    std::optional<QString> m_qualityCallId;
};

} // namespace quorvex
