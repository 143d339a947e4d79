/*
 * Turns the controller's live operations snapshot into the wallboard's texts and lists, and
 * decides when a new one is fetched. A tick or a pull only asks the area to fetch; the answer
 * comes back through the area's change signal, which leads to `read` and `applySnapshot`. The
 * texts are computed from `m_snapshot` at each reading, while the four list models are refilled
 * when it changes. `updatePolling` alone starts and stops the timer, so whatever alters one of its
 * conditions has to call it afterwards.
 */
#include "screens/ops/live_ops_tab_state.h"

#include "config/timing.h"
#include "controller/api_service.h"
#include "controller/liveops_area.h"
#include "screens/ops/live_ops_rules.h"
#include "screens/ops/ops_format.h"

#include <QWindow>

namespace quorvex {

LiveOpsTabState::LiveOpsTabState(QObject* parent)
    : ScreenState(parent)
{
    // Only the interval is set here; `updatePolling` starts the timer once the page is shown.
    m_timer.setInterval(Timing::of(Delay::LiveOpsPolling));
    connect(&m_timer, &QTimer::timeout, this, &LiveOpsTabState::tick);
}

// The timer goes with the state, so polling ends when the page does.
LiveOpsTabState::~LiveOpsTabState() = default;

void LiveOpsTabState::controllerReplaced()
{
    // Connections to the controller before this one are cut first, or its changes would still
    // reach this state.
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    // Not `follow`: a poll notifies every five seconds, and only the snapshot's texts and
    // rows read it; the page's own switches and flags need not be read again each time.
    QuorvexController* c = controller();
    if (c) {
        m_listeners << connect(c->liveOps(), &LiveOpsArea::changed, this, &LiveOpsTabState::read);
        m_listeners << connect(c, &QuorvexController::sessionChanged, this, &LiveOpsTabState::readRole);
        m_listeners << connect(c, &QuorvexController::lockChanged, this, &LiveOpsTabState::updatePolling);
    }
    // The signals tell only of later changes, so the current values are read once by hand. Without
    // a controller the role falls back to false and the timer stops.
    read();
    readRole();
    updatePolling();
}

void LiveOpsTabState::read()
{
    if (LiveOpsArea* area = liveOps())
        applySnapshot(area->liveOps());
}

void LiveOpsTabState::readRole()
{
    const bool admin = controller() && controller()->isAdminUser();
    if (admin == m_isAdmin)
        return;
    m_isAdmin = admin;
    Q_EMIT adminChanged();
}

// `m_hasSnapshot` lets the first snapshot through even when it equals the empty one held from
// construction, so `snapshotChanged` is sent for it too. The models are filled before the signal,
// so a handler finds lists and texts that agree.
void LiveOpsTabState::applySnapshot(const LiveOpsSnapshot& snapshot)
{
    // A fetch that failed notifies too, with the snapshot unchanged.
    if (m_hasSnapshot && snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    m_hasSnapshot = true;
    m_breaches.setRecords(m_snapshot.slaBreaches);
    m_inbound.setRecords(m_snapshot.inboundCalls);
    m_outbound.setRecords(m_snapshot.outboundCalls);
    fillAgents();
    Q_EMIT snapshotChanged();
}

// Filters the held snapshot, so a new filter needs no fetch. `agentsPill` counts the unfiltered
// list: with 12 agents of whom 3 are "Paused", that filter leaves 3 rows under a count of 12.
void LiveOpsTabState::fillAgents() { m_agents.setRecords(LiveOpsRules::filterAgents(m_snapshot.agents, m_presenceFilter)); }

// --- texts ---------------------------------------------------------------------------------

QString LiveOpsTabState::watchdogPill() const { return LiveOpsRules::watchdogPill(m_snapshot.watchdogStatus); }

QString LiveOpsTabState::slaPill() const { return LiveOpsRules::slaPill(m_snapshot.slaThresholdSec); }

QString LiveOpsTabState::breachHeading() const
{
    return LiveOpsRules::breachHeading(int(m_snapshot.slaBreaches.size()), m_snapshot.slaThresholdSec);
}

QString LiveOpsTabState::slaValue() const { return LiveOpsRules::percent(m_snapshot.slaPct); }

QString LiveOpsTabState::asrValue() const { return LiveOpsRules::percent(m_snapshot.asrPct); }

QString LiveOpsTabState::waitValue() const { return OpsFormat::minutesSeconds(m_snapshot.avgQueueWaitSec); }

// The sum of both directions: 3 inbound and 2 outbound calls give "5".
QString LiveOpsTabState::channelsValue() const
{
    return QString::number(m_snapshot.inboundCalls.size() + m_snapshot.outboundCalls.size());
}

QString LiveOpsTabState::channelsCaption() const
{
    return LiveOpsRules::channelsCaption(int(m_snapshot.inboundCalls.size()), int(m_snapshot.outboundCalls.size()));
}

QString LiveOpsTabState::inboundPill() const
{
    return LiveOpsRules::countPill(int(m_snapshot.inboundCalls.size()), QStringLiteral("ACTIVE"));
}

QString LiveOpsTabState::outboundPill() const
{
    return LiveOpsRules::countPill(int(m_snapshot.outboundCalls.size()), QStringLiteral("ACTIVE"));
}

QString LiveOpsTabState::agentsPill() const
{
    return LiveOpsRules::countPill(int(m_snapshot.agents.size()), QStringLiteral("AGENTS"));
}

// --- the poll ------------------------------------------------------------------------------

bool LiveOpsTabState::windowShows(int visibility)
{
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

// The closing signal is needed even when polling stays as it was, as in a change from windowed to
// maximised. The initial value 0 is `QWindow::Hidden`, so the poll rests until the page reports a
// real visibility.
void LiveOpsTabState::setWindowVisibility(int visibility)
{
    if (visibility == m_windowVisibility)
        return;
    m_windowVisibility = visibility;
    updatePolling();
    Q_EMIT changed();
}

void LiveOpsTabState::pageShown()
{
    if (m_shown)
        return;
    m_shown = true;
    // On the next turn, so the page draws what is held first; a page gone by then takes
    // the timer along and fetches nothing.
    QTimer::singleShot(0, this, [this] {
        // By this turn `updatePolling` below has run, so an active timer means that the window
        // shows and the app is unlocked. Without this call the first fetch would wait a whole
        // interval.
        if (m_timer.isActive())
            tick();
    });
    updatePolling();
}

void LiveOpsTabState::updatePolling()
{
    const QuorvexController* c = controller();
    const bool run = m_shown && c && windowShows(m_windowVisibility) && !c->appLocked();
    // Returning when nothing changes matters: `start` on a running timer would begin its interval
    // anew and put off the next tick.
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT changed();
}

void LiveOpsTabState::tick()
{
    // Paused, the timer keeps running and only the fetch is skipped; a slow fetch still out
    // (the poll's or a pull's) is not joined by another.
    if (!m_autoRefresh || fetching())
        return;
    // The completion handler is empty because the snapshot arrives through the area's change
    // signal.
    m_poll.run([area = liveOps()] { return area->fetchLiveOps(); }, [] {});
}

// A separate action from the poll's, so `refreshing` is true for a pull only, while `fetching`
// covers both and holds ticks back.
void LiveOpsTabState::refresh()
{
    m_pull.run([area = liveOps()] { return area->fetchLiveOps(); }, [] {});
}

void LiveOpsTabState::toggleAutoRefresh()
{
    m_autoRefresh = !m_autoRefresh;
    Q_EMIT changed();
}

// Words outside `filterWords` are ignored, so the held filter is one of the chips. The snapshot's
// texts do not depend on it, hence `changed` and not `snapshotChanged`.
void LiveOpsTabState::setPresenceFilter(const QString& filter)
{
    if (filter == m_presenceFilter || !LiveOpsRules::filterWords().contains(filter))
        return;
    m_presenceFilter = filter;
    fillAgents();
    Q_EMIT changed();
}

// --- actions -------------------------------------------------------------------------------

void LiveOpsTabState::intercept(const LiveCallItem& call)
{
    if (QuorvexController* c = controller())
        c->startOutboundCall(call.caller, LiveOpsRules::interceptLabel(call));
}

void LiveOpsTabState::coachJoin(const LiveCallItem& call)
{
    // An agent without digits gives an empty number, and the controller places no call.
    if (QuorvexController* c = controller())
        c->startOutboundCall(LiveOpsRules::agentDialNumber(call.agent), LiveOpsRules::coachLabel(call));
}

void LiveOpsTabState::supervise(const LiveCallItem& call, const QString& action)
{
    // The id is copied because `call` is a reference that the request may outlive.
    const QString uuid = call.uuid;
    m_supervise.run([area = liveOps(), action, uuid] { return area->sendSupervisorCallAction(action, uuid); },
                    [this](QString text) {
                        if (!text.isEmpty())
                            Q_EMIT noticeRequested(text);
                    });
}

void LiveOpsTabState::saveSlaThreshold(const QString& text, int current)
{
    if (!m_isAdmin)
        return;
    // With 60 as the current threshold, "abc" gives 60, "5" gives 10 and "4000" gives 1800. The
    // shown threshold stays the snapshot's until a new snapshot brings another.
    const int value = LiveOpsRules::slaDialogValue(text, current);
    m_sla.run([area = liveOps(), value] { return area->updateSlaThreshold(value); },
              [this](QString message) {
                  if (!message.isEmpty())
                      Q_EMIT noticeRequested(message);
              });
}

void LiveOpsTabState::setAgentPresence(const QString& extension, const QString& status)
{
    if (LiveOpsArea* area = liveOps())
        area->updateAgentStatus(extension, status);
}

} // namespace quorvex
