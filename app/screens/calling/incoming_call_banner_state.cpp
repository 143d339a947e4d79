#include "screens/calling/incoming_call_banner_state.h"

#include "controller/api_service.h"

namespace quorvex {

IncomingCallBannerState::IncomingCallBannerState(QObject* parent)
    : ScreenState(parent)
{
}

void IncomingCallBannerState::controllerReplaced()
{
    QObject::disconnect(m_alertListener);
    QObject::disconnect(m_profileListener);
    QuorvexController* c = controller();
    m_crmChip = crmChip();
    if (!c)
        return;
    // The ring is the alert, on the call object. The CRM match is the dialling area's,
    // which notifies for the power dialer and at the start of each lookup too: only a
    // change of the chip it shows is a change here, so a ring is heard once.
    m_alertListener = connect(c->call(), &CallState::incomingCallAlertChanged, this, [this] {
        m_crmChip = crmChip();
        Q_EMIT changed();
    });
    m_profileListener = connect(c, &QuorvexController::diallingChanged, this, [this] {
        const QString chip = crmChip();
        if (chip == m_crmChip)
            return;
        m_crmChip = chip;
        Q_EMIT changed();
    });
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

QString IncomingCallBannerState::announcement() const
{
    if (!shown())
        return {};
    const QString name = callerName().trimmed();
    const QString number = callerNumber().trimmed();
    const QString who = name.isEmpty() || name == number ? number : name + QStringLiteral(", ") + number;
    return QStringLiteral("Incoming call from ") + who;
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
