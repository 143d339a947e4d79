#pragma once

namespace quorvex {

// Calls and call state: the ringing call, the call in progress, the call on hold, the call
// timer and the local call records join with the calls area.
struct CallsState {
    void endSession() {}
};

} // namespace quorvex
