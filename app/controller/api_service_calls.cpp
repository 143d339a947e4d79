// Calls: the ringing call, the call in progress, the call timers, ringing and the native
// call screen.

#include "controller/api_service.h"

#include "services/call_alert_service.h"
#include "services/native_call_coordinator.h"
#include "services/sip_engine.h"

namespace quorvex {

// The call callbacks of the SIP engine (connected, connecting, ended, ringing, incoming,
// waiting, hold, mute, video, consult, held call resumed, secondary call ended, quality
// sample) bind here as the calls area joins.
void QuorvexController::_bindCallCallbacks(SipEngineCallbacks& callbacks) { Q_UNUSED(callbacks); }

NativeCallCoordinator* QuorvexController::_nativeCallsCoordinator()
{
    if (!m_nativeCalls) {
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

bool QuorvexController::_callInProgress() const
{
    // The engine's primary call until the calls area keeps its own call state.
    return m_sipEngine && m_sipEngine->hasPrimaryCall();
}

void QuorvexController::_stopRinging()
{
    // Not awaited: the sign-out goes on in the same turn.
    m_callAlerts->stopRingingAndClearNotification();
}

void QuorvexController::_resetNativeCalls()
{
    if (m_nativeCalls)
        m_nativeCalls->reset();
}

// The hooks below fill in with the calls area (the call ticker and auto-answer timer,
// answering and ending from the native call screen).

void QuorvexController::_cancelCallTimers() {}

void QuorvexController::_answerFromNativeScreen() {}

void QuorvexController::_endCallFromPhoneScreen(const QString& sipCallId) { Q_UNUSED(sipCallId); }

} // namespace quorvex
