#pragma once

#include "models/auth_models.h"
#include "models/json.h"
#include "models/softphone_models.h"
#include "platform/alert_tone_player.h"
#include "platform/app_lifecycle.h"
#include "platform/local_notifications.h"
#include "services/biometric_auth_service.h"
#include "services/deep_links.h"
#include "services/http_types.h"
#include "services/sip_engine.h"

#include <QCoroQmlTask>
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
#include <memory>
#include <optional>
#include <vector>

namespace quorvex {

class AdvancedOpsService;
class AiControlService;
class BinaryMessenger;
class CallAlertService;
class LocalAuthentication;
class NativeCallCoordinator;
class QuorvexRealtimeSocket;
class SessionClient;
class SipEngine;
enum class SipRegStatus;
class SoftphoneProfileStore;
class VoipPushService;

// What the controller's services stand on. Anything left empty is the platform's own;
// tests hand in fakes.
struct ControllerPlatform {
    std::shared_ptr<LocalAuthentication> localAuthentication;
    std::shared_ptr<LocalNotifications> notifications;
    std::function<std::unique_ptr<AlertTonePlayer>()> alertTonePlayer;
    SipEngineFactory sipEngine;                 // the softphone engine
    BinaryMessenger* messenger = nullptr; // the platform channels' end of the process link
    std::function<QDateTime()> clock;     // wall-clock time, for the auto-lock
};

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

// The whole workspace state and nearly every REST call (UI thread). One change signal;
// QML reads the state through properties and calls the operations, the asynchronous ones
// returning a QmlTask that resolves with the operation's result and never fails.
// C++ callers use the `...Async` coroutine forms of the same operations.
class QuorvexController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application entry creates the one controller.")

    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(bool gatewayHealthy READ gatewayHealthy NOTIFY changed)
    Q_PROPERTY(bool booting READ booting NOTIFY changed)
    Q_PROPERTY(QVariant startupStage READ startupStageValue NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeModeName NOTIFY changed)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY changed)
    Q_PROPERTY(QString appLocale READ appLocale NOTIFY changed)
    Q_PROPERTY(QVariant lastActionError READ lastActionErrorValue NOTIFY changed)
    Q_PROPERTY(QVariant user READ userValue NOTIFY changed)
    Q_PROPERTY(bool isAdminUser READ isAdminUser NOTIFY changed)
    Q_PROPERTY(bool keepSignedIn READ keepSignedIn NOTIFY changed)
    Q_PROPERTY(QString rememberedEmail READ rememberedEmail NOTIFY changed)
    Q_PROPERTY(QString rememberedLogoUrl READ rememberedLogoUrl NOTIFY changed)
    Q_PROPERTY(QString rememberedCompany READ rememberedCompany NOTIFY changed)
    Q_PROPERTY(bool hasSavedBiometricLogin READ hasSavedBiometricLogin NOTIFY changed)
    Q_PROPERTY(bool canOfferBiometricSignIn READ canOfferBiometricSignIn NOTIFY changed)
    Q_PROPERTY(bool pending2fa READ pending2fa NOTIFY changed)
    Q_PROPERTY(QVariant sessionNotice READ sessionNoticeValue NOTIFY changed)
    Q_PROPERTY(QVariant pendingQr READ pendingQrValue NOTIFY changed)
    Q_PROPERTY(bool appLocked READ appLocked NOTIFY changed)
    Q_PROPERTY(QString registeredExtension READ registeredExtension NOTIFY changed)
    Q_PROPERTY(bool realtimeConnected READ realtimeConnected NOTIFY changed)
    Q_PROPERTY(int teamUnreadTotal READ teamUnreadTotal NOTIFY changed)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY changed)
    Q_PROPERTY(QStringList backupCodes READ backupCodes NOTIFY changed)
    Q_PROPERTY(bool biometricSensitiveActions READ biometricSensitiveActions NOTIFY changed)
    Q_PROPERTY(bool biometricUnlock READ biometricUnlock NOTIFY changed)
    Q_PROPERTY(int autoLockMinutes READ autoLockMinutes NOTIFY changed)
    Q_PROPERTY(QVariant pendingDial READ pendingDialValue NOTIFY changed)
    Q_PROPERTY(bool biometricHasFace READ biometricHasFace NOTIFY changed)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY changed)

