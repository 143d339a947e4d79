#pragma once

#include "controller/callops_state.h"
#include "controller/calls_state.h"
#include "controller/controller_areas.h"
#include "controller/controller_context.h"
#include "controller/core_state.h"
#include "controller/dialling_state.h"
#include "controller/directory_state.h"
#include "controller/lock_state.h"
#include "controller/network_state.h"
#include "controller/realtime_state.h"
#include "controller/security_state.h"
#include "controller/session_state.h"
#include "controller/sip_state.h"
#include "controller/startup_state.h"
#include "models/auth_models.h"
#include "models/json.h"
#include "models/ops_models.h"
#include "models/pbx_models.h"
#include "models/softphone_models.h"
#include "platform/app_lifecycle.h"
#include "platform/audio_bytes_player.h"
#include "platform/connectivity_monitor.h"
#include "services/biometric_auth_service.h"
#include "services/deep_links.h"
#include "services/directory.h"
#include "services/http_types.h"
#include "services/rest_reply.h"
#include "services/sip_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQmlIntegration>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// The controller's area objects: moc reads them for the `admin`, `liveOps`, `billing` and
// `ai` properties; a file that uses an area includes the area's own header.
Q_MOC_INCLUDE("controller/admin_area.h")
Q_MOC_INCLUDE("controller/ai_area.h")
Q_MOC_INCLUDE("controller/billing_area.h")
Q_MOC_INCLUDE("controller/liveops_area.h")

namespace quorvex {

class CallAlertService;
class DesktopAppearance;
class DisplayWakeLock;
class HapticFeedback;
class KeyClickSound;
class LocalAuthentication;
class NativeCallCoordinator;
class QuorvexRealtimeSocket;
class SessionClient;
class SipEngine;
struct SipEngineCallbacks;
class SoftphoneProfileStore;
class VoipPushService;
struct ControllerPlatform; // controller/controller_platform.h
namespace media {
class VideoRenderer;
}

// What `teamRequest` hands back: the decoded object body (empty when unreadable) and the status.
struct TeamResponse {
    Json body = Json::object();
    int status = 0;
};

// What a switch-side call-control request hands back.
struct CallControlResult {
    QString message;
    bool ok = false;
};

// What company sign-up hands back.
struct SignUpResult {
    std::optional<QString> error;
    std::optional<QString> message;
    bool signedIn = false;
};

// What two-step setup hands back.
struct TwoFactorSetupResult {
    std::optional<TotpSetupData> data;
    std::optional<QString> error;
};

// What a read of the signed-in devices hands back: `failed` when the service gave no
// readable list, so a screen can tell a failure from an account without other devices.
struct ActiveSessionsRead {
    QList<ActiveDeviceSession> sessions;
    bool failed = false;
};

// The whole workspace state (UI thread). The root holds the session, security, lock and
// the calling cluster, written in one block per area, in this order: core, startup,
// session, security, lock, sip, calls, callops, network, dialling, realtime, directory.
// Each block holds the area's properties, operations, signal, state and private helpers;
// its code lives in api_service_<area>.cpp and its fields in controller/<area>_state.h.
// The administration, live-operations, billing and AI areas are objects of their own
// (`admin`, `liveOps`, `billing`, `ai`: controller/<area>_area.h), standing on the
// controller as their `ControllerContext`. Each operation is one coroutine (C++ callers and
// the screens' state objects await it); plain setters are invokable from QML.
class QuorvexController : public QObject, private ControllerContext {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application entry creates the one controller.")
    Q_PROPERTY(quorvex::AdminArea* admin READ admin CONSTANT)
    Q_PROPERTY(quorvex::LiveOpsArea* liveOps READ liveOps CONSTANT)
    Q_PROPERTY(quorvex::BillingArea* billing READ billing CONSTANT)
    Q_PROPERTY(quorvex::AiArea* ai READ ai CONSTANT)

public:
    explicit QuorvexController(QObject* parent = nullptr,
                               std::shared_ptr<LocalAuthentication> localAuthentication = nullptr);
    explicit QuorvexController(ControllerPlatform platform, QObject* parent = nullptr);
    ~QuorvexController() override;

    // The four area objects, children of the controller for its whole life.
    AdminArea* admin() const override { return m_admin; }
    LiveOpsArea* liveOps() const override { return m_liveOps; }
    BillingArea* billing() const override { return m_billing; }
    AiArea* ai() const override { return m_ai; }
    // What the areas stand on; its helpers (`_headers`, `_fetchListEndpoint` ...) are the
    // controller's REST conventions.
    ControllerContext& context() { return *this; }

Q_SIGNALS:
    // Any state changed. Each area's properties notify through the area's own signal
    // (`sessionChanged`, `admin.changed` ...), so a binding re-evaluates only when its area
    // changes.
    void changed();

private:
    using Area = ControllerArea;
    AdminArea* m_admin = nullptr;
    LiveOpsArea* m_liveOps = nullptr;
    BillingArea* m_billing = nullptr;
    AiArea* m_ai = nullptr;

