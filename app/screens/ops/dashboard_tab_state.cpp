#include "screens/ops/dashboard_tab_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"
#include "screens/ops/dashboard_rules.h"
#include "widgets/call_row.h"

#include <QTime>
#include <QTimer>

namespace quorvex {

DashboardTabState::DashboardTabState(QObject* parent)
    : ScreenState(parent)
{
    // The greeting's name, the unread counts, the notices' features and the voicemail
    // count; the calls and their badge are connected below.
    follow({ControllerArea::Session, ControllerArea::Realtime, ControllerArea::Directory});
    follow({BillingPart::Voicemail});
}

DashboardTabState::~DashboardTabState() = default;

void DashboardTabState::controllerReplaced()
{
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    QuorvexController* c = controller();
    if (c) {
        // The live-operations area merges this device's records into the service's and
        // notifies for both.
        m_listeners << connect(c->liveOps(), &LiveOpsArea::changed, this, &DashboardTabState::fillRecent);
        m_listeners << connect(c->call(), &CallState::missedCallBadgeChanged, this, &ScreenState::changed);
    }
    fillRecent();
}

void DashboardTabState::fillRecent()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    QList<CdrRecord> records = c->liveOps()->cdrs();
    if (records.size() > DashboardRules::kRecentShown)
        records.resize(DashboardRules::kRecentShown);
    m_recent.setRecords(std::move(records));
}

// --- texts ---------------------------------------------------------------------------------

QString DashboardTabState::greeting() const
{
    const QuorvexController* c = controller();
    QString name;
    if (c && c->user())
        name = c->user()->name;
    // The hour is read at each rebuild, so the greeting turns with the next notification.
    return DashboardRules::greeting(QTime::currentTime(), name);
}

QString DashboardTabState::summary() const
{
    const QuorvexController* c = controller();
    if (!c)
        return DashboardRules::summary(0, 0, 0);
    return DashboardRules::summary(c->call()->missedCallBadge(), c->billing()->unreadVoicemailCount(),
                                   c->unreadMessagesCount() + c->teamUnreadTotal());
}

int DashboardTabState::chatBadge() const { return controller() ? controller()->teamUnreadTotal() : 0; }

int DashboardTabState::messagesBadge() const { return controller() ? controller()->unreadMessagesCount() : 0; }

bool DashboardTabState::dndOn() const { return controller() && controller()->dndEnabled(); }

QString DashboardTabState::forwardTo() const { return controller() ? controller()->forwardTo() : QString(); }

QString DashboardTabState::forwardNotice() const { return DashboardRules::forwardNotice(forwardTo()); }

// --- actions -------------------------------------------------------------------------------

void DashboardTabState::pageShown()
{
    if (m_shown)
        return;
    m_shown = true;
    // After the first frame: the page draws what the controller holds, then reads; the page
    // shows nothing of it but what the controller notifies.
    QTimer::singleShot(0, this, [this] {
        m_started = true;
        if (!m_first.run([](QuorvexController& c) { return c.refreshAllData(); }, [] {}))
            Q_EMIT changed();
    });
}

void DashboardTabState::refresh()
{
    m_pull.run([](QuorvexController& c) { return c.refreshAllData(); }, [] {});
}

void DashboardTabState::toggleDnd()
{
    m_dnd.run([](QuorvexController& c) { return c.toggleDnd(); }, [] {});
}

void DashboardTabState::callNumber(const QString& number, const QVariant& label)
{
    if (QuorvexController* c = controller())
        c->startOutboundCall(number, CallRowRules::callLabel(label));
}

} // namespace quorvex
