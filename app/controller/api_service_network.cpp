// The network monitor, call-quality telemetry and the network warning.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the network area.
void QuorvexController::_startNetworkSwitchMonitor() {}

} // namespace quorvex
