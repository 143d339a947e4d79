// Where the services meet the controller's other areas. The hooks whose area has not
// joined yet do nothing until it does.

#include "controller/api_service.h"

#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "services/voip_push_service.h"

namespace quorvex {

// Ties the phone services to the controller: it creates the native-call coordinator on first use,
// gives the push service its callbacks, and starts alert and SIP work without waiting for it. Push
// events travel from the callbacks set in _initVoipPush to the coordinator, which acts back on the
// controller through the three functions it was built with. Those callbacks hold a QPointer, so
// one that arrives after the controller is destroyed does nothing. Several hooks have empty bodies
// and return at once.
void QuorvexController::_cancelCallTimers() {}

void QuorvexController::_stopRinging()
{
    // Not awaited: the sign-out goes on in the same turn.
    m_callAlerts->stopRingingAndClearNotification();
}

void QuorvexController::_resetNativeCalls()
{
    // The coordinator exists only after its first use, so there may be nothing to reset.
    if (m_nativeCalls)
        m_nativeCalls->reset();
}

void QuorvexController::_disconnectSip()
{
    // Not awaited: the call is hung up, then the engine unregisters and closes.
    m_sipEngine->hangup();
    // Follows the hang-up because a call can only be ended in an orderly way while the engine is
    // still connected.
    m_sipEngine->disconnect();
}

void QuorvexController::_prepareCallAlerts() { m_callAlerts->initialize(); }

// Returns the one coordinator, creating it on the first call. m_nativeCalls owns it, so callers
// borrow the pointer and must not delete it.
NativeCallCoordinator* QuorvexController::_nativeCallsCoordinator()
{
    if (!m_nativeCalls) {
        // The functions below outlive this call; a QPointer turns null when the controller is
        // destroyed, which a captured this would not.
        QPointer<QuorvexController> self(this);
        m_nativeCalls = std::make_unique<NativeCallCoordinator>(
            m_voipPush,
            [self] {
                if (self)
                    self->_answerFromNativeScreen();
            },
            [self](const QString& sipCallId) {
                if (self)
                    self->_endCallFromPhoneScreen(sipCallId);
            },
            [self] {
                if (self)
                    self->_stopRinging();
            });
    }
    return m_nativeCalls.get();
}

void QuorvexController::_initVoipPush()
{
    QPointer<QuorvexController> self(this);
    // Created up front; the callbacks also fetch it through the same function, so they do not
    // depend on a stored pointer.
    _nativeCallsCoordinator();
    VoipPushService::Callbacks callbacks;
    callbacks.onCallAnswer = [self](const QString& uuid) {
        if (self)
            self->_nativeCallsCoordinator()->screenAnswered(uuid);
    };
    callbacks.onCallEnd = [self](const QString& uuid) {
        if (self)
            self->_nativeCallsCoordinator()->screenEnded(uuid);
    };
    callbacks.onCallExpired = [self](const QString& uuid) {
        if (self)
            self->_nativeCallsCoordinator()->screenExpired(uuid);
    };
    callbacks.onCallMute = [self](const QString& uuid, bool muted) {
        if (self)
            self->_syncNativeMute(uuid, muted);
    };
    callbacks.onIncomingVoipWake = [self](const QMap<QString, ChannelValue>& data) {
        if (!self)
            return;
        // A wake without a call_uuid still goes on, with empty text as its id. The coordinator
        // hears of the call before the SIP side is woken.
        const auto uuid = data.constFind(QStringLiteral("call_uuid"));
        self->_nativeCallsCoordinator()->wake(uuid == data.constEnd() ? QString() : uuid->textForm());
        self->_wakeSip();
    };
    // The tokens themselves are ignored here; their arrival only triggers
    // _registerMobilePushDevice().
    callbacks.onTokensUpdated = [self](const QString&, const QString&) {
        if (self)
            self->_registerMobilePushDevice();
    };
    // Not awaited: on the desktop nobody answers and the bridge stays unavailable.
    m_voipPush->initialize(std::move(callbacks));
}

void QuorvexController::_startNetworkSwitchMonitor() {}

QCoro::Task<void> QuorvexController::_loadSoftphoneProfiles()
{
    // The controller may be destroyed while the profiles load, so members are touched only after
    // self has been checked.
    QPointer<QuorvexController> self(this);
    const SoftphoneProfileData data = co_await m_profileStore->load();
    if (!self)
        co_return;
    // The three values come from one load and are replaced together in one turn, so the active id
    // always goes with the list it was stored with.
    m_softphoneSettings = data.settings;
    m_customSipProfiles = data.profiles;
    m_activeSipProfileId = data.activeProfileId;
}

void QuorvexController::_startPendingSipWake() {}

void QuorvexController::_startRefreshSideTasks() {}

std::vector<QCoro::Task<void>> QuorvexController::_startRefreshReads(bool isAdmin)
{
    // The empty list gives the refresh nothing to wait for, whatever the role.
    Q_UNUSED(isAdmin);
    return {};
}

void QuorvexController::_handleRealtimeWsEvent(const QString& event, const Json& data)
{
    Q_UNUSED(event);
    Q_UNUSED(data);
}

bool QuorvexController::_callInProgress() const
{
    // The engine's primary call until the controller keeps its own call state.
    return m_sipEngine && m_sipEngine->hasPrimaryCall();
}

void QuorvexController::_sendPushHeartbeat() {}

void QuorvexController::_startLiveOpsRead() {}

void QuorvexController::_syncNativeMute(const QString& uuid, bool muted)
{
    Q_UNUSED(uuid);
    Q_UNUSED(muted);
}

void QuorvexController::_wakeSip() {}

void QuorvexController::_registerMobilePushDevice() {}

void QuorvexController::_answerFromNativeScreen() {}

void QuorvexController::_endCallFromPhoneScreen(const QString& sipCallId) { Q_UNUSED(sipCallId); }

void QuorvexController::_handleSipRegistrationChanged(SipRegStatus status, std::optional<QString> message)
{
    Q_UNUSED(status);
    Q_UNUSED(message);
}

} // namespace quorvex
