#include "screens/settings/two_factor_sheet_state.h"

#include "controller/api_service.h"
#include "screens/settings/settings_rules.h"

namespace quorvex {

TwoFactorSheetState::TwoFactorSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void TwoFactorSheetState::controllerReplaced()
{
    m_enabled = controller() && controller()->twoFactorEnabled();
    Q_EMIT changed();
}

QString TwoFactorSheetState::manualKeyLabel() const
{
    return QStringLiteral("Manual setup key (") + (m_setup ? m_setup->issuer : QString()) + QLatin1Char(')');
}

QString TwoFactorSheetState::backupCodesText() const { return SettingsRules::backupCodesText(m_backupCodes); }

void TwoFactorSheetState::_takeBackupCodes()
{
    // From here on the codes exist only on this sheet.
    const QStringList codes = controller()->takeBackupCodes();
    m_backupCodes = codes;
    if (codes.isEmpty())
        m_notice = QStringLiteral("Two-step login is on.");
    else
        m_notice = QStringLiteral("Two-step login is on. Save these backup codes now, they are shown only once. "
                                  "If you lose your phone, sign in with one of them.");
}

void TwoFactorSheetState::start() { startAsync(); }

QCoro::Task<void> TwoFactorSheetState::startAsync()
{
    if (!controller())
        co_return;
    // A turn-on whose sheet closed before the answer left its codes with the controller:
    // they are shown here, as they would have been there.
    if (!controller()->backupCodes().isEmpty()) {
        _takeBackupCodes();
        Q_EMIT changed();
    }
    QPointer<TwoFactorSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const bool on = co_await controller->fetch2faStatus();
    if (!self)
        co_return;
    m_enabled = on;
    m_loading = false;
    Q_EMIT changed();
}

void TwoFactorSheetState::startSetup() { startSetupAsync(); }

QCoro::Task<void> TwoFactorSheetState::startSetupAsync()
{
    if (m_busy || !controller())
        co_return;
    m_busy = true;
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
    QPointer<TwoFactorSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const TwoFactorSetupResult result = co_await controller->setup2fa();
    if (!self)
        co_return;
    m_busy = false;
    m_setup = result.data;
    m_error = result.error.value_or(QString());
    Q_EMIT changed();
}

void TwoFactorSheetState::cancelSetup()
{
    m_setup.reset();
    Q_EMIT changed();
    Q_EMIT codeCleared();
}

void TwoFactorSheetState::verifyAndEnable(const QString& code) { verifyAndEnableAsync(code); }

QCoro::Task<void> TwoFactorSheetState::verifyAndEnableAsync(QString code)
{
    if (m_busy || !controller())
        co_return;
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    QPointer<TwoFactorSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const std::optional<QString> answer = co_await controller->verify2fa(code);
    // A sheet closed meanwhile leaves the codes with the controller for the next one.
    if (!self || !controller)
        co_return;
    m_busy = false;
    m_error = answer.value_or(QString());
    const bool turnedOn = !answer;
    if (turnedOn) {
        m_enabled = true;
        m_setup.reset();
        _takeBackupCodes();
    }
    Q_EMIT changed();
    if (turnedOn)
        Q_EMIT codeCleared();
}

void TwoFactorSheetState::disable(const QString& code) { disableAsync(code); }

QCoro::Task<void> TwoFactorSheetState::disableAsync(QString code)
{
    if (m_busy || !controller())
        co_return;
    QPointer<TwoFactorSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const bool allowed = co_await controller->verifySensitiveAction(
        QStringLiteral("Confirm disabling Two-Factor Authentication"));
    if (!self || !controller || !allowed)
        co_return;
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<QString> answer = co_await controller->disable2fa(code);
    if (!self)
        co_return;
    m_busy = false;
    m_error = answer.value_or(QString());
    const bool turnedOff = !answer;
    if (turnedOff) {
        m_enabled = false;
        m_notice = QStringLiteral("Two-Factor Authentication has been disabled.");
    }
    Q_EMIT changed();
    if (turnedOff)
        Q_EMIT codeCleared();
}

} // namespace quorvex
