// Construction, start-up, the full data refresh, navigation, look and the one-shot notices.

#include "controller/api_service.h"

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/billing_area.h"
#include "controller/controller_platform.h"
#include "controller/liveops_area.h"

#include "config/app_config.h"
#include "config/timing.h"
#include "platform/desktop_appearance.h"
#include "services/call_alert_service.h"
#include "services/call_permissions.h"
#include "services/media_module.h"
#include "services/native_call_coordinator.h"
#include "services/preferences.h"
#include "services/realtime_socket_io.h"
#include "services/secure_store.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "services/voip_push_service.h"

#include <QCoroTimer>

namespace quorvex {

namespace {

// Lets a read that returns a bool join a list of tasks without a result. The task is taken by
// value, so it lives as long as the wait for it.
QCoro::Task<void> discard(QCoro::Task<bool> task)
{
    co_await task;
}

// A coarse timer may fire a little early; the minimum is a promise to the user.
QCoro::Task<void> preciseDelay(std::chrono::milliseconds delay)
{
    // The timer is a local of the coroutine and so survives until the wait ends.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace

namespace {

// Sets only the authentication. The other members stay empty, and the main constructor fills in
// its defaults for them.
ControllerPlatform platformWith(std::shared_ptr<LocalAuthentication> localAuthentication)
{
    ControllerPlatform platform;
    platform.localAuthentication = std::move(localAuthentication);
    return platform;
}

} // namespace

QuorvexController::QuorvexController(QObject* parent, std::shared_ptr<LocalAuthentication> localAuthentication)
    : QuorvexController(platformWith(std::move(localAuthentication)), parent)
{
}

// Builds the area objects, then the services, then the SIP engine and the realtime socket. What
// the caller leaves empty in `platform` gets the real implementation, here or at first use.
QuorvexController::QuorvexController(ControllerPlatform platform, QObject* parent)
    : QObject(parent)
    , m_biometricAuth(platform.localAuthentication ? std::move(platform.localAuthentication)
                                                   : LocalAuthentication::platformDefault())
    , m_clock(std::move(platform.clock))
    , m_appearance(platform.appearance ? platform.appearance : DesktopAppearance::create())
{
    m_wakeLock = std::move(platform.wakeLock); // the platform's is made at the first call
    m_keyClickFactory = platform.keyClickSound ? std::move(platform.keyClickSound) : &MediaModule::keyClickSound;
    m_audioPlayerFactory = platform.audioBytesPlayer ? std::move(platform.audioBytesPlayer) : &MediaModule::audioBytesPlayer;
    m_haptics = std::move(platform.haptics);   // likewise
    m_connectivity = std::move(platform.connectivity); // the platform's is made when the monitor starts
    m_core.baseUrl = AppConfig::serviceUrl().toString();
    // The area objects first: everything after may notify them.
    m_admin = new AdminArea(*this, this);
    m_liveOps = new LiveOpsArea(*this, this);
    m_billing = new BillingArea(*this, this);
    m_ai = new AiArea(*this, this);
    // Makes the controller the owner, also of an appearance object that was passed in.
    m_appearance->setParent(this);
    // In the system mode the dark flag is the desktop's: a change of it is a change here.
    connect(m_appearance, &DesktopAppearance::colorSchemeChanged, this, [this] {
        // With a fixed light or dark mode `isDarkMode` ignores the desktop, so there is nothing to
        // announce.
        if (m_startup.themeMode == ThemeMode::System)
            notify(Area::Startup);
    });
    // Services in their order. The session client and the call-screen coordinator wait
    // for their first use.
    QPointer<QuorvexController> self(this);
    m_profileStore = std::make_unique<SoftphoneProfileStore>();
    m_voipPush = new VoipPushService(platform.messenger, this);
    m_callAlerts = new CallAlertService(
        platform.notifications ? std::move(platform.notifications) : LocalNotifications::platformDefault(),
        platform.alertTonePlayer ? std::move(platform.alertTonePlayer) : CallAlertService::PlayerFactory(&MediaModule::alertTonePlayer),
        platform.messenger, this);

    SipEngineCallbacks sip;
    // Both binders must run before the struct is moved into the engine; the engine would not see a
    // callback added afterwards.
    bindCallCallbacks(sip);
    bindSipCallbacks(sip);
    if (platform.sipEngine)
        m_sipEngine = platform.sipEngine(std::move(sip), this);
    else
        m_sipEngine = new SipEngine(std::move(sip), {}, this);
    connect(m_sipEngine, &SipEngine::transferFailed, this, &QuorvexController::onTransferFailed);

    m_realtimeSocket = new QuorvexRealtimeSocket(
        [self](const QString& event, const Json& data) {
            if (self)
                self->_handleRealtimeWsEvent(event, data);
        },
        [self](bool connected) {
            if (self)
                self->handleRealtimeConnectionChanged(connected);
        },
        this);
    bindNetworkWarning();
    // Stays set until `initialize` has finished.
    m_startup.booting = true;
}

QuorvexController::~QuorvexController()
{
    // The engine goes first, while everything its callbacks might reach still stands.
    delete m_sipEngine;
    // The engine is also a child object. Left to the QObject destructor, it would be deleted only
    // after the controller's own members were gone, and a late callback would find them destroyed.
    m_sipEngine = nullptr;
}

// The minimum delay starts first and runs beside the steps. With a minimum of 1000 ms, steps that
// take 300 ms end start-up at 1000 ms, and steps that take 2500 ms end it at 2500 ms.
QCoro::Task<void> QuorvexController::initialize()
{
    QPointer<QuorvexController> self(this);
    // Start-up never ends earlier than this, however quickly the steps finish.
    QCoro::Task<void> splashMinimum = preciseDelay(Timing::of(Delay::SplashMinimum));

    m_callAlerts->initialize(); // not awaited
    // Bound before the steps run, so a push that arrives during start-up is not lost: with no user
    // yet, `_wakeSip` remembers it.
    initVoipPush();
    _startNetworkSwitchMonitor();

    co_await initializeSteps();
    co_await splashMinimum;
    if (!self)
        co_return;
    m_startup.booting = false;
    m_startup.startupStage.reset();
    notifyEveryArea(); // start-up filled in every area's stored settings
}

// Runs the steps strictly one after another. After each wait the controller may be gone, hence the
// test before any member is touched again.
QCoro::Task<void> QuorvexController::initializeSteps()
{
    QPointer<QuorvexController> self(this);
    QSettings& prefs = Preferences::store();
    // Comes first because the saved credentials are read from the secure store further down.
    co_await SecureStore::migrateFromPreferences(&prefs);
    if (!self)
        co_return;

    const QString theme = prefs.value(QStringLiteral("quorvex_theme_mode")).toString();
    const QString locale = prefs.value(QStringLiteral("quorvex_app_locale")).toString();
    // Any other stored value is ignored, and the locale keeps its initial value.
    if (locale == QLatin1String("en") || locale == QLatin1String("ur") || locale == QLatin1String("ar"))
        m_startup.appLocale = locale;
    // A stored "dark" or "light" decides. Next comes the older boolean, and only then "system", so
    // "system" beside a true boolean gives dark. With nothing stored the initial mode stays.
    if (theme == QLatin1String("dark"))
        m_startup.themeMode = ThemeMode::Dark;
    else if (theme == QLatin1String("light"))
        m_startup.themeMode = ThemeMode::Light;
    else if (prefs.value(QStringLiteral("quorvex_dark_mode"), false).toBool())
        m_startup.themeMode = ThemeMode::Dark;
    else if (theme == QLatin1String("system"))
        m_startup.themeMode = ThemeMode::System;

    // A stored service address is not used, only removed; the address set in the constructor
    // applies.
    if (prefs.contains(QStringLiteral("quorvex_base_url")))
        prefs.remove(QStringLiteral("quorvex_base_url"));

    co_await loadSoftphoneProfiles();
    if (!self)
        co_return;

    m_session.keepSignedIn = prefs.value(QStringLiteral("quorvex_keep_signed_in"), true).toBool();
    m_session.rememberedEmail = prefs.value(QStringLiteral("quorvex_remembered_email")).toString();
    m_session.rememberedLogoUrl = prefs.value(QStringLiteral("quorvex_remembered_logo_url")).toString();
    m_session.rememberedCompany = prefs.value(QStringLiteral("quorvex_remembered_company")).toString();
    m_lock.biometricUnlock = prefs.value(QStringLiteral("quorvex_biometric_unlock"), false).toBool();
    m_lock.biometricSensitiveActions = prefs.value(QStringLiteral("quorvex_biometric_sensitive"), false).toBool();
    // Taken as stored: only the setter clamps.
    m_lock.autoLockMinutes = prefs.value(QStringLiteral("quorvex_auto_lock_minutes"), 5).toInt();

    co_await m_biometricAuth.refreshAvailability();
    if (!self)
        co_return;

    const auto creds = co_await SecureStore::read(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return;
    // Only the fact that something is saved is kept, not the credentials themselves.
    m_session.hasSavedBiometricLogin = creds && !creds->isEmpty();

    // Last, because restoring the session may rely on the accounts, preferences and lock settings
    // loaded above.
    co_await restoreSession();
}

void QuorvexController::_setStage(const QString& text)
{
    m_startup.startupStage = text;
    notify(Area::Startup);
}

// Connects the realtime socket, then gathers the reads of all areas and returns when the last one
// has ended.
QCoro::Task<void> QuorvexController::refreshAllData()
{
    _connectRealtimeSocket();
    loadFavourites();
    CallPermissions::ensureNotifications(m_callAlerts->notifications()); // not awaited

    const bool isAdmin = isAdminUser();
    // Each area starts its own reads; all of them run at once.
    RefreshReads reads;
    // A QCoro task begins to run when it is created, not when it is awaited, so this read is
    // already under way when it enters the list.
    reads.push_back(discard(checkGatewayHealth()));
    m_liveOps->startRefreshReads(reads);
    m_billing->startRefreshReads(reads, isAdmin);
    m_admin->startRefreshReads(reads);
    startRealtimeRefreshReads(reads);
    m_ai->startRefreshReads(reads);
    // All were started above; waiting for each in turn waits for all of them.
    for (auto& read : reads)
        co_await read;
}

void QuorvexController::setSelectedTab(int index)
{
    m_startup.selectedTab = index;
    notify(Area::Startup);
}

// These words are also the stored form: `setThemeMode` writes them and start-up reads them back.
QString QuorvexController::themeModeName() const
{
    switch (m_startup.themeMode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

bool QuorvexController::isDarkMode() const
{
    if (m_startup.themeMode == ThemeMode::Dark)
        return true;
    if (m_startup.themeMode == ThemeMode::Light)
        return false;
    // Only the system mode gets this far, so the desktop decides.
    return m_appearance->darkColorScheme();
}

void QuorvexController::setThemeMode(ThemeMode mode)
{
    m_startup.themeMode = mode;
    notify(Area::Startup);
    QSettings& prefs = Preferences::store();
    // The name is derived from the member, so the mode must be set before this line.
    prefs.setValue(QStringLiteral("quorvex_theme_mode"), themeModeName());
    // Left in place, an old true value would win over a stored "system" at the next start.
    prefs.remove(QStringLiteral("quorvex_dark_mode"));
    Preferences::sync();
}

// Every other word, the empty one included, selects the system mode.
void QuorvexController::setThemeMode(const QString& mode)
{
    if (mode == QLatin1String("dark"))
        setThemeMode(ThemeMode::Dark);
    else if (mode == QLatin1String("light"))
        setThemeMode(ThemeMode::Light);
    else
        setThemeMode(ThemeMode::System);
}

// Starts from what is shown: in system mode on a dark desktop it chooses light. Either way the
// system mode is left.
void QuorvexController::toggleThemeMode() { setThemeMode(isDarkMode() ? ThemeMode::Light : ThemeMode::Dark); }

void QuorvexController::setAppLocale(const QString& code)
{
    // Only three codes can be stored; "fr", for example, becomes "en".
    m_startup.appLocale = (code == QLatin1String("ur") || code == QLatin1String("ar")) ? code : QStringLiteral("en");
    notify(Area::Startup);
    Preferences::store().setValue(QStringLiteral("quorvex_app_locale"), m_startup.appLocale);
    Preferences::sync();
}

// Hands the error out once: a second call gets an invalid value until a new error is set. Clearing
// it sends no notification.
QVariant QuorvexController::takeLastActionError()
{
    const QVariant value = lastActionErrorValue();
    m_startup.lastActionError.reset();
    return value;
}

void QuorvexController::initVoipPush()
{
    QPointer<QuorvexController> self(this);
    // The result is not needed here; the call makes sure the coordinator exists before a callback
    // can ask for it.
    nativeCallsCoordinator();
    VoipPushService::Callbacks callbacks;
    callbacks.onCallAnswer = [self](const QString& uuid) {
        if (self)
            self->nativeCallsCoordinator()->screenAnswered(uuid);
    };
    callbacks.onCallEnd = [self](const QString& uuid) {
        if (self)
            self->nativeCallsCoordinator()->screenEnded(uuid);
    };
    callbacks.onCallExpired = [self](const QString& uuid) {
        if (self)
            self->nativeCallsCoordinator()->screenExpired(uuid);
    };
    callbacks.onCallMute = [self](const QString& uuid, bool muted) {
        if (self)
            self->syncNativeMute(uuid, muted);
    };
    callbacks.onIncomingVoipWake = [self](const QMap<QString, ChannelValue>& data) {
        if (!self)
            return;
        // A push without this field still wakes the application; the coordinator then gets an
        // empty id. The call screen comes first and the SIP connection second.
        const auto uuid = data.constFind(QStringLiteral("call_uuid"));
        self->nativeCallsCoordinator()->wake(uuid == data.constEnd() ? QString() : uuid->textForm());
        self->_wakeSip();
    };
    // The tokens passed in are ignored, because the registration reads the current ones from the
    // push service itself. If nobody is signed in it does nothing, and the next successful SIP
    // registration sends them.
    callbacks.onTokensUpdated = [self](const QString&, const QString&) {
        if (self)
            self->_registerMobilePushDevice();
    };
    // Not awaited: on the desktop nobody answers and the bridge stays unavailable.
    m_voipPush->initialize(std::move(callbacks));
}

// ---- QML views ----

QVariant QuorvexController::startupStageValue() const
{
    // Undefined in QML once start-up is over, since `initialize` clears the stage.
    return m_startup.startupStage ? QVariant(*m_startup.startupStage) : QVariant();
}

QVariant QuorvexController::lastActionErrorValue() const
{
    // Only reads the error; `takeLastActionError` is the call that also clears it.
    return m_startup.lastActionError ? QVariant(*m_startup.lastActionError) : QVariant();
}

} // namespace quorvex
