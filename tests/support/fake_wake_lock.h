#pragma once

// A display wake lock that records what it is asked.

#include "platform/display_wake_lock.h"

#include <QStringList>

namespace quorvex::testing {

class RecordingWakeLock final : public DisplayWakeLock {
public:
    bool held = false;
    QStringList log; // "enable", "disable"

    void enable() override
    {
        held = true;
        log << QStringLiteral("enable");
    }
    void disable() override
    {
        held = false;
        log << QStringLiteral("disable");
    }
};

} // namespace quorvex::testing
