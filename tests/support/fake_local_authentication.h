#pragma once

#include "platform/local_authentication.h"

#include <QStringList>

namespace quorvex::testing {

// A scripted local-authentication layer: availability, kinds and the prompt's answer.
class FakeLocalAuthentication final : public LocalAuthentication {
public:
    bool supported = true;
    bool canCheck = true;
    QList<BiometricKind> kinds{BiometricKind::Fingerprint};
    bool passes = true;
    QStringList reasons; // every prompt's reason, in order

    QCoro::Task<std::optional<bool>> isDeviceSupported() override { co_return supported; }
    QCoro::Task<std::optional<bool>> canCheckBiometrics() override { co_return canCheck; }
    QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() override { co_return kinds; }
    QCoro::Task<PromptResult> prompt(QString reason, PromptOptions) override
    {
        reasons.append(reason);
        PromptResult result;
        result.passed = passes;
        co_return result;
    }
};

} // namespace quorvex::testing
