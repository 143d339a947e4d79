// PBX administration: the hub's lists and their writes.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the administration area: the PBX hub's lists. Their read ends by
// registering the softphone with what they hold; until they land, the refresh registers
// straight away.
void QuorvexController::_startAdminRefreshReads(RefreshReads& reads)
{
    Q_UNUSED(reads);
    _registerActiveSipExtension(); // not awaited
}

} // namespace quorvex