public:
    enum class ThemeMode { System, Light, Dark };

    explicit QuorvexController(QObject* parent = nullptr,
                               std::shared_ptr<LocalAuthentication> localAuthentication = nullptr);
    explicit QuorvexController(ControllerPlatform platform, QObject* parent = nullptr);
    ~QuorvexController() override;

    // ---- state ----
    QString baseUrl() const { return m_baseUrl; }
    bool gatewayHealthy() const { return m_gatewayHealthy; }
    bool booting() const { return m_booting; }
    std::optional<QString> startupStage() const { return m_startupStage; }
    int selectedTab() const { return m_selectedTab; }
    ThemeMode themeMode() const { return m_themeMode; }
    QString themeModeName() const;
    bool isDarkMode() const;
    QString appLocale() const { return m_appLocale; }
    std::optional<QString> lastActionError() const { return m_lastActionError; }
    const std::optional<AuthUser>& user() const { return m_user; }
    bool isAdminUser() const { return m_user && m_user->isAdmin(); }
    bool keepSignedIn() const { return m_keepSignedIn; }
    QString rememberedEmail() const { return m_rememberedEmail; }
    QString rememberedLogoUrl() const { return m_rememberedLogoUrl; }
    QString rememberedCompany() const { return m_rememberedCompany; }
    bool hasSavedBiometricLogin() const { return m_hasSavedBiometricLogin; }
    bool canOfferBiometricSignIn() const;
    bool pending2fa() const { return m_pending2fa; }
    std::optional<QString> sessionNotice() const { return m_sessionNotice; }
    std::optional<QString> pendingQr() const { return m_pendingQr; }
    bool appLocked() const { return m_appLocked; }
    QString registeredExtension() const { return m_registeredExtension; }
    bool realtimeConnected() const { return m_realtimeConnected; }
    int teamUnreadTotal() const { return m_teamUnreadTotal; }
    bool twoFactorEnabled() const { return m_twoFactorEnabled; }
    QStringList backupCodes() const { return m_backupCodes; }
    bool biometricSensitiveActions() const { return m_biometricSensitiveActions; }
    bool biometricUnlock() const { return m_biometricUnlock; }
    int autoLockMinutes() const { return m_autoLockMinutes; }
    std::optional<QString> pendingDial() const { return m_pendingDial; }
    std::optional<QDateTime> backgroundedAt() const { return m_backgroundedAt; }
    bool biometricHasFace() const { return m_biometricAuth.hasFace(); }
    QString biometricLabel() const { return m_biometricAuth.friendlyLabel(); }
    const SoftphoneSettings& softphoneSettings() const { return m_softphoneSettings; }
    const QList<SipAccountProfile>& customSipProfiles() const { return m_customSipProfiles; }
    std::optional<QString> activeSipProfileId() const { return m_activeSipProfileId; }

    BiometricAuthService& biometricAuth() { return m_biometricAuth; }
    QuorvexRealtimeSocket* realtimeSocket() const { return m_realtime; }
    SipEngine* sipEngine() const { return m_sipEngine; }
    CallAlertService* callAlerts() const { return m_callAlerts; }
    VoipPushService* voipPush() const { return m_voipPush; }
    // Nothing until its first use.
    NativeCallCoordinator* nativeCalls() const { return m_nativeCalls.get(); }
    AiControlService& aiControl() const { return *m_aiControl; }
    AdvancedOpsService& advancedOps() const { return *m_advancedOps; }

    // ---- start-up, navigation, look, notices ----
    Q_INVOKABLE QCoro::QmlTask initialize();
    QCoro::Task<void> initializeAsync();
    Q_INVOKABLE QCoro::QmlTask refreshAllData();
    QCoro::Task<void> refreshAllDataAsync();
    Q_INVOKABLE void setSelectedTab(int index);
    Q_INVOKABLE void setThemeMode(const QString& mode);
    void setThemeMode(ThemeMode mode);
    Q_INVOKABLE void toggleThemeMode();
    Q_INVOKABLE void setAppLocale(const QString& code);
    Q_INVOKABLE QVariant takeLastActionError();

    // ---- REST core ----
    Q_INVOKABLE QCoro::QmlTask checkGatewayHealth();
    QCoro::Task<bool> checkGatewayHealthAsync();
    // Resolves with {"body": object, "status": integer}.
    Q_INVOKABLE QCoro::QmlTask teamRequest(const QString& method, const QString& path, const QVariant& body = QVariant());
    QCoro::Task<TeamResponse> teamRequestAsync(QString method, QString path, std::optional<Json> body = std::nullopt);

    // ---- sign-in, sign-out ----
    Q_INVOKABLE QCoro::QmlTask login(const QString& email, const QString& password, bool keepSignedIn,
                                     const QVariant& totpCode = QVariant());
    QCoro::Task<std::optional<QString>> loginAsync(QString email, QString password, bool keepSignedIn,
                                                   std::optional<QString> totpCode = std::nullopt);
    Q_INVOKABLE QCoro::QmlTask loginWithQr(const QString& text);
    QCoro::Task<std::optional<QString>> loginWithQrAsync(QString text);
    Q_INVOKABLE QVariant takePendingQr();
    Q_INVOKABLE QCoro::QmlTask loginWithBiometrics();
    QCoro::Task<std::optional<QString>> loginWithBiometricsAsync();
    // Resolves with {"error": text or undefined, "message": text or undefined, "signedIn": flag}.
    Q_INVOKABLE QCoro::QmlTask registerCompanyWithPlan(const QString& adminName, const QString& companyName,
                                                       const QString& targetCountry, const QString& adminEmail,
                                                       int extensions, const QString& password,
                                                       const QString& planPackage);
    QCoro::Task<SignUpResult> registerCompanyWithPlanAsync(QString adminName, QString companyName,
                                                           QString targetCountry, QString adminEmail, int extensions,
                                                           QString password, QString planPackage);
    Q_INVOKABLE QCoro::QmlTask requestPasswordReset(const QString& email);
    QCoro::Task<std::optional<QString>> requestPasswordResetAsync(QString email);
    Q_INVOKABLE QCoro::QmlTask logout(const QVariant& reason = QVariant());
    QCoro::Task<void> logoutAsync(std::optional<QString> reason = std::nullopt);
    Q_INVOKABLE QVariant takeSessionNotice();
    Q_INVOKABLE QCoro::QmlTask setKeepSignedIn(bool on);
    QCoro::Task<void> setKeepSignedInAsync(bool on);

    // ---- account security ----
    Q_INVOKABLE QCoro::QmlTask fetch2faStatus();
    QCoro::Task<bool> fetch2faStatusAsync();
    // Resolves with {"data": TotpSetupData or undefined, "error": text or undefined}.
    Q_INVOKABLE QCoro::QmlTask setup2fa();
    QCoro::Task<TwoFactorSetupResult> setup2faAsync();
    Q_INVOKABLE QCoro::QmlTask verify2fa(const QString& code);
    QCoro::Task<std::optional<QString>> verify2faAsync(QString code);
    Q_INVOKABLE QCoro::QmlTask disable2fa(const QString& code);
    QCoro::Task<std::optional<QString>> disable2faAsync(QString code);
    Q_INVOKABLE void clearPending2fa();
    // Resolves with a list of ActiveDeviceSession.
    Q_INVOKABLE QCoro::QmlTask fetchActiveSessions();
    QCoro::Task<QList<ActiveDeviceSession>> fetchActiveSessionsAsync();
    Q_INVOKABLE QCoro::QmlTask revokeDeviceSession(const QString& id);
    QCoro::Task<std::optional<QString>> revokeDeviceSessionAsync(QString id);
    Q_INVOKABLE QCoro::QmlTask revokeOtherDeviceSessions();
    QCoro::Task<QString> revokeOtherDeviceSessionsAsync();
    Q_INVOKABLE QCoro::QmlTask changePassword(const QString& current, const QString& next);
    QCoro::Task<std::optional<QString>> changePasswordAsync(QString current, QString next);
    Q_INVOKABLE QCoro::QmlTask deleteAccount(const QString& password);
    QCoro::Task<std::optional<QString>> deleteAccountAsync(QString password);
    Q_INVOKABLE QCoro::QmlTask verifySensitiveAction(const QString& reason);
    QCoro::Task<bool> verifySensitiveActionAsync(QString reason);

    // ---- app lock, lifecycle, deep links ----
    Q_INVOKABLE QCoro::QmlTask setBiometricUnlock(bool on);
    QCoro::Task<std::optional<QString>> setBiometricUnlockAsync(bool on);
    Q_INVOKABLE void setBiometricSensitiveActions(bool on);
    Q_INVOKABLE void setAutoLockMinutes(int minutes);
    Q_INVOKABLE void lockAppNow();
    Q_INVOKABLE QCoro::QmlTask unlockWithBiometrics();
    QCoro::Task<bool> unlockWithBiometricsAsync();
    // "resumed", "inactive", "hidden", "paused" or "detached"; any other text is ignored.
    Q_INVOKABLE QCoro::QmlTask handleLifecycle(const QString& state);
    QCoro::Task<void> handleAppLifecycleStateAsync(AppLifecycleState state);
    // Link text as delivered; parsed here, and what is not understood is ignored.
    Q_INVOKABLE void handleDeepLink(const QString& uri);
    void handleDeepLink(const DeepLinkAction& link);
    Q_INVOKABLE bool launchWebRtcPortal();
    Q_INVOKABLE QVariant takePendingDial();

    // ---- realtime ----
    Q_INVOKABLE QCoro::QmlTask fetchTeamUnread();
    QCoro::Task<void> fetchTeamUnreadAsync();

    // ---- shared helpers (public for the other areas of the controller and their tests) ----
    HttpHeaders _headers() const;
    static QString _extractErrorMessage(const HttpResponse& response, const QString& fallback);
    QCoro::Task<void> _fetchListEndpoint(QString path, std::function<void(const std::vector<Json>&)> callback,
                                         bool allowEmpty = false);
    static qint64 _parseInt(const Json& value, qint64 fallback);
    static double _parseDouble(const Json& value, double fallback);
    QCoro::Task<void> _persistUser(AuthUser user);
    static bool _isJwtExpired(const QString& token);
    QCoro::Task<bool> _refreshSession();
    QCoro::Task<void> _handleUnauthorized();
    QCoro::Task<CallControlResult> _postCallControl(QString action, std::optional<Json> extra = std::nullopt);
    void _connectRealtimeSocket();

    // The session generation: every sign-in, restore and sign-out starts a new one, and an
    // answer that arrives for an older one changes nothing.
    quint64 sessionGeneration() const { return m_sessionGeneration; }
    bool healthRetryActive() const { return m_healthRetryTimer != nullptr; }