    // `notify` emits each named area's signal, then `changed()` once. The calls area's
    // fields notify through `call` (CallState), so for it `notify` adds only `changed()`.
    using ControllerContext::notify;
    void notify(std::initializer_list<Area> areas) override;
    // After start-up and sign-out, which touch every area.
    void notifyEveryArea();
    void setLastActionError(std::optional<QString> text) override;
    void markGatewayHealthy() override;

    // =====================================================================================
    // core: REST conventions, session tokens, the health check, shared requests
    // =====================================================================================
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(bool gatewayHealthy READ gatewayHealthy NOTIFY coreChanged)

public:
    QString baseUrl() const override { return m_core.baseUrl; }
    bool gatewayHealthy() const { return m_core.gatewayHealthy; }

    QCoro::Task<bool> checkGatewayHealth();
    QCoro::Task<TeamResponse> teamRequest(QString method, QString path, std::optional<Json> body = std::nullopt);

    // The REST conventions every area shares (`_headers`, `_fetchListEndpoint` ...) are the
    // context's. These are the session's, public for their tests.
    QCoro::Task<void> _persistUser(AuthUser user);
    static bool _isJwtExpired(const QString& token);
    QCoro::Task<bool> _refreshSession();
    // A 401 to a request sent in session `requestSession` (its generation).
    QCoro::Task<void> _handleUnauthorized(quint64 requestSession);
    QCoro::Task<CallControlResult> _postCallControl(QString action, std::optional<Json> extra = std::nullopt);

    quint64 sessionGeneration() const override { return m_core.sessionGeneration; }
    bool healthRetryActive() const { return m_core.healthRetryTimer != nullptr; }
    // A new in-memory audio player for a screen that plays; the screen owns it.
    std::unique_ptr<AudioBytesPlayer> makeAudioBytesPlayer() const;

Q_SIGNALS:
    void coreChanged();

private:
    CoreState m_core;
    std::function<std::unique_ptr<AudioBytesPlayer>()> m_audioPlayerFactory;

    SessionClient* _api();
    // Requests of the current session: the session client, `_headers` (or the given
    // headers) and a guard that drops an answer arriving after the session has ended.
    RestSession restSession() override;
    RestSession restSession(HttpHeaders headers);
    static rest::Operation op(const char* name, std::chrono::milliseconds timeout)
    {
        return {"QuorvexController", name, timeout};
    }
    QString serviceHost() const;
    quint64 startSessionGeneration();
    QCoro::Task<bool> _doRefreshSession();
    // The signed-in user with new tokens; the realtime socket moves to a new access token.
    void takeNewTokens(const AuthUser& user);
    QCoro::Task<void> runRefreshFlight(std::shared_ptr<RefreshFlight> flight);
    void startHealthRetry();
    void stopHealthRetry();

    // =====================================================================================
    // startup: construction, start-up, the full refresh, navigation, look, notices
    // =====================================================================================
    Q_PROPERTY(bool booting READ booting NOTIFY startupChanged)
    Q_PROPERTY(QVariant startupStage READ startupStageValue NOTIFY startupChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY startupChanged)
    Q_PROPERTY(QString themeMode READ themeModeName NOTIFY startupChanged)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY startupChanged)
    Q_PROPERTY(QString appLocale READ appLocale NOTIFY startupChanged)
    Q_PROPERTY(QVariant lastActionError READ lastActionErrorValue NOTIFY startupChanged)

public:
    bool booting() const { return m_startup.booting; }
    std::optional<QString> startupStage() const { return m_startup.startupStage; }
    int selectedTab() const { return m_startup.selectedTab; }
    ThemeMode themeMode() const { return m_startup.themeMode; }
    QString themeModeName() const;
    bool isDarkMode() const;
    QString appLocale() const { return m_startup.appLocale; }
    std::optional<QString> lastActionError() const { return m_startup.lastActionError; }

    // The services the controller builds and owns.
    BiometricAuthService& biometricAuth() { return m_biometricAuth; }
    QuorvexRealtimeSocket* realtimeSocket() const { return m_realtimeSocket; }
    SipEngine* sipEngine() const { return m_sipEngine; }
    CallAlertService* callAlerts() const { return m_callAlerts; }
    VoipPushService* voipPush() const { return m_voipPush; }

    QCoro::Task<void> initialize();
    QCoro::Task<void> refreshAllData();
    Q_INVOKABLE void setSelectedTab(int index);
    Q_INVOKABLE void setThemeMode(const QString& mode);
    void setThemeMode(ThemeMode mode);
    Q_INVOKABLE void toggleThemeMode();
    Q_INVOKABLE void setAppLocale(const QString& code);
    Q_INVOKABLE QVariant takeLastActionError();

Q_SIGNALS:
    void startupChanged();

private:
    // The reads of a full refresh: started at once, then awaited together.
    using RefreshReads = std::vector<QCoro::Task<void>>;

    StartupState m_startup;
    BiometricAuthService m_biometricAuth;
    QuorvexRealtimeSocket* m_realtimeSocket = nullptr;
    SipEngine* m_sipEngine = nullptr;
    CallAlertService* m_callAlerts = nullptr;
    VoipPushService* m_voipPush = nullptr;
    std::unique_ptr<SoftphoneProfileStore> m_profileStore;
    std::function<QDateTime()> m_clock;
    DesktopAppearance* m_appearance = nullptr; // the desktop setting the drawn theme follows

