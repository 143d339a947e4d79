// macOS: local authentication through the LocalAuthentication framework (Touch ID, or the
// Mac's password when the passcode is allowed). The framework answers on its own queue;
// the answer is handed back to the UI thread through a future.

#include "platform/local_authentication.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#import <LocalAuthentication/LocalAuthentication.h>

namespace quorvex {

namespace {

class AppleLocalAuthentication final : public LocalAuthentication {
public:
    QCoro::Task<std::optional<bool>> isDeviceSupported() override
    {
        co_return canEvaluate(LAPolicyDeviceOwnerAuthentication, false);
    }

    QCoro::Task<std::optional<bool>> canCheckBiometrics() override
    {
        // Biometric hardware counts even before a finger is enrolled.
        co_return canEvaluate(LAPolicyDeviceOwnerAuthenticationWithBiometrics, true);
    }

    QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() override
    {
        QList<BiometricKind> kinds;
        LAContext* context = [[LAContext alloc] init];
        NSError* error = nil;
        if ([context canEvaluatePolicy:LAPolicyDeviceOwnerAuthenticationWithBiometrics error:&error]) {
            if (context.biometryType == LABiometryTypeFaceID)
                kinds.append(BiometricKind::Face);
            else if (context.biometryType == LABiometryTypeTouchID)
                kinds.append(BiometricKind::Fingerprint);
        }
        co_return kinds;
    }

    QCoro::Task<PromptResult> prompt(QString reason, PromptOptions options) override
    {
        auto promise = std::make_shared<QPromise<PromptResult>>();
        QFuture<PromptResult> future = promise->future();
        promise->start();
        LAContext* context = [[LAContext alloc] init];
        // The framework shows no error dialogs of its own; sticky and sensitive prompts have
        // no macOS counterpart.
        const LAPolicy policy = options.allowDevicePasscode ? LAPolicyDeviceOwnerAuthentication
                                                            : LAPolicyDeviceOwnerAuthenticationWithBiometrics;
        [context evaluatePolicy:policy
                localizedReason:reason.toNSString()
                          reply:^(BOOL success, NSError* error) {
                              PromptResult result;
                              result.passed = success;
                              if (!success && error && !isCancellation(error))
                                  result.error = QString::fromNSString(error.localizedDescription);
                              promise->addResult(result);
                              promise->finish();
                          }];
        const PromptResult result = co_await future;
        co_return result;
    }

private:
    // Nothing when the framework could not be asked at all.
    static std::optional<bool> canEvaluate(LAPolicy policy, bool notEnrolledCounts)
    {
        LAContext* context = [[LAContext alloc] init];
        NSError* error = nil;
        if ([context canEvaluatePolicy:policy error:&error])
            return true;
        if (notEnrolledCounts && error && error.code == LAErrorBiometryNotEnrolled)
            return true;
        return false;
    }

    // The user or the system dismissed the prompt: a refusal, not a failure.
    static bool isCancellation(NSError* error)
    {
        return error.code == LAErrorUserCancel || error.code == LAErrorSystemCancel || error.code == LAErrorAppCancel
            || error.code == LAErrorUserFallback;
    }
};

} // namespace

std::shared_ptr<LocalAuthentication> LocalAuthentication::platformDefault()
{
    return std::make_shared<AppleLocalAuthentication>();
}

} // namespace quorvex
