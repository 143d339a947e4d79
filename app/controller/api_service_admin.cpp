// PBX administration: the hub's lists and their writes.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the administration area: the PBX hub's lists.
void QuorvexController::_startAdminRefreshReads(RefreshReads& reads) { Q_UNUSED(reads); }

} // namespace quorvex
