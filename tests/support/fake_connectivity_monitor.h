#pragma once

// A connectivity monitor the test drives: it answers what `current` holds and reports the
// changes the test makes.

#include "platform/connectivity_monitor.h"

namespace quorvex::testing {

class FakeConnectivityMonitor final : public ConnectivityMonitor {
public:
    std::optional<QList<ConnectivityKind>> current; // nothing: the platform cannot tell
    bool watchable = true;                          // false: changes cannot be followed
    int checks = 0;
    int watches = 0;

    QCoro::Task<std::optional<QList<ConnectivityKind>>> checkConnectivity() override
    {
        ++checks;
        std::optional<QList<ConnectivityKind>> answer = current;
        co_return answer;
    }
    bool watch() override
    {
        ++watches;
        return watchable;
    }

    // The platform reports a change.
    void change(const QList<ConnectivityKind>& kinds)
    {
        current = kinds;
        Q_EMIT connectivityChanged(kinds);
    }
};

} // namespace quorvex::testing
