/*
 * Keeps the last known answer on whether the user can be checked and by which kinds, and shows the
 * platform's prompt. refreshAvailability fills the two cached members; the label and the kind
 * queries read only that cache, so they reflect the last refresh. authenticate refreshes on its
 * own when the cache says unavailable.
 */
#include "services/biometric_auth_service.h"

#include <QLoggingCategory>

namespace quorvex {

BiometricAuthService::BiometricAuthService(std::shared_ptr<LocalAuthentication> platform)
    : m_platform(std::move(platform))
{
}

QCoro::Task<bool> BiometricAuthService::refreshAvailability()
{
    const auto supported = co_await m_platform->isDeviceSupported();
    const auto canCheck = co_await m_platform->canCheckBiometrics();
    // A missing answer from either query counts as unavailable, and the kinds are cleared with it
    // so that no stale label remains.
    if (!supported || !canCheck) {
        m_available = false;
        m_availableTypes.clear();
        co_return false;
    }
    // Either answer is enough: a supported device that cannot check biometrics still counts as
    // available.
    m_available = *supported || *canCheck;
    if (m_available) {
        const auto kinds = co_await m_platform->enrolledKinds();
        if (!kinds) {
            m_available = false;
            m_availableTypes.clear();
            co_return false;
        }
        m_availableTypes = *kinds;
    } else {
        m_availableTypes.clear();
    }
    co_return m_available;
}

QCoro::Task<bool> BiometricAuthService::authenticate(QString reason)
{
    if (!m_available) {
        const bool now = co_await refreshAvailability();
        if (!now)
            co_return false;
    }
    // Passcode accepted, no platform error dialogs, kept up across app switches, sensitive.
    const LocalAuthentication::PromptOptions options;
    const auto result = co_await m_platform->prompt(reason, options);
    // A platform error and a check that was not passed both return false; only the error is
    // logged.
    if (!result.error.isEmpty()) {
        qDebug().noquote() << "BiometricAuthService.authenticate: " + result.error;
        co_return false;
    }
    co_return result.passed;
}

bool BiometricAuthService::hasFace() const { return m_availableTypes.contains(BiometricKind::Face); }

bool BiometricAuthService::hasFingerprint() const
{
    // Strong counts as a fingerprint, so Face together with Strong yields the combined label.
    return m_availableTypes.contains(BiometricKind::Fingerprint) || m_availableTypes.contains(BiometricKind::Strong);
}

QString BiometricAuthService::friendlyLabel() const
{
    if (hasFace() && hasFingerprint())
        return QStringLiteral("Face ID / Fingerprint");
    if (hasFace())
        return QStringLiteral("Face ID");
    if (hasFingerprint())
        return QStringLiteral("Touch ID");
    // Only Apple's layer reports sensors; elsewhere none is named after Apple's.
#ifdef Q_OS_DARWIN
    return QStringLiteral("Touch ID / Mac Passcode");
#else
    return QStringLiteral("System Password");
#endif
}

QString BiometricAuthService::noSensorText()
{
#ifdef Q_OS_DARWIN
    return QStringLiteral("No Face ID, Touch ID, or Fingerprint sensor is configured on this device.");
#else
    return QStringLiteral("No fingerprint reader or face unlock is set up on this computer.");
#endif
}

} // namespace quorvex
