/*
 * Drives the small bar that stands in for the call overlay while a call is active and the overlay
 * is collapsed. Listeners on the controller's call object announce changes of the call, its
 * seconds and the overlay, and the getters then read the current values again. The bar's actions
 * only pass requests to the controller.
 */
#include "screens/calling/minimized_call_bar_state.h"

#include "controller/api_service.h"

namespace quorvex {

MinimizedCallBarState::MinimizedCallBarState(QObject* parent)
    : ScreenState(parent)
{
}

void MinimizedCallBarState::controllerReplaced()
{
    // Drops the old call object's listeners before new ones are added; otherwise they would pile
    // up with each replacement and the old call would still refresh the bar.
    for (const QMetaObject::Connection& c : m_listeners)
        QObject::disconnect(c);
    m_listeners.clear();
    QuorvexController* c = controller();
    if (!c)
        return;
    // The timer ticks through the call object alone, not through the controller.
    CallState* call = c->call();
    m_listeners << connect(call, &CallState::activeCallChanged, this, &ScreenState::changed)
                << connect(call, &CallState::callSecondsChanged, this, &ScreenState::changed)
                << connect(call, &CallState::callOverlayExpandedChanged, this, &ScreenState::changed);
}

bool MinimizedCallBarState::shown() const
{
    return controller() && controller()->call()->activeCall() && !controller()->call()->callOverlayExpanded();
}

bool MinimizedCallBarState::onHold() const
{
    const auto call = controller() ? controller()->call()->activeCall() : std::nullopt;
    // Held from either side counts as on hold.
    return call && (call->isOnHold || call->isHeldByRemote);
}

QString MinimizedCallBarState::line() const
{
    if (!controller() || !controller()->call()->activeCall())
        return {};
    return lineText(*controller()->call()->activeCall(), controller()->formattedCallTimer());
}

QString MinimizedCallBarState::lineText(const ActiveSoftphoneCall& call, const QString& timer)
{
    // An incoming call from 101 at 00:42 reads "INBOUND • 101 (00:42)".
    QString text = QStringLiteral("%1 • %2 (%3)")
                       .arg(call.isIncoming ? QStringLiteral("INBOUND") : QStringLiteral("OUTBOUND"), call.number, timer);
    // The user's own hold comes first: when both sides hold, only "ON HOLD" is added.
    if (call.isOnHold)
        text += QStringLiteral(" • ON HOLD");
    else if (call.isHeldByRemote)
        text += QStringLiteral(" • Held by the other party");
    return text;
}

void MinimizedCallBarState::expand()
{
    // Expanding the overlay makes shown() false, so the bar goes away through the overlay listener
    // without being hidden here.
    if (QuorvexController* c = controller())
        c->setCallOverlayExpanded(true);
}

void MinimizedCallBarState::hangUp()
{
    if (QuorvexController* c = controller())
        c->hangupCall();
}

} // namespace quorvex