    QCoro::Task<void> initializeSteps();
    void _setStage(const QString& text);
    void initVoipPush();
    QVariant startupStageValue() const;
    QVariant lastActionErrorValue() const;

    // =====================================================================================
    // session: sign-in, sign-out, company sign-up, password reset, session restore
    // =====================================================================================
    Q_PROPERTY(QVariant user READ userValue NOTIFY sessionChanged)
    Q_PROPERTY(bool isAdminUser READ isAdminUser NOTIFY sessionChanged)
    Q_PROPERTY(bool isSuperAdminUser READ isSuperAdminUser NOTIFY sessionChanged)
    Q_PROPERTY(bool keepSignedIn READ keepSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(QString rememberedEmail READ rememberedEmail NOTIFY sessionChanged)
    Q_PROPERTY(QString rememberedLogoUrl READ rememberedLogoUrl NOTIFY sessionChanged)
    Q_PROPERTY(QString rememberedCompany READ rememberedCompany NOTIFY sessionChanged)
    Q_PROPERTY(bool hasSavedBiometricLogin READ hasSavedBiometricLogin NOTIFY sessionChanged)
    Q_PROPERTY(bool canOfferBiometricSignIn READ canOfferBiometricSignIn NOTIFY sessionChanged)
    Q_PROPERTY(bool pending2fa READ pending2fa NOTIFY sessionChanged)
    Q_PROPERTY(QVariant sessionNotice READ sessionNoticeValue NOTIFY sessionChanged)
    Q_PROPERTY(QVariant pendingQr READ pendingQrValue NOTIFY sessionChanged)

public:
    const std::optional<AuthUser>& user() const override { return m_session.user; }
    bool isAdminUser() const { return ControllerContext::isAdminUser(); }
    bool isSuperAdminUser() const { return ControllerContext::isSuperAdminUser(); }
    bool keepSignedIn() const { return m_session.keepSignedIn; }
    QString rememberedEmail() const { return m_session.rememberedEmail; }
    QString rememberedLogoUrl() const { return m_session.rememberedLogoUrl; }
    QString rememberedCompany() const { return m_session.rememberedCompany; }
    bool hasSavedBiometricLogin() const { return m_session.hasSavedBiometricLogin; }
    bool canOfferBiometricSignIn() const;
    bool pending2fa() const { return m_session.pending2fa; }
    // The code round of a biometric sign-in: the saved e-mail and password wait for the code.
    bool pending2faOnSavedLogin() const { return m_session.pending2fa && m_session.pending2faCredentials.has_value(); }
    std::optional<QString> sessionNotice() const { return m_session.sessionNotice; }
    std::optional<QString> pendingQr() const { return m_session.pendingQr; }

    QCoro::Task<std::optional<QString>> login(QString email, QString password, bool keepSignedIn,
                                              std::optional<QString> totpCode = std::nullopt);
    QCoro::Task<std::optional<QString>> loginWithQr(QString text);
    Q_INVOKABLE QVariant takePendingQr();
    QCoro::Task<std::optional<QString>> loginWithBiometrics();
    QCoro::Task<SignUpResult> registerCompanyWithPlan(QString adminName, QString companyName, QString targetCountry,
                                                      QString adminEmail, int extensions, QString password,
                                                      QString planPackage);
    QCoro::Task<std::optional<QString>> requestPasswordReset(QString email);
    QCoro::Task<void> logout(std::optional<QString> reason = std::nullopt);
    Q_INVOKABLE QVariant takeSessionNotice();
    QCoro::Task<void> setKeepSignedIn(bool on);

Q_SIGNALS:
    void sessionChanged();

private:
    SessionState m_session;

    QCoro::Task<void> restoreSession();
    void establishSession(const AuthUser& user);
    // Every area's session fields back to their signed-out values, in a new session generation.
    void _clearSessionState();
    void forgetPending2faCredentials();
    // The sign-in screen's remembered e-mail, logo and company, in memory and stored.
    void remember(const QString& email, const QString& logoUrl, const QString& company);
    void forgetRemembered();
    // After a sign-in without a typed password (QR code, sign-up): the user's own texts
    // with keep-signed-in, none without.
    void rememberSignedInUser();
    QCoro::Task<std::optional<QString>> loginRequest(QString email, QString password, bool keepSignedIn,
                                                      QString totpCode);
    QVariant userValue() const;
    QVariant sessionNoticeValue() const;
    QVariant pendingQrValue() const;

    // =====================================================================================
    // security: two-step sign-in, signed-in devices, password, account deletion
    // =====================================================================================
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY securityChanged)
    Q_PROPERTY(QStringList backupCodes READ backupCodes NOTIFY securityChanged)

public:
    bool twoFactorEnabled() const { return m_security.twoFactorEnabled; }
    QStringList backupCodes() const { return m_security.backupCodes; }
    // The setup sheet takes the one-time codes over: they leave the controller.
    Q_INVOKABLE QStringList takeBackupCodes();

