// Where the services that join the controller later are wired in. Each hook is a no-op
// until its service lands.

#include "services/api_service.h"

namespace quorvex {

void QuorvexController::_cancelCallTimers() {}

void QuorvexController::_stopRinging() {}

void QuorvexController::_resetNativeCalls() {}

void QuorvexController::_disconnectSip() {}

void QuorvexController::_prepareCallAlerts() {}

void QuorvexController::_initVoipPush() {}

void QuorvexController::_startNetworkSwitchMonitor() {}

void QuorvexController::_loadSoftphoneProfiles() {}

void QuorvexController::_startPendingSipWake() {}

void QuorvexController::_startRefreshSideTasks() {}

std::vector<QCoro::Task<void>> QuorvexController::_startRefreshReads(bool isAdmin)
{
    Q_UNUSED(isAdmin);
    return {};
}

void QuorvexController::_handleRealtimeWsEvent(const QString& event, const Json& data)
{
    Q_UNUSED(event);
    Q_UNUSED(data);
}

} // namespace quorvex
