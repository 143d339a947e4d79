// The biometric app lock and its settings, the reaction to the application's lifecycle,
// deep links and the web application.

#include "controller/api_service.h"

#include "controller/liveops_area.h"

#include "config/app_config.h"
#include "services/preferences.h"
#include "services/sip_engine.h"

#include <QDesktopServices>

#include <algorithm>

namespace quorvex {

// Guards the signed-in app with a biometric lock and reacts to lifecycle changes and deep links.
// Going to the background notes the time in m_lock.backgroundedAt; the return takes that time,
// locks if the absence was long enough and no call is running, and then revives the SIP engine,
// the realtime socket and the live data. Settings are changed in memory, announced and then
// written to the preferences. Deep links only leave something pending, a number or a sign-in code,
// for other code to pick up. The clock can be replaced through m_clock, otherwise it is the
// current UTC time.
QDateTime QuorvexController::clockNow() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Returns nothing on success and the text to show on failure. Turning it on needs a sensor and a
// passed check; turning it off needs neither. A failed attempt leaves the setting and the stored
// preference untouched.
QCoro::Task<std::optional<QString>> QuorvexController::setBiometricUnlock(bool on)
{
    QPointer<QuorvexController> self(this);
    if (on) {
        // Asks the platform again instead of using the remembered answer, as the sensor or its
        // enrolment may have changed since.
        const bool available = co_await m_biometricAuth.refreshAvailability();
        if (!self)
            co_return std::nullopt;
        if (!available) {
            notify({Area::Lock, Area::Session}); // the availability may have changed what the screens show
            co_return BiometricAuthService::noSensorText();
        }
        // Read after the refresh and used for both the prompt and the cancelled text, so both name
        // the same method.
        const QString label = m_biometricAuth.friendlyLabel();
        const bool passed = co_await m_biometricAuth.authenticate(QStringLiteral("Confirm ") + label
                                                                  + QStringLiteral(" to protect Quorvex"));
        if (!self)
            co_return std::nullopt;
        if (!passed)
            co_return label + QStringLiteral(" verification was cancelled.");
    }
    m_lock.biometricUnlock = on;
    // Otherwise a lock that was set at this moment would stay although the feature is off.
    if (!on)
        m_lock.appLocked = false;
    // Turning it on refreshed the availability, which the sign-in offer reads too.
    if (on)
        notify({Area::Lock, Area::Session});
    else
        notify(Area::Lock);
    Preferences::store().setValue(QStringLiteral("quorvex_biometric_unlock"), on);
    Preferences::sync();
    co_return std::nullopt;
}

void QuorvexController::setBiometricSensitiveActions(bool on)
{
    m_lock.biometricSensitiveActions = on;
    notify(Area::Lock);
    Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), on);
    Preferences::sync();
}

void QuorvexController::setAutoLockMinutes(int minutes)
{
    // Limits the value to 0 to 60: 90 becomes 60 and -5 becomes 0. Zero turns the automatic lock
    // off, since handleAppLifecycleState asks for more than 0. The limited value is what gets
    // stored.
    m_lock.autoLockMinutes = std::clamp(minutes, 0, 60);
    notify(Area::Lock);
    Preferences::store().setValue(QStringLiteral("quorvex_auto_lock_minutes"), m_lock.autoLockMinutes);
    Preferences::sync();
}

void QuorvexController::lockAppNow()
{
    // Without a signed-in user there is nothing to lock.
    if (!m_session.user)
        return;
    m_lock.appLocked = true;
    notify(Area::Lock);
}

QCoro::Task<bool> QuorvexController::unlockWithBiometrics()
{
    QPointer<QuorvexController> self(this);
    const bool passed = co_await m_biometricAuth.authenticate(QStringLiteral("Unlock Quorvex with ")
                                                              + m_biometricAuth.friendlyLabel());
    if (!self)
        co_return false;
    if (passed) {
        m_lock.appLocked = false;
        // Forgets the time away too, so a resume that follows the unlock does not lock the app
        // again for the same absence.
        m_lock.backgroundedAt.reset();
        notify(Area::Lock);
    }
    co_return passed;
}

QCoro::Task<void> QuorvexController::handleAppLifecycleState(AppLifecycleState state)
{
    // Recorded even when nobody is signed in; the reactions below need a user.
    m_lock.lifecycleState = state;
    if (!m_session.user)
        co_return;
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
        // A later pause or hide before the return keeps the first time.
        if (!m_lock.backgroundedAt)
            m_lock.backgroundedAt = clockNow();
        co_return;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
        co_return;
    case AppLifecycleState::resumed:
        break;
    }

    // Takes the time and clears it in one step, so each absence is judged once, whether or not it
    // leads to a lock.
    const std::optional<QDateTime> away = std::exchange(m_lock.backgroundedAt, std::nullopt);
    if (m_lock.biometricUnlock && m_biometricAuth.available() && m_lock.autoLockMinutes > 0 && away) {
        // Whole minutes, rounded down: with a limit of 5, an absence of 299 seconds counts as 4
        // and does not lock, while 300 seconds does.
        const qint64 minutes = away->secsTo(clockNow()) / 60;
        // A running call keeps the app open. The time was already taken above, so the lock is not
        // made up for when the call ends.
        if (minutes >= m_lock.autoLockMinutes && !callInProgress()) {
            m_lock.appLocked = true;
            notify(Area::Lock);
        }
    }

    QPointer<QuorvexController> self(this);
    // The lock is decided before this wait, so a slow reconnect does not leave the screens open
    // meanwhile.
    co_await m_sipEngine->handleAppResumed();
    // The user may have signed out during the wait, and the socket and heartbeat belong to a
    // session.
    if (!self || !m_session.user)
        co_return;
    _connectRealtimeSocket();
    startPushHeartbeat();
    m_liveOps->fetchLiveOps(); // not awaited
}

void QuorvexController::handleAppLifecycleState(const QString& state)
{
    // An unknown state is one the controller does not react to, like inactive.
    const auto parsed = appLifecycleStateFromName(state);
    handleAppLifecycleState(parsed.value_or(AppLifecycleState::inactive)); // not awaited
}

void QuorvexController::handleDeepLink(const QString& uri) { handleDeepLink(parseDeepLink(uri)); }

void QuorvexController::handleDeepLink(const DeepLinkAction& link)
{
    if (const auto* dial = std::get_if<DialLink>(&link)) {
        // Kept even without a user, so the number survives until takePendingDial is called after
        // sign-in. A second link replaces the first.
        m_lock.pendingDial = dial->number;
        if (m_session.user)
            m_startup.selectedTab = 1; // Calls
        notify({Area::Lock, Area::Startup});
    } else if (const auto* qr = std::get_if<QrSignInLink>(&link)) {
        // A sign-in code is not queued during a session; the user gets a message instead.
        if (m_session.user)
            m_startup.lastActionError = QStringLiteral("Sign out first to use a sign-in code.");
        else
            m_session.pendingQr = qr->uri;
        notify({Area::Session, Area::Startup});
    }
}

QVariant QuorvexController::takePendingDial()
{
    if (!m_session.user)
        return QVariant();
    // Copied before the reset, so the number is handed out once. The early return above leaves it
    // waiting until somebody is signed in.
    const QVariant value = pendingDialValue();
    m_lock.pendingDial.reset();
    return value;
}

bool QuorvexController::launchWebRtcPortal() { return QDesktopServices::openUrl(AppConfig::webAppUrl()); }

QVariant QuorvexController::pendingDialValue() const
{
    return m_lock.pendingDial ? QVariant(*m_lock.pendingDial) : QVariant();
}

} // namespace quorvex