    QCoro::Task<bool> fetch2faStatus();
    QCoro::Task<TwoFactorSetupResult> setup2fa();
    QCoro::Task<std::optional<QString>> verify2fa(QString code);
    QCoro::Task<std::optional<QString>> disable2fa(QString code);
    Q_INVOKABLE void clearPending2fa();
    QCoro::Task<QList<ActiveDeviceSession>> fetchActiveSessions();
    QCoro::Task<ActiveSessionsRead> readActiveSessions();
    QCoro::Task<std::optional<QString>> revokeDeviceSession(QString id);
    QCoro::Task<QString> revokeOtherDeviceSessions();
    QCoro::Task<std::optional<QString>> changePassword(QString current, QString next);
    QCoro::Task<std::optional<QString>> deleteAccount(QString password);
    QCoro::Task<bool> verifySensitiveAction(QString reason);

Q_SIGNALS:
    void securityChanged();

private:
    SecurityState m_security;

    void startTwoFactorStatusRead(); // the two-step status read after a password sign-in

    // =====================================================================================
    // lock: the biometric app lock, the lifecycle, deep links, the web application
    // =====================================================================================
    Q_PROPERTY(bool appLocked READ appLocked NOTIFY lockChanged)
    Q_PROPERTY(bool biometricSensitiveActions READ biometricSensitiveActions NOTIFY lockChanged)
    Q_PROPERTY(bool biometricUnlock READ biometricUnlock NOTIFY lockChanged)
    Q_PROPERTY(int autoLockMinutes READ autoLockMinutes NOTIFY lockChanged)
    Q_PROPERTY(QVariant pendingDial READ pendingDialValue NOTIFY lockChanged)
    Q_PROPERTY(bool biometricHasFace READ biometricHasFace NOTIFY lockChanged)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY lockChanged)

public:
    bool appLocked() const { return m_lock.appLocked; }
    bool biometricSensitiveActions() const { return m_lock.biometricSensitiveActions; }
    bool biometricUnlock() const { return m_lock.biometricUnlock; }
    int autoLockMinutes() const { return m_lock.autoLockMinutes; }
    std::optional<QString> pendingDial() const { return m_lock.pendingDial; }
    std::optional<QDateTime> backgroundedAt() const { return m_lock.backgroundedAt; }
    bool biometricHasFace() const { return m_biometricAuth.hasFace(); }
    QString biometricLabel() const { return m_biometricAuth.friendlyLabel(); }

    QCoro::Task<std::optional<QString>> setBiometricUnlock(bool on);
    Q_INVOKABLE void setBiometricSensitiveActions(bool on);
    Q_INVOKABLE void setAutoLockMinutes(int minutes);
    Q_INVOKABLE void lockAppNow();
    QCoro::Task<bool> unlockWithBiometrics();
    QCoro::Task<void> handleAppLifecycleState(AppLifecycleState state);
    // The state by its name ("resumed", "inactive", "hidden", "paused" or "detached"), not
    // awaited; any other text is ignored.
    Q_INVOKABLE void handleAppLifecycleState(const QString& state);
    // Link text as delivered; parsed here, and what is not understood is ignored.
    Q_INVOKABLE void handleDeepLink(const QString& uri);
    void handleDeepLink(const DeepLinkAction& link);
    Q_INVOKABLE bool launchWebRtcPortal();
    Q_INVOKABLE QVariant takePendingDial();

Q_SIGNALS:
    void lockChanged();

private:
    LockState m_lock;

    QDateTime clockNow() const;
    QVariant pendingDialValue() const;

    // =====================================================================================
    // sip: SIP registration, accounts, softphone settings, push device
    // =====================================================================================
    Q_PROPERTY(QString sipStatus READ sipStatusName NOTIFY sipChanged)
    Q_PROPERTY(QVariant sipStatusCause READ sipStatusCauseValue NOTIFY sipChanged)
    Q_PROPERTY(QString registeredExtension READ registeredExtension NOTIFY sipChanged)
    Q_PROPERTY(QVariant activeSipProfile READ activeSipProfileValue NOTIFY sipChanged)
    Q_PROPERTY(quorvex::SoftphoneSettings softphoneSettings READ softphoneSettings NOTIFY sipChanged)
    Q_PROPERTY(QVariant turnRelayNotice READ turnRelayNoticeValue NOTIFY sipChanged)
    Q_PROPERTY(bool pushReady READ pushReady NOTIFY sipChanged)
    Q_PROPERTY(bool apnsConfigured READ apnsConfigured NOTIFY sipChanged)
    Q_PROPERTY(bool fcmConfigured READ fcmConfigured NOTIFY sipChanged)
    Q_PROPERTY(bool hasWakeableDevice READ hasWakeableDevice NOTIFY sipChanged)
    Q_PROPERTY(bool voipPushNativeAvailable READ voipPushNativeAvailable NOTIFY sipChanged)
    Q_PROPERTY(QString activeSipSecuritySummary READ activeSipSecuritySummary NOTIFY sipChanged)
    // The SIP WebSocket address in use, or before a registration the one the service's
    // address gives ("wss://<host>/sip-ws", "ws://..." for a plain http service).
    Q_PROPERTY(QString sipSignalingUrl READ sipSignalingUrl NOTIFY sipChanged)

