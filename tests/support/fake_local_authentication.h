#pragma once

#include "config/once_latch.h"
#include "platform/local_authentication.h"

#include <QCoroSignal>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace quorvex::testing {

// A scripted local-authentication layer: availability, kinds and the prompt's answer.
// With `holdPrompts` a prompt stays up, as a real one does while the user looks at it,
// until `answerPrompt` ends it.
class FakeLocalAuthentication final : public LocalAuthentication {
public:
    bool supported = true;
    bool canCheck = true;
    QList<BiometricKind> kinds{BiometricKind::Fingerprint};
    bool passes = true;
    bool holdPrompts = false;
    QStringList reasons; // every prompt's reason, in order

    QCoro::Task<std::optional<bool>> isDeviceSupported() override { co_return supported; }
    QCoro::Task<std::optional<bool>> canCheckBiometrics() override { co_return canCheck; }
    QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() override { co_return kinds; }
    QCoro::Task<PromptResult> prompt(QString reason, PromptOptions) override
    {
        reasons.append(reason);
        PromptResult result;
        result.passed = passes;
        if (holdPrompts) {
            OnceLatchPtr latch(new OnceLatch);
            m_open.append(latch.get());
            const bool passed = co_await qCoro(latch.get(), &OnceLatch::fired);
            result.passed = passed;
        }
        co_return result;
    }

    // Prompts still up.
    int openPrompts() const { return int(std::count_if(m_open.begin(), m_open.end(), [](const auto& p) { return !p.isNull() && !p->hasFired(); })); }
    // Ends the oldest prompt still up; false when none is.
    bool answerPrompt(bool passed)
    {
        for (const QPointer<OnceLatch>& latch : m_open) {
            if (latch && !latch->hasFired()) {
                latch->fire(passed);
                return true;
            }
        }
        return false;
    }

private:
    QList<QPointer<OnceLatch>> m_open;
};

} // namespace quorvex::testing
