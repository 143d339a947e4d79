/*
 * Runs two-step sign-in from the status read through set-up and proof by code to turning it off
 * again. Set-up, enabling and disabling share `m_step`, and each returns early while `busy()`
 * reports it running. They also share one error and one notice, so a later step replaces what an
 * earlier one showed. Backup codes move from the controller to this object, which then holds them
 * for display.
 */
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
    // A first value from what the controller already knows; the answer to the read in `start`
    // replaces it.
    m_enabled = controller() && controller()->twoFactorEnabled();
    Q_EMIT changed();
}

QString TwoFactorSheetState::manualKeyLabel() const
{
    return QStringLiteral("Manual setup key (") + (m_setup ? m_setup->issuer : QString()) + QLatin1Char(')');
}

QString TwoFactorSheetState::backupCodesText() const { return SettingsRules::backupCodesText(m_backupCodes); }

// Uses the controller without a test, so callers must check it first, as both do.
void TwoFactorSheetState::takeBackupCodes()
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

void TwoFactorSheetState::start()
{
    // A turn-on whose sheet closed before the answer left its codes with the controller:
    // they are shown here, as they would have been there.
    if (controller() && !controller()->backupCodes().isEmpty()) {
        takeBackupCodes();
        // Announced at once, so the codes do not wait for the status read below.
        Q_EMIT changed();
    }
    m_status.run([](QuorvexController& c) { return c.fetch2faStatus(); },
                 [this](bool on) {
                     m_enabled = on;
                     // `loading()` stays true until this first answer.
                     m_loaded = true;
                 });
}

void TwoFactorSheetState::startSetup()
{
    if (busy())
        return;
    m_error.clear();
    m_notice.clear();
    m_step.run([](QuorvexController& c) { return c.setup2fa(); },
               [this](const TwoFactorSetupResult& result) {
                   // `hasSetup()` follows the data, so a result with an error and no data leaves
                   // the sheet at the set-up button.
                   m_setup = result.data;
                   m_error = result.error.value_or(QString());
               });
}

void TwoFactorSheetState::cancelSetup()
{
    // Only the local copy of the secret goes; the controller is not called.
    m_setup.reset();
    Q_EMIT changed();
    Q_EMIT codeCleared();
}

void TwoFactorSheetState::verifyAndEnable(const QString& code)
{
    if (busy())
        return;
    m_error.clear();
    // A sheet closed meanwhile leaves the codes with the controller for the next one.
    m_step.run([code](QuorvexController& c) { return c.verify2fa(code); },
               [this](const std::optional<QString>& answer) {
                   m_error = answer.value_or(QString());
                   // After a refused code the set-up stays in place, so another code can be tried
                   // against the same secret. The controller test protects `takeBackupCodes`.
                   if (answer || !controller())
                       return;
                   m_enabled = true;
                   m_setup.reset();
                   takeBackupCodes();
                   Q_EMIT codeCleared();
               });
}

void TwoFactorSheetState::disable(const QString& code)
{
    if (busy())
        return;
    // Two stages: the check runs in its own action, and the code is sent through `m_step` only
    // after a pass.
    m_disableCheck.run(
        [](QuorvexController& c) { return c.verifySensitiveAction(QStringLiteral("Confirm disabling Two-Factor Authentication")); },
        [this, code](bool allowed) {
            if (!allowed)
                return;
            // Cleared only now, so a refused check leaves the earlier message standing.
            m_error.clear();
            m_step.run([code](QuorvexController& c) { return c.disable2fa(code); },
                       [this](const std::optional<QString>& answer) {
                           m_error = answer.value_or(QString());
                           if (answer)
                               return;
                           m_enabled = false;
                           m_notice = QStringLiteral("Two-Factor Authentication has been disabled.");
                           Q_EMIT codeCleared();
                       });
        });
}

} // namespace quorvex