public:
    SipRegStatus sipStatus() const { return m_sip.sipStatus; }
    QString sipStatusName() const; // "unregistered", "connecting", "registered" or "failed"
    std::optional<QString> sipStatusCause() const { return m_sip.sipStatusCause; }
    QString registeredExtension() const override { return m_sip.registeredExtension; }
    const SoftphoneSettings& softphoneSettings() const { return m_sip.softphoneSettings; }
    const QList<SipAccountProfile>& customSipProfiles() const { return m_sip.customSipProfiles; }
    std::optional<QString> activeSipProfileId() const { return m_sip.activeSipProfileId; }
    const QList<sip::SipIceServer>& iceServers() const { return m_sip.iceServers; }
    std::optional<QString> turnRelayNotice() const { return m_sip.turnRelayNotice; }
    bool pushReady() const { return m_sip.pushReady; }
    bool apnsConfigured() const { return m_sip.apnsConfigured; }
    bool fcmConfigured() const { return m_sip.fcmConfigured; }
    bool hasWakeableDevice() const { return m_sip.hasWakeableDevice; }
    bool pendingSipWake() const { return m_sip.pendingSipWake; }
    bool voipPushNativeAvailable() const;
    QString activeSipSecuritySummary() const;
    QString sipSignalingUrl() const;
    // The primary workspace account first (while signed in), then the custom accounts.
    QList<SipAccountProfile> sipProfiles() const;
    std::optional<SipAccountProfile> activeSipProfile() const;
    Q_INVOKABLE QString exportActiveSipProvisioningUri() const;

    QCoro::Task<void> addOrUpdateSipProfile(SipAccountProfile profile, bool activate);
    QCoro::Task<void> deleteSipProfile(QString id);
    QCoro::Task<void> activateSipProfile(QString id);
    QCoro::Task<std::optional<SipAccountProfile>> importSipProvisioningPayload(QString text);
    Q_INVOKABLE void setRegisteredExtension(const QString& extension);
    QCoro::Task<void> reconnectSip();
    QCoro::Task<void> updateSoftphoneSettings(SoftphoneSettings settings);
    QCoro::Task<void> enableRecommendedTurnRelay();
    Q_INVOKABLE void dismissTurnRelayNotice();
    QCoro::Task<QString> sendPushHeartbeat();

    // Used by start-up, placing calls and the PBX refresh as well.
    QCoro::Task<void> _registerActiveSipExtension() override;
    QCoro::Task<void> _registerMobilePushDevice();
    QCoro::Task<void> _wakeSip(); // a VoIP push announced a call

Q_SIGNALS:
    void sipChanged();

private:
    SipState m_sip;

    // The own SIP credentials of the signed-in user's extension.
    struct OwnSipCredentials {
        QString domain;
        QString password; // never logged
        QString wssUrl;
    };

    void bindSipCallbacks(SipEngineCallbacks& callbacks);
    QCoro::Task<void> loadSoftphoneProfiles(); // softphone settings, custom SIP profiles, active profile id
    void disconnectSip();            // hangs up the SIP call and disconnects the engine
    void startPendingSipWake();      // a SIP wake that came while signed out: clear it, register
    void clearPendingSipWake();      // sign-out drops a waiting SIP wake
    void startPushHeartbeat();       // the push heartbeat of a return to the foreground
    void _handleSipRegistrationChanged(SipRegStatus status, std::optional<QString> message);
    QCoro::Task<std::optional<OwnSipCredentials>> _fetchOwnSipCredentials();
    QCoro::Task<void> _fetchIceConfig();
    SipAccountProfile _buildPrimaryWorkspaceProfile() const;
    QCoro::Task<void> _persistSipProfiles();
    void failSipRegistration(const QString& cause);
    // The tenant extension of that number, from the administration area's extension list.
    std::optional<PbxExtension> tenantExtension(const QString& number) const;
    QString defaultSipWssUrl(const QString& scheme) const; // "<scheme>://<service host>[:port]/sip-ws"
    QVariant sipStatusCauseValue() const;
    QVariant activeSipProfileValue() const;
    QVariant turnRelayNoticeValue() const;

    // =====================================================================================
    // calls: the ringing call, the call in progress, timers, the native call screen
    // =====================================================================================
    Q_PROPERTY(quorvex::CallState* call READ call CONSTANT)

public:
    CallState* call() const override { return m_call; }
    // Nothing until its first use.
    NativeCallCoordinator* nativeCalls() const { return m_nativeCalls.get(); }
    // The call records written on this device, newest first.
    const QList<CdrRecord>& localCdrs() const override { return m_calls.localCdrs; }
    QString formattedCallTimer() const { return m_call->formattedCallTimer(); }
    bool autoAnswerPending() const { return m_calls.autoAnswerTimer && m_calls.autoAnswerTimer->isActive(); }
    bool callTickerRunning() const { return m_calls.callTicker && m_calls.callTicker->isActive(); }

    // They return at once; the engine's work goes on in the background.
    void answerIncomingCall(bool video = false);
    Q_INVOKABLE void declineIncomingCall();
    Q_INVOKABLE void hangupCall();

    void _handleSipCallEnded(const QString& callId, const QString& cause, bool failed); // also when placing fails
    bool _ownRecordingPolicyIsAlways() const;

