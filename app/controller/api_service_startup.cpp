// Start-up, the full data refresh, navigation, look and the one-shot notices.

#include "controller/api_service.h"

#include "config/timing.h"
#include "services/preferences.h"
#include "services/secure_store.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QPalette>

namespace quorvex {

namespace {

QCoro::Task<void> _discard(QCoro::Task<bool> task)
{
    co_await task;
}

// A coarse timer may fire a little early; the minimum is a promise to the user.
QCoro::Task<void> _preciseDelay(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace

QCoro::Task<void> QuorvexController::initializeAsync()
{
    QPointer<QuorvexController> self(this);
    // Start-up never ends earlier than this, however quickly the steps finish.
    QCoro::Task<void> splashMinimum = _preciseDelay(Timing::of(Delay::SplashMinimum));

    _prepareCallAlerts();
    _initVoipPush();
    _startNetworkSwitchMonitor();

    co_await _initializeSteps();
    co_await splashMinimum;
    if (!self)
        co_return;
    m_booting = false;
    m_startupStage.reset();
    _notify();
}

QCoro::Task<void> QuorvexController::_initializeSteps()
{
    QPointer<QuorvexController> self(this);
    QSettings& prefs = Preferences::store();
    co_await SecureStore::migrateFromPreferences(&prefs);
    if (!self)
        co_return;

    const QString theme = prefs.value(QStringLiteral("quorvex_theme_mode")).toString();
    const QString locale = prefs.value(QStringLiteral("quorvex_app_locale")).toString();
    if (locale == QLatin1String("en") || locale == QLatin1String("ur") || locale == QLatin1String("ar"))
        m_appLocale = locale;
    if (theme == QLatin1String("dark"))
        m_themeMode = ThemeMode::Dark;
    else if (theme == QLatin1String("light"))
        m_themeMode = ThemeMode::Light;
    else if (prefs.value(QStringLiteral("quorvex_dark_mode"), false).toBool())
        m_themeMode = ThemeMode::Dark;
    else if (theme == QLatin1String("system"))
        m_themeMode = ThemeMode::System;

    if (prefs.contains(QStringLiteral("quorvex_base_url")))
        prefs.remove(QStringLiteral("quorvex_base_url"));

    co_await _loadSoftphoneProfiles();
    if (!self)
        co_return;

    m_keepSignedIn = prefs.value(QStringLiteral("quorvex_keep_signed_in"), true).toBool();
    m_rememberedEmail = prefs.value(QStringLiteral("quorvex_remembered_email")).toString();
    m_rememberedLogoUrl = prefs.value(QStringLiteral("quorvex_remembered_logo_url")).toString();
    m_rememberedCompany = prefs.value(QStringLiteral("quorvex_remembered_company")).toString();
    m_biometricUnlock = prefs.value(QStringLiteral("quorvex_biometric_unlock"), false).toBool();
    m_biometricSensitiveActions = prefs.value(QStringLiteral("quorvex_biometric_sensitive"), false).toBool();
    // Taken as stored: only the setter clamps.
    m_autoLockMinutes = prefs.value(QStringLiteral("quorvex_auto_lock_minutes"), 5).toInt();

    co_await m_biometricAuth.refreshAvailability();
    if (!self)
        co_return;

    const auto creds = co_await SecureStore::read(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return;
    m_hasSavedBiometricLogin = creds && !creds->isEmpty();

    co_await _restoreSession();
}

void QuorvexController::_setStage(const QString& text)
{
    m_startupStage = text;
    _notify();
}

QCoro::Task<void> QuorvexController::refreshAllDataAsync()
{
    QPointer<QuorvexController> self(this);
    _connectRealtimeSocket();
    _startRefreshSideTasks();

    const bool isAdmin = isAdminUser();
    std::vector<QCoro::Task<void>> reads;
    reads.push_back(_discard(checkGatewayHealthAsync()));
    for (auto& read : _startRefreshReads(isAdmin))
        reads.push_back(std::move(read));
    reads.push_back(fetchTeamUnreadAsync());
    // All were started above; waiting for each in turn waits for all of them.
    for (auto& read : reads)
        co_await read;
}

void QuorvexController::setSelectedTab(int index)
{
    m_selectedTab = index;
    _notify();
}

QString QuorvexController::themeModeName() const
{
    switch (m_themeMode) {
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
    if (m_themeMode == ThemeMode::Dark)
        return true;
    if (m_themeMode == ThemeMode::Light)
        return false;
    // Qt 6.4 reports the platform's appearance only through its palette.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

void QuorvexController::setThemeMode(ThemeMode mode)
{
    m_themeMode = mode;
    _notify();
    QSettings& prefs = Preferences::store();
    prefs.setValue(QStringLiteral("quorvex_theme_mode"), themeModeName());
    prefs.remove(QStringLiteral("quorvex_dark_mode"));
    Preferences::sync();
}

void QuorvexController::setThemeMode(const QString& mode)
{
    if (mode == QLatin1String("dark"))
        setThemeMode(ThemeMode::Dark);
    else if (mode == QLatin1String("light"))
        setThemeMode(ThemeMode::Light);
    else
        setThemeMode(ThemeMode::System);
}

void QuorvexController::toggleThemeMode() { setThemeMode(isDarkMode() ? ThemeMode::Light : ThemeMode::Dark); }

void QuorvexController::setAppLocale(const QString& code)
{
    m_appLocale = (code == QLatin1String("ur") || code == QLatin1String("ar")) ? code : QStringLiteral("en");
    _notify();
    Preferences::store().setValue(QStringLiteral("quorvex_app_locale"), m_appLocale);
    Preferences::sync();
}

QVariant QuorvexController::takeLastActionError()
{
    const QVariant value = lastActionErrorValue();
    m_lastActionError.reset();
    return value;
}

} // namespace quorvex
