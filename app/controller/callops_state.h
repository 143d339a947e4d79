#pragma once

namespace quorvex {

// In-call operations: the audio output label joins with this area.
struct CallOpsState {
    void endSession() {}
};

} // namespace quorvex
