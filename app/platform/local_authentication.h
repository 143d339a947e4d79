#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

enum class BiometricKind { Face, Fingerprint, Iris, Strong, Weak };

// The platform's local authentication (biometrics or the device passcode).
class LocalAuthentication {
public:
    struct PromptOptions {
        bool allowDevicePasscode = true;
        bool useSystemErrorDialogs = false;
        bool stickyAuth = true;
        bool sensitiveTransaction = true;
    };
    struct PromptResult {
        bool passed = false;
        QString error; // non-empty when the prompt failed with an error
    };

    virtual ~LocalAuthentication() = default;
    // Each may fail: nothing means the platform answered with an error.
    virtual QCoro::Task<std::optional<bool>> isDeviceSupported() = 0;
    virtual QCoro::Task<std::optional<bool>> canCheckBiometrics() = 0;
    virtual QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() = 0;
    virtual QCoro::Task<PromptResult> prompt(QString reason, PromptOptions options) = 0;

    // This platform's implementation (on Linux: none supported).
    static std::shared_ptr<LocalAuthentication> platformDefault();
};

} // namespace quorvex
