#pragma once

namespace quorvex {

// Placing calls, caller lookup and the power dialer: the CRM caller profile and the dialer's targets join with this area.
struct DiallingState {
    void endSession() {}
};

} // namespace quorvex
