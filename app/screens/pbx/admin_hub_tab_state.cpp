/*
 * Turns the controller's live calls, extensions and numbers into the texts of the administration
 * home. Nothing is cached here: each getter reads the controller again, and without a controller
 * the counts are zero.
 */
#include "screens/pbx/admin_hub_tab_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/liveops_area.h"

namespace quorvex {

AdminHubTabState::AdminHubTabState(QObject* parent)
    : ScreenState(parent)
{
    // The live snapshot, the extensions and the numbers.
    follow({ControllerArea::LiveOps, ControllerArea::Admin});
}

AdminHubTabState::~AdminHubTabState() = default;

int AdminHubTabState::liveCount() const
{
    const QuorvexController* c = controller();
    if (!c)
        return 0;
    // One snapshot serves both sizes, so the sum belongs to a single moment: 2 inbound and 3
    // outbound calls give 5.
    const LiveOpsSnapshot snapshot = c->liveOps()->liveOps();
    return int(snapshot.inboundCalls.size() + snapshot.outboundCalls.size());
}

QString AdminHubTabState::extensionsLine() const
{
    const QuorvexController* c = controller();
    return count(c ? c->admin()->extensions().size() : 0, QStringLiteral("extension"), QStringLiteral("extensions"));
}

QString AdminHubTabState::numbersLine() const
{
    const QuorvexController* c = controller();
    return count(c ? c->admin()->dids().size() : 0, QStringLiteral("number"), QStringLiteral("numbers"));
}

QString AdminHubTabState::count(qsizetype n, const QString& singular, const QString& plural)
{
    // Only exactly one takes the singular: "1 extension", but "0 extensions" and "2 extensions".
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

QString AdminHubTabState::liveLineFor(int live)
{
    // Zero gets a sentence of its own instead of "0 calls right now".
    if (live <= 0)
        return QStringLiteral("No calls right now");
    return QString::number(live) + (live == 1 ? QStringLiteral(" call right now") : QStringLiteral(" calls right now"));
}

void AdminHubTabState::refresh()
{
    // The completion callback is empty because the getters read the refreshed data from the
    // controller themselves.
    m_pull.run([](QuorvexController& c) { return c.refreshAllData(); }, [] {});
}

} // namespace quorvex
