// SIP registration, the custom SIP accounts, the softphone settings and the push device.

#include "controller/api_service.h"

#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"

namespace quorvex {

void QuorvexController::_bindSipCallbacks(SipEngineCallbacks& callbacks)
{
    QPointer<QuorvexController> self(this);
    callbacks.onRegistrationChanged = [self](SipRegStatus status, std::optional<QString> message) {
        if (self)
            self->_handleSipRegistrationChanged(status, std::move(message));
    };
}

QCoro::Task<void> QuorvexController::_loadSoftphoneProfiles()
{
    QPointer<QuorvexController> self(this);
    const SoftphoneProfileData data = co_await m_profileStore->load();
    if (!self)
        co_return;
    m_sip.softphoneSettings = data.settings;
    m_sip.customSipProfiles = data.profiles;
    m_sip.activeSipProfileId = data.activeProfileId;
}

void QuorvexController::_disconnectSip()
{
    // Not awaited: the call is hung up, then the engine unregisters and closes.
    m_sipEngine->hangup();
    m_sipEngine->disconnect();
}

// The hooks below fill in with the SIP area (registration status, the pending wake, the
// push device).

void QuorvexController::_handleSipRegistrationChanged(SipRegStatus status, std::optional<QString> message)
{
    Q_UNUSED(status);
    Q_UNUSED(message);
}

void QuorvexController::_startPendingSipWake() {}

void QuorvexController::_clearPendingSipWake() {}

void QuorvexController::_wakeSip() {}

void QuorvexController::_registerMobilePushDevice() {}

void QuorvexController::_sendPushHeartbeat() {}

// Fills in with the SIP area; the hub load starts it after each load.
QCoro::Task<void> QuorvexController::_registerActiveSipExtension() { co_return; }

} // namespace quorvex
