#pragma once

namespace quorvex {

// Network monitor and call-quality telemetry: the connectivity label and the monitor's bookkeeping join with this area.
struct NetworkState {
    void endSession() {}
};

} // namespace quorvex
