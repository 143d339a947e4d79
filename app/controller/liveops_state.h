#pragma once

#include "models/live_ops_models.h"
#include "models/ops_models.h"

#include <QList>

#include <optional>

namespace quorvex {

// Live operations and reports as last read from the service. Each value is replaced whole
// by its read; a failed read leaves it as it was.
struct LiveOpsState {
    std::optional<LiveOpsSnapshot> liveOps;  // none until the first snapshot: `liveOps` shows a placeholder
    std::optional<ReportsSummary> reportsSummary;
    QList<CdrRecord> serverCdrs;             // the service's call history, in its order
    bool cdrsTooLarge = false;               // its last answer was too large to read
    std::optional<CallQualityReport> callQualityReport;
    std::optional<MultilingualAnalyticsSummary> multilingualAnalytics;

    // Nothing of one session's operations may show in the next (another user, maybe
    // another company), the two analytics summaries included.
    void endSession() { *this = LiveOpsState(); }
};

} // namespace quorvex