private:
    CallState* m_call = new CallState(this);
    CallsState m_calls;
    std::unique_ptr<NativeCallCoordinator> m_nativeCalls;
    std::shared_ptr<DisplayWakeLock> m_wakeLock; // the platform's unless one was given
    std::shared_ptr<HapticFeedback> m_haptics;   // the platform's unless one was given

    void bindCallCallbacks(SipEngineCallbacks& callbacks);
    NativeCallCoordinator* nativeCallsCoordinator(); // created at its first use
    bool callInProgress() const;     // an active call or a ringing incoming call
    void cancelCallTimers();         // stops the call ticker and the auto-answer timer
    void stopRinging();              // stops ringing and withdraws the incoming-call notification
    void resetNativeCalls();         // the call-screen coordinator forgets its calls
    void answerFromNativeScreen();   // the native call screen answered
    void _endCallFromPhoneScreen(const QString& sipCallId); // the native call screen ended the call
    void _handleSipIncomingCall(const QString& callId, const QString& displayName, const QString& number);
    void _handleSipCallConnecting(const QString& callId);
    void _handleSipCallRinging(const QString& callId);
    void _handleSipCallConnected(const QString& callId);
    void _handleSipSecondaryCallEnded(const QString& callId, const QString& role, const QString& cause);
    void _resumeHeldCall();
    void _startCallTicker();
    void startAutoAnswer(const QString& callId);
    QCoro::Task<void> _answerLive(bool video, bool isWaiting);
    void _recordLocalCdr(const ActiveSoftphoneCall& call, const QString& disposition, const QString& hangupCause);
    void recordUnansweredCall(const IncomingCallAlert& alert, const QString& disposition, const QString& hangupCause,
                               const QString& companyFallback);
    DisplayWakeLock& displayWakeLock();
    HapticFeedback& haptics(); // made at its first use
    // What the calls area reads or starts in the areas beside it.
    void clearCrmCallerProfile();                      // dialling: `crmCallerProfile` = none
    void startCrmCallerLookup(const QString& number); // dialling: `lookupCrmCaller`, not awaited
    void clearAgoraSession() override;                 // realtime: `agoraSession` = none
    void startCallListsRefresh();                      // liveops: `fetchReportsData` and `fetchLiveOps`, not awaited
    void checkCallQualityTelemetry(const CallQualitySample& sample); // network: the telemetry check

    // =====================================================================================
    // callops: hold, mute, transfer, consult, recording and the other in-call operations
    // =====================================================================================
    Q_PROPERTY(QString audioOutputLabel READ audioOutputLabel NOTIFY callOpsChanged)

public:
    QString audioOutputLabel() const { return m_callOps.audioOutputLabel; }
    // `consultTarget` is set and not empty.
    bool hasConsultCall() const;
    // The engine's renderers: none before the first video call.
    media::VideoRenderer* localVideoRenderer() const;
    media::VideoRenderer* remoteVideoRenderer() const;

    // Device-side: they act on the engine without waiting and change the call at once;
    // the engine's reports then overwrite the copy.
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleHold();
    Q_INVOKABLE void sendDtmf(const QString& tones);
    Q_INVOKABLE void transferActiveCall(const QString& target);
    QCoro::Task<bool> startConsultCall(QString target);
    Q_INVOKABLE void cancelConsultCall();
    QCoro::Task<QList<AudioOutputDevice>> listAudioOutputs();
    QCoro::Task<void> selectAudioOutput(QString id, QString label);
    QCoro::Task<void> switchCallCamera();
    Q_INVOKABLE void toggleCallCamera();
    Q_INVOKABLE void setCallOverlayExpanded(bool expanded);
    // Switch-side: the service's switch acts on the call of our extension.
    QCoro::Task<CallControlResult> completeWarmTransfer();
    QCoro::Task<CallControlResult> mergeThreeWayConference();
    QCoro::Task<CallControlResult> toggleCallRecording();
    QCoro::Task<CallControlResult> parkActiveCall();
    QCoro::Task<CallControlResult> flipActiveCall();

Q_SIGNALS:
    void callOpsChanged();

private:
    CallOpsState m_callOps;

    void syncNativeMute(const QString& uuid, bool muted); // the native call screen's mute
    void changeActiveCall(const ActiveSoftphoneCall::Changes& changes);
    // The engine's report that our blind transfer of `callId` did not happen: the call
    // shows no transfer any more, and the transfer panel says why.
    void onTransferFailed(const QString& callId, const QString& reason);
    // `_postCallControl` for the active call; `applied` runs when the switch did it and the
    // call it was asked for is still the active one.
    QCoro::Task<CallControlResult> callControl(QString action, std::optional<Json> extra,
                                                std::function<void()> applied);

    // =====================================================================================
    // network: network monitor, call-quality telemetry, network warning
    // =====================================================================================
    Q_PROPERTY(QString connectivityLabel READ connectivityLabel NOTIFY networkChanged)
    // Its inputs belong to other areas too: it notifies whenever the computed value changes.
    Q_PROPERTY(quorvex::NetworkWarningState networkWarning READ networkWarning NOTIFY networkChanged)

