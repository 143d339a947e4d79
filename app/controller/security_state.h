#pragma once

#include <QStringList>

namespace quorvex {

// Two-step sign-in as the service last reported it.
struct SecurityState {
    bool twoFactorEnabled = false;
    QStringList backupCodes; // taken over (and emptied) by the setup sheet

    // The two-step flag outlives the session; codes not yet shown go with it, so the next
    // user of this device never sees them.
    void endSession() { backupCodes.clear(); }
};

} // namespace quorvex
