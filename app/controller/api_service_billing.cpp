// Billing, rates, voicemail, CRM contacts and recordings.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the billing area: billing data and plan usage (administrators only), CRM
// contacts, voicemails and rates.
void QuorvexController::_startBillingRefreshReads(RefreshReads& reads, bool isAdmin)
{
    Q_UNUSED(reads);
    Q_UNUSED(isAdmin);
}

// Fills in with the billing area: the tenants and the wallet ledger (a company created by
// the administration area waits for it).
QCoro::Task<void> QuorvexController::fetchBillingData() { co_return; }

} // namespace quorvex
