#pragma once

namespace quorvex {

// Billing, rates, voicemail and CRM: tenants, wallet, plan usage, rates, voicemails and contacts join with this area.
struct BillingState {
    void endSession() {}
};

} // namespace quorvex
