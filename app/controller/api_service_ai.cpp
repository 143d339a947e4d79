// AI control, advanced operations, vendor AI and the group-meeting pass-throughs.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the AI area: country capabilities and the group-meeting configuration.
void QuorvexController::_startAiRefreshReads(RefreshReads& reads) { Q_UNUSED(reads); }

} // namespace quorvex
