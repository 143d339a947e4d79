// Live operations and reports.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the live-operations area: the live operations, then the reports.
void QuorvexController::_startLiveOpsRefreshReads(RefreshReads& reads) { Q_UNUSED(reads); }

// Fills in with the live-operations area.
void QuorvexController::_startLiveOpsRead() {}

} // namespace quorvex
