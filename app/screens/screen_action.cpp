/*
 * Does the bookkeeping behind run(): beginRun numbers a run and makes the action busy, and endRun
 * decides whether its answer is applied. The counters are shared with drop(), which writes off the
 * runs started so far. Changes are announced through the owner's changed signal.
 */
#include "screens/screen_action.h"

#include "controller/api_service.h"
#include "screens/screen_state.h"

namespace quorvex {

ScreenAction::ScreenAction(ScreenState* owner)
    : ScreenAction(owner, Rules{})
{
}

ScreenAction::ScreenAction(ScreenState* owner, Rules rules)
    : m_owner(owner)
    , m_state(owner)
    , m_rules(rules)
{
}

void ScreenAction::drop()
{
    // After runs 1 to 3 this becomes 3, so their late answers are refused while run 4 passes.
    m_dropBelow = m_latest;
    if (m_running == 0)
        return;
    m_running = 0;
    Q_EMIT m_state->changed();
}

QuorvexController* ScreenAction::beginRun()
{
    QuorvexController* controller = m_state->controller();
    if (!controller || (m_rules.overlap == Overlap::Refuse && busy()))
        return nullptr;
    ++m_latest;
    ++m_running;
    m_error.clear();
    Q_EMIT m_state->changed();
    return controller;
}

bool ScreenAction::endRun(quint64 request)
{
    // Must come before the countdown: drop() has already taken these runs out of m_running, and
    // counting them again would cancel a newer run's share.
    if (request <= m_dropBelow)
        return false;
    --m_running;
    // An older run's answer is dropped; it still counts down, so the action is busy while
    // anything it started is out.
    if (m_rules.overlap == Overlap::NewestWins && request != m_latest) {
        Q_EMIT m_state->changed();
        return false;
    }
    if (m_rules.showsError) {
        if (QuorvexController* controller = m_state->controller()) {
            const QVariant taken = controller->takeLastActionError();
            m_error = taken.isNull() ? QString() : taken.toString();
        }
    }
    return true;
}

void ScreenAction::notify() { Q_EMIT m_state->changed(); }

} // namespace quorvex
