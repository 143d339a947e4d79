#include "platform/local_authentication.h"

namespace quorvex {

namespace {

// Linux desktops offer no local-authentication service the app can use: report none.
class NoLocalAuthentication final : public LocalAuthentication {
public:
    QCoro::Task<std::optional<bool>> isDeviceSupported() override { co_return false; }
    QCoro::Task<std::optional<bool>> canCheckBiometrics() override { co_return false; }
    QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() override { co_return QList<BiometricKind>{}; }
    QCoro::Task<PromptResult> prompt(QString, PromptOptions) override { co_return PromptResult{}; }
};

} // namespace

std::shared_ptr<LocalAuthentication> LocalAuthentication::platformDefault()
{
    return std::make_shared<NoLocalAuthentication>();
}

} // namespace quorvex
