#pragma once

namespace quorvex {

// Live operations and reports: the snapshot, the report summary, the server call records and the quality reports join with this area.
struct LiveOpsState {
    void endSession() {}
};

} // namespace quorvex
