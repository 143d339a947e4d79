#include "screens/calling/incoming_call_banner_state.h"

namespace quorvex {

IncomingCallBannerState::IncomingCallBannerState(QObject* parent)
    : ScreenState(parent)
{
    followController();
}

void IncomingCallBannerState::controllerReplaced()
{
    QObject::disconnect(m_alertListener);
    // The alert notifies through the call object as well; the CRM match through the controller.
    if (QuorvexController* c = controller())
        m_alertListener = connect(c->call(), &CallState::incomingCallAlertChanged, this, &ScreenState::changed);
}

bool IncomingCallBannerState::shown() const
{
    return controller() && controller()->call()->incomingCallAlert().has_value();
}

QString IncomingCallBannerState::callerNumber() const
{
    return shown() ? controller()->call()->incomingCallAlert()->callerNumber : QString();
}

QString IncomingCallBannerState::callerName() const
{
    return shown() ? controller()->call()->incomingCallAlert()->callerName : QString();
}

QString IncomingCallBannerState::subtitle() const
{
    return shown() ? controller()->call()->incomingCallAlert()->subtitle : QString();
}

QString IncomingCallBannerState::crmChip() const
{
    return shown() ? crmChipText(controller()->crmCallerProfile()) : QString();
}

QString IncomingCallBannerState::crmChipText(const std::optional<CrmCallerProfile>& profile)
{
    if (!profile || !profile->matched)
        return {};
    return QStringLiteral("CRM: %1 • %2 prior calls").arg(profile->tier).arg(profile->totalCalls);
}

void IncomingCallBannerState::answer()
{
    if (QuorvexController* c = controller())
        c->answerIncomingCall(false);
}

void IncomingCallBannerState::answerWithVideo()
{
    if (QuorvexController* c = controller())
        c->answerIncomingCall(true);
}

void IncomingCallBannerState::decline()
{
    if (QuorvexController* c = controller())
        c->declineIncomingCall();
}

} // namespace quorvex
