/*
 * Reads the super administrator flag through the controller at every call and hands the configured
 * web address to the system browser.
 */
#include "screens/pbx/pbx_more_tab_state.h"

#include "config/app_config.h"
#include "controller/api_service.h"

#include <QDesktopServices>

namespace quorvex {

PbxMoreTabState::PbxMoreTabState(QObject* parent)
    : ScreenState(parent)
{
    follow({ControllerArea::Session});
}

bool PbxMoreTabState::isSuperAdmin() const
{
    const QuorvexController* c = controller();
    // Without a controller the viewer counts as an ordinary one.
    return c && c->isSuperAdminUser();
}

void PbxMoreTabState::openWebDashboard() { QDesktopServices::openUrl(AppConfig::webAppUrl()); }

} // namespace quorvex
