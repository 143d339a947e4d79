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

} // namespace quorvex
