/*
 * Checks a new password against the shared rules and, when all are met, has the controller change
 * it. Rule failures and refusals from the service both end up in the one error text, while success
 * leaves through `finished`.
 */
#include "screens/settings/change_password_sheet_state.h"

#include "controller/api_service.h"
#include "screens/settings/settings_rules.h"

namespace quorvex {

ChangePasswordSheetState::ChangePasswordSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void ChangePasswordSheetState::setObscure(bool on)
{
    if (m_obscure == on)
        return;
    m_obscure = on;
    Q_EMIT changed();
}

void ChangePasswordSheetState::submit(const QString& current, const QString& next, const QString& confirmation)
{
    if (busy())
        return;
    // No rule for the current password: the service judges it.
    if (!SettingsRules::passwordRulesMet(next, confirmation)) {
        m_error = QStringLiteral("Use 10+ characters with letters and numbers, and match both fields.");
        Q_EMIT changed();
        return;
    }
    m_error.clear();
    // Both passwords are captured by value, because the parameters are references that may be gone
    // when the call runs.
    m_submit.run([current, next](QuorvexController& c) { return c.changePassword(current, next); },
                 [this](const std::optional<QString>& answer) {
                     // A filled answer is the failure text; an empty one means success.
                     if (answer)
                         m_error = *answer;
                     else
                         Q_EMIT finished(QStringLiteral("Password updated! All other older sessions have been signed out."));
                 });
}

} // namespace quorvex