public:
    QString connectivityLabel() const { return m_network.connectivityLabel; }
    bool connectivityKnown() const { return m_network.connectivityKnown; }
    bool handoffPending() const { return m_network.handoffDebounce && m_network.handoffDebounce->isActive(); }
    std::optional<QDateTime> lastTelemetryAt() const { return m_network.lastTelemetryAt; }
    // Computed at each read from the connectivity, the registration, the call's quality
    // and the service's health.
    NetworkWarningState networkWarning() const;

    void _startNetworkSwitchMonitor(); // at start-up
    static QString _describeConnectivity(const QList<ConnectivityKind>& kinds);
    QCoro::Task<void> _handleNetworkHandoff(bool force);
    QCoro::Task<void> _maybeReportCallQualityTelemetry(CallQualitySample sample);

Q_SIGNALS:
    void networkChanged();

private:
    NetworkState m_network;
    std::shared_ptr<ConnectivityMonitor> m_connectivity; // the platform's unless one was given

    QCoro::Task<void> readConnectivity(); // the monitor's first question
    void handleConnectivityChange(const QList<ConnectivityKind>& kinds);
    void bindNetworkWarning();         // at construction: follow the warning's inputs
    void announceNetworkWarning();     // `networkChanged` when the computed warning changed

    // =====================================================================================
    // dialling: placing calls, CRM caller lookup, power dialer
    // =====================================================================================
    Q_PROPERTY(QVariant crmCallerProfile READ crmCallerProfileValue NOTIFY diallingChanged)
    Q_PROPERTY(QList<quorvex::PowerDialEntry> powerDialTargets READ powerDialTargets NOTIFY diallingChanged)
    Q_PROPERTY(int powerDialIndex READ powerDialIndex NOTIFY diallingChanged)
    Q_PROPERTY(QVariant currentPowerDialTarget READ currentPowerDialTargetValue NOTIFY diallingChanged)

public:
    const std::optional<CrmCallerProfile>& crmCallerProfile() const { return m_dialling.crmCallerProfile; }
    const QList<PowerDialEntry>& powerDialTargets() const { return m_dialling.powerDialTargets; }
    int powerDialIndex() const { return m_dialling.powerDialIndex; }
    std::optional<PowerDialEntry> currentPowerDialTarget() const;

    // Shows the call at once and places it in the background.
    void startOutboundCall(const QString& number, const std::optional<QString>& label = std::nullopt, bool video = false);
    QCoro::Task<std::optional<CrmCallerProfile>> lookupCrmCaller(QString number) override;
    void startPowerDialer(const QList<PowerDialEntry>& entries);
    Q_INVOKABLE void stopPowerDialer();
    Q_INVOKABLE void advancePowerDialer();
    Q_INVOKABLE void dialCurrentPowerTarget();
    // The click of a key of the dial pad.
    void playKeyClick();

Q_SIGNALS:
    void diallingChanged();

private:
    DiallingState m_dialling;
    std::function<std::unique_ptr<KeyClickSound>()> m_keyClickFactory;
    std::unique_ptr<KeyClickSound> m_keyClick;

    QCoro::Task<void> _startLiveOutboundSipCall(QString number, bool video);
    QString _resolveDestinationLabel(const QString& number) const;
    void _syncCrmIdentityIntoActiveCall(const CrmCallerProfile& profile);
    QVariant crmCallerProfileValue() const;
    QVariant currentPowerDialTargetValue() const;

    // =====================================================================================
    // realtime: the realtime socket, event routing, staff-chat feed, message threads
    // =====================================================================================
    Q_PROPERTY(bool realtimeConnected READ realtimeConnected NOTIFY realtimeChanged)
    Q_PROPERTY(int teamUnreadTotal READ teamUnreadTotal NOTIFY realtimeChanged)
    Q_PROPERTY(QVariant openTeamRoomId READ openTeamRoomIdValue NOTIFY realtimeChanged)
    Q_PROPERTY(QVariant agoraSession READ agoraSessionValue NOTIFY realtimeChanged)
    Q_PROPERTY(int unreadMessagesCount READ unreadMessagesCount NOTIFY realtimeChanged)

