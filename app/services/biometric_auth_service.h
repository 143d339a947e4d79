#pragma once

#include "platform/local_authentication.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace quorvex {

// The local biometric check (UI thread): availability, kinds, a friendly label and the prompt.
class BiometricAuthService {
public:
    explicit BiometricAuthService(std::shared_ptr<LocalAuthentication> platform = LocalAuthentication::platformDefault());

    QCoro::Task<bool> refreshAvailability();
    QCoro::Task<bool> authenticate(QString reason);

    bool available() const { return m_available; }
    QList<BiometricKind> availableTypes() const { return m_availableTypes; }
    bool hasFace() const;
    bool hasFingerprint() const;
    // The name of the check, as this platform calls it ("Touch ID" on Apple's only).
    QString friendlyLabel() const;
    // Why the app lock cannot be turned on: no sensor set up.
    static QString noSensorText();

private:
    std::shared_ptr<LocalAuthentication> m_platform;
    bool m_available = false;
    QList<BiometricKind> m_availableTypes;
};

} // namespace quorvex
