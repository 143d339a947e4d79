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
    submitAsync(current, next, confirmation);
}

QCoro::Task<void> ChangePasswordSheetState::submitAsync(QString current, QString next, QString confirmation)
{
    if (m_busy || !controller())
        co_return;
    // No rule for the current password: the service judges it.
    if (!SettingsRules::passwordRulesMet(next, confirmation)) {
        m_error = QStringLiteral("Use 10+ characters with letters and numbers, and match both fields.");
        Q_EMIT changed();
        co_return;
    }
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    QPointer<ChangePasswordSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const std::optional<QString> answer = co_await controller->changePassword(current, next);
    if (!self)
        co_return;
    if (!answer) {
        Q_EMIT finished(QStringLiteral("Password updated! All other older sessions have been signed out."));
        co_return;
    }
    m_busy = false;
    m_error = *answer;
    Q_EMIT changed();
}

} // namespace quorvex