public:
    bool realtimeConnected() const { return m_realtime.realtimeConnected; }
    int teamUnreadTotal() const { return m_realtime.teamUnreadTotal; }
    std::optional<QString> openTeamRoomId() const { return m_realtime.openTeamRoomId; }
    const std::optional<AgoraEscalationSession>& agoraSession() const { return m_realtime.agoraSession; }
    // The messages inbox's threads, for its list model; they notify through `realtimeChanged`.
    const QList<MessageThreadItem>& messageThreads() const { return m_realtime.messageThreads; }
    // Their last answer was too large to read: they hold what an earlier read gave.
    bool messageThreadsTooLarge() const { return m_realtime.threadsTooLarge; }
    int unreadMessagesCount() const;
    // The staff-chat events {"event": name, "data": object}, for the staff chat sheet.
    TeamEventFeed& teamEvents() { return m_realtime.teamEvents; }

    // The staff chat sheet names the room on screen (none when it shows no room); no
    // notification is raised for that room.
    void setOpenTeamRoomId(std::optional<QString> roomId);

    QCoro::Task<void> fetchTeamUnread();
    QCoro::Task<void> fetchMessageThreads();
    // Empty on any failure.
    QCoro::Task<QList<MessageBubbleItem>> fetchThreadMessages(QString threadId);
    // Sent, or not with why. A blank text or no thread sends nothing and says nothing.
    QCoro::Task<MessageSendOutcome> sendMessageToThread(QString threadId, QString text);
    // Sent (into the new thread, when the answer names it), or not with why. A blank number
    // or text sends nothing and says nothing.
    QCoro::Task<MessageSendOutcome> startNewMessageThread(QString body, QString channel,
                                                          std::optional<QString> contactName, QString contactNumber);
    QCoro::Task<std::optional<QString>> generateAiMessageReply(QString threadId);
    void _connectRealtimeSocket();

Q_SIGNALS:
    void realtimeChanged();

private:
    RealtimeState m_realtime;

    void handleRealtimeConnectionChanged(bool connected);
    void _handleRealtimeWsEvent(const QString& event, const Json& data);
    void _handleTeamRealtime(const QString& event, const Json& data);
    void ringForAnnouncedCall(const Json& data);
    void showChatNotice(const QString& roomId, const QString& sender, const QString& text);
    void storeMeetingInvite(const Json& data);
    void startRealtimeRefreshReads(RefreshReads& reads);
    QCoro::Task<void> readTeamUnread(); // one read; `fetchTeamUnread` coalesces them
    // What the routing reads of the AI area.
    bool hasAgoraAppId() const;        // ai: `agoraAppId` is not empty
    QVariant openTeamRoomIdValue() const;
    QVariant agoraSessionValue() const;

    // =====================================================================================
    // directory: directory, favourites, busy-lamp status, own call features
    // =====================================================================================
    Q_PROPERTY(bool dndEnabled READ dndEnabled NOTIFY directoryChanged)
    Q_PROPERTY(bool callWaiting READ callWaiting NOTIFY directoryChanged)
    Q_PROPERTY(QString forwardTo READ forwardTo NOTIFY directoryChanged)
    Q_PROPERTY(QString forwardBusy READ forwardBusy NOTIFY directoryChanged)
    Q_PROPERTY(QString forwardNoAnswer READ forwardNoAnswer NOTIFY directoryChanged)

public:
    // Built on each call from the extensions, the CRM contacts and the favourites: a view
    // that shows it reads it again when the admin, billing or directory area notifies.
    QList<DirectoryEntry> directory() const;
    QSet<QString> favouriteKeys() const;
    // In the order they were added; notified through `directoryChanged`.
    QList<DirectoryEntry> favourites() const { return m_directory.favourites; }
    bool dndEnabled() const { return m_directory.features.dndEnabled; }
    bool callWaiting() const { return m_directory.features.callWaiting; }
    QString forwardTo() const { return m_directory.features.forwardTo; }
    QString forwardBusy() const { return m_directory.features.forwardBusy; }
    QString forwardNoAnswer() const { return m_directory.features.forwardNoAnswer; }

    // The preferences store is read and written at once: both are done when they return.
    void loadFavourites();
    Q_INVOKABLE void toggleFavourite(const quorvex::DirectoryEntry& entry);
    Q_INVOKABLE QString blfStatusForExtension(const QString& extension) const;
    // The name the company's directory gives the extension `number` now (its caller ID
    // name), or empty when it knows none: a name shown beside an extension follows a rename
    // as soon as the extension list is read again. Read again when the admin area notifies.
    Q_INVOKABLE QString extensionName(const QString& number) const;

    // The features a change names besides do not disturb; the others stay as they are.
    struct OwnFeatureChange {
        std::optional<bool> callWaiting;
        std::optional<QString> forwardTo;
        std::optional<QString> forwardBusy;
        std::optional<QString> forwardNoAnswer;
    };
    // Shown at once, taken back when the service does not accept it.
    QCoro::Task<bool> updateMyExtensionFeatures(bool dnd, OwnFeatureChange change = {});
    QCoro::Task<void> toggleDnd();

Q_SIGNALS:
    void directoryChanged();

private:
    DirectoryState m_directory;

    void _syncOwnExtensionFeatures() override; // the own extension's call features from the extension list
    void setOwnFeatures(const OwnCallFeatures& features); // also the engine's call waiting
    void storeFavourites() const;
    QString favouritesKey() const;
    QList<DirectoryContact> crmDirectoryContacts() const; // billing: `crmContacts`
};

} // namespace quorvex
