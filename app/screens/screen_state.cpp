/*
 * Ties a screen's state to its controller and turns the notifications of chosen areas into the
 * single changed signal. The follow calls only fill two lists; setController makes the connections
 * from them, which is why they belong in the constructor: an area added later is not connected
 * until another controller is set. The connections are stored so that a switch can undo them. The
 * accessors give the controller's parts, or null without a controller.
 */
#include "screens/screen_state.h"

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"

namespace quorvex {

ScreenState::ScreenState(QObject* parent)
    : QObject(parent)
{
}

// Null before one is set and again after the controller is destroyed, because the member is a
// QPointer.
QuorvexController* ScreenState::controller() const { return m_controller; }

void ScreenState::follow(std::initializer_list<ControllerArea> areas)
{
    for (const ControllerArea area : areas) {
        // The calls area notifies through the call's own fields.
        Q_ASSERT(area != ControllerArea::Calls);
        // A repeated entry would be connected twice, and changed would fire twice for one
        // notification.
        if (!m_follow.contains(area))
            m_follow.append(area);
    }
}

void ScreenState::follow(std::initializer_list<BillingPart> parts)
{
    for (const BillingPart part : parts) {
        // Repeats are found within this list only; a state that also follows the whole Billing
        // area gets both kinds of connection.
        if (!m_followBilling.contains(part))
            m_followBilling.append(part);
    }
}

namespace {

// The signal that says the area changed: the area object's, or the root's own.
QMetaObject::Connection followArea(QuorvexController* c, ControllerArea area, ScreenState* state)
{
    using C = QuorvexController;
    // Takes the signal as a member pointer, so the root's own areas differ only in their argument.
    // With state as the receiver, Qt ends the connection when the state is destroyed.
    const auto to = [c, state](void (C::*signal)()) { return QObject::connect(c, signal, state, &ScreenState::changed); };
    switch (area) {
    case ControllerArea::Core: return to(&C::coreChanged);
    case ControllerArea::Startup: return to(&C::startupChanged);
    case ControllerArea::Session: return to(&C::sessionChanged);
    case ControllerArea::Security: return to(&C::securityChanged);
    case ControllerArea::Lock: return to(&C::lockChanged);
    case ControllerArea::Sip: return to(&C::sipChanged);
    // In a build without asserts this area can get here; it gives the empty connection returned at
    // the end.
    case ControllerArea::Calls: break;
    case ControllerArea::CallOps: return to(&C::callOpsChanged);
    case ControllerArea::Network: return to(&C::networkChanged);
    case ControllerArea::Dialling: return to(&C::diallingChanged);
    case ControllerArea::Realtime: return to(&C::realtimeChanged);
    case ControllerArea::Directory: return to(&C::directoryChanged);
    case ControllerArea::Admin:
        return QObject::connect(c->admin(), &AdminArea::changed, state, &ScreenState::changed);
    case ControllerArea::LiveOps:
        return QObject::connect(c->liveOps(), &LiveOpsArea::changed, state, &ScreenState::changed);
    case ControllerArea::Billing:
        return QObject::connect(c->billing(), &BillingArea::changed, state, &ScreenState::changed);
    case ControllerArea::Ai:
        return QObject::connect(c->ai(), &AiArea::changed, state, &ScreenState::changed);
    }
    return {};
}

} // namespace

void ScreenState::setController(QuorvexController* controller)
{
    if (m_controller == controller)
        return;
    // Undoes only what the follow lists led to. Listeners that a subclass connected itself are its
    // own to drop in controllerReplaced().
    for (const QMetaObject::Connection& follower : std::as_const(m_followers))
        QObject::disconnect(follower);
    m_followers.clear();
    m_controller = controller;
    // The state's own listeners first: what it rebuilds on an area's notification (a list
    // model, a count) is in place when `changed` makes the screen read it.
    controllerReplaced();
    if (controller) {
        for (const ControllerArea area : std::as_const(m_follow))
            m_followers.append(followArea(controller, area, this));
        for (const BillingPart part : std::as_const(m_followBilling))
            m_followers.append(QObject::connect(controller->billing(), BillingArea::signalOf(part), this, &ScreenState::changed));
    }
    Q_EMIT controllerChanged();
    // Also fires when the controller became null, so a screen that follows an area reads its
    // properties again without one. A state that follows nothing gets controllerChanged alone.
    if (!m_follow.isEmpty() || !m_followBilling.isEmpty())
        Q_EMIT changed();
}

// Like the accessors below, it tests the QPointer at the time of the call, so a destroyed
// controller gives null.
CallState* ScreenState::call() const { return m_controller ? m_controller->call() : nullptr; }

AdminArea* ScreenState::admin() const { return m_controller ? m_controller->admin() : nullptr; }

LiveOpsArea* ScreenState::liveOps() const { return m_controller ? m_controller->liveOps() : nullptr; }

BillingArea* ScreenState::billing() const { return m_controller ? m_controller->billing() : nullptr; }

AiArea* ScreenState::ai() const { return m_controller ? m_controller->ai() : nullptr; }

std::unique_ptr<AudioBytesPlayer> ScreenState::makeAudioPlayer() const
{
    return m_controller ? m_controller->makeAudioBytesPlayer() : nullptr;
}

} // namespace quorvex