Q_SIGNALS:
    void changed();
    // The staff-chat event feed: {"event": name, "data": map}, delivered after the publishing call returns.
    void teamEvent(const QVariantMap& event);

private:
    struct RefreshFlight;

    SessionClient* _api();
    QUrl _url(const QString& path) const;
    QString _serviceHost() const;
    void _notify() { Q_EMIT changed(); }
    void _setStage(const QString& text);
    quint64 _startSessionGeneration();
    QCoro::Task<bool> _doRefreshSession(quint64 generation);
    QCoro::Task<void> _runRefreshFlight(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<void> _initializeSteps();
    QCoro::Task<void> _restoreSession();
    void _establishSession(const AuthUser& user);
    void _clearSessionState();
    void _forgetPending2faCredentials();
    QCoro::Task<std::optional<QString>> _loginRequest(QString email, QString password, bool keepSignedIn,
                                                      QString totpCode);
    void _handleRealtimeConnectionChanged(bool connected);
    void _handleRealtimeWsEvent(const QString& event, const Json& data);
    void _publishTeamEvent(const Json& event);
    void _startHealthRetry();
    void _stopHealthRetry();

    // Hook points of services that join the controller later. Each is a no-op until then.
    void _cancelCallTimers();        // stops the call ticker and the auto-answer timer
    void _stopRinging();             // call alerts: stop ringing and withdraw the incoming-call notification
    void _resetNativeCalls();        // call-screen coordinator reset; drops the pending SIP wake
    void _disconnectSip();           // hangs up the SIP call and disconnects the engine
    void _prepareCallAlerts();       // call alerts: prepare notifications (start-up)
    void _initVoipPush();            // VoIP-push bridge with the coordinator's callbacks (start-up)
    void _startNetworkSwitchMonitor(); // network change monitor (start-up)
    QCoro::Task<void> _loadSoftphoneProfiles(); // softphone settings, custom SIP profiles, active profile id
    void _startPendingSipWake();     // a SIP wake that came while signed out: clear it, register
    void _startRefreshSideTasks();   // favourites and notification permission of a full refresh
    void _startTwoFactorStatusRead(); // the two-step status read after a password sign-in
    std::vector<QCoro::Task<void>> _startRefreshReads(bool isAdmin); // the reads of a full refresh
    bool _callInProgress() const;    // an active call or a ringing incoming call
    void _sendPushHeartbeat();       // the push heartbeat of a return to the foreground
    void _startLiveOpsRead();        // the live-operations read of a return to the foreground
    void _syncNativeMute(const QString& uuid, bool muted); // the native call screen's mute
    void _wakeSip();                 // a VoIP push announced a call
    void _handleSipRegistrationChanged(SipRegStatus status, std::optional<QString> message);
    void _registerMobilePushDevice(); // new push tokens
    void _answerFromNativeScreen();  // the native call screen answered
    void _endCallFromPhoneScreen(const QString& sipCallId); // the native call screen ended the call
    NativeCallCoordinator* _nativeCallsCoordinator(); // created at its first use
    QDateTime _now() const;

    // REST core
    QString m_baseUrl;
    SessionClient* m_api = nullptr;
    std::shared_ptr<RefreshFlight> m_refreshFlight;
    bool m_gatewayHealthy = true;
    QTimer* m_healthRetryTimer = nullptr;
    quint64 m_sessionGeneration = 0;

    // start-up, navigation, look, notices, services
    bool m_booting = true;
    std::optional<QString> m_startupStage;
    int m_selectedTab = 0;
    ThemeMode m_themeMode = ThemeMode::System;
    QString m_appLocale = QStringLiteral("en");
    std::optional<QString> m_lastActionError;
    BiometricAuthService m_biometricAuth;
    QuorvexRealtimeSocket* m_realtime = nullptr;
    SipEngine* m_sipEngine = nullptr;
    CallAlertService* m_callAlerts = nullptr;
    VoipPushService* m_voipPush = nullptr;
    std::unique_ptr<NativeCallCoordinator> m_nativeCalls;
    std::unique_ptr<SoftphoneProfileStore> m_profileStore;
    std::unique_ptr<AdvancedOpsService> m_advancedOps;
    std::unique_ptr<AiControlService> m_aiControl;
    std::function<QDateTime()> m_clock;

    // session and sign-in
    std::optional<AuthUser> m_user;
    bool m_keepSignedIn = true;
    QString m_rememberedEmail;
    QString m_rememberedLogoUrl;
    QString m_rememberedCompany;
    bool m_hasSavedBiometricLogin = false;
    bool m_pending2fa = false;
    std::optional<QString> m_sessionNotice;
    std::optional<QString> m_pendingQr;
    // The saved credentials of a biometric sign-in that the service answered with a code
    // request; held in memory only, for the code round.
    std::optional<std::pair<QString, QString>> m_pending2faCredentials;

    // two-step sign-in
    bool m_twoFactorEnabled = false;
    QStringList m_backupCodes;

    // app lock
    bool m_biometricUnlock = false;
    bool m_biometricSensitiveActions = false;
    int m_autoLockMinutes = 5;
    std::optional<QString> m_pendingDial;
    bool m_appLocked = false;
    std::optional<QDateTime> m_backgroundedAt;

    // SIP registration, accounts, softphone settings
    QString m_registeredExtension;
    QList<SipAccountProfile> m_customSipProfiles;
    std::optional<QString> m_activeSipProfileId;
    SoftphoneSettings m_softphoneSettings;

    // realtime
    bool m_realtimeConnected = false;
    int m_teamUnreadTotal = 0;

    // QML views of the optional values
    QVariant startupStageValue() const;
    QVariant lastActionErrorValue() const;
    QVariant userValue() const;
    QVariant sessionNoticeValue() const;
    QVariant pendingQrValue() const;
    QVariant pendingDialValue() const;
};

} // namespace quorvex
