#pragma once

#include "platform/app_lifecycle.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvex {

// The biometric app lock, the time the app went to the background and a waiting dial link.
struct LockState {
    bool biometricUnlock = false;
    bool biometricSensitiveActions = false;
    int autoLockMinutes = 5; // 0 = never
    bool appLocked = false;
    std::optional<QDateTime> backgroundedAt;
    std::optional<QString> pendingDial;
    AppLifecycleState lifecycleState = AppLifecycleState::resumed; // as last reported

    // The lock and its settings outlive the session; a waiting number does not.
    void endSession() { pendingDial.reset(); }
};

} // namespace quorvex
