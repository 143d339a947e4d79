/*
 * Takes a wallet top-up from typed text to the billing call. confirm() parses the amount, asks for
 * the sensitive-action check and, only when that passes, sends the top-up and emits finished()
 * with its text. A refused check emits a notice instead and leaves the sheet ready for another
 * try.
 */
#include "screens/ops/wallet_top_up_sheet_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "screens/ops/billing_rules.h"

namespace quorvex {

WalletTopUpSheetState::WalletTopUpSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void WalletTopUpSheetState::setTenant(const TenantBilling& tenant)
{
    if (tenant == m_tenant)
        return;
    m_tenant = tenant;
    Q_EMIT changed();
}

void WalletTopUpSheetState::setAmountText(const QString& text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    m_problem.clear(); // said again at the next Confirm
    Q_EMIT changed();
}

void WalletTopUpSheetState::setNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT changed();
}

QString WalletTopUpSheetState::subtitle() const { return BillingRules::topUpSubtitle(m_tenant); }

void WalletTopUpSheetState::chooseAmount(const QString& amount) { setAmountText(amount); }

void WalletTopUpSheetState::confirm()
{
    // The two flags cover the two steps: m_verify is busy during the check and m_processing is set
    // during the top-up, so a second press cannot send the credit twice.
    if (m_processing || m_verify.busy())
        return;
    // Read exactly: "NaN", "Infinity", a sign or letters are no amount and send nothing.
    const std::optional<double> amount = BillingRules::topUpAmount(m_amountText);
    // Set for a good amount as well, so that a message from an earlier press is replaced.
    m_problem = BillingRules::topUpProblem(m_amountText);
    Q_EMIT changed();
    if (!amount)
        return;
    // The values are fixed before the check starts. If the text is changed from "250.00" to
    // "900.00" while the check is open, 250 is still what is sent, matching the reason the user
    // approved.
    const QString reason = BillingRules::authorizeReason(*amount, m_tenant.companyName);
    const QString tenantId = m_tenant.id;
    const QString note = m_note.trimmed();
    const double value = *amount;
    m_verify.run([reason](QuorvexController& c) { return c.verifySensitiveAction(reason); },
                 [this, tenantId, note, value](bool verified) {
                     if (!verified) {
                         Q_EMIT noticeRequested(QStringLiteral("Biometric verification cancelled \u2014 wallet top-up aborted."));
                         return;
                     }
                     m_processing = true;
                     m_topUp.run([area = billing(), tenantId, note, value] { return area->topUpWallet(tenantId, value, note); },
                                 [this](const QString& text) {
                                     m_processing = false;
                                     Q_EMIT finished(text);
                                 });
                 });
}

} // namespace quorvex
