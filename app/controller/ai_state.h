#pragma once

namespace quorvex {

// Capabilities and group-meeting configuration join with the AI area.
struct AiState {
    void endSession() {}
};

} // namespace quorvex
