#pragma once

#include <QStringList>

namespace quorvex {

// Two-step sign-in as the service last reported it.
struct SecurityState {
    bool twoFactorEnabled = false;
    QStringList backupCodes; // taken over (and emptied) by the setup sheet

    // The two-step flags outlive the session.
    void endSession() {}
};

} // namespace quorvex
