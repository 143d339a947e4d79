/*
 * Feeds the reports page in two ways: getters build card and pill values from the live-operations
 * area whenever they are read, while rebuildLists copies records into the three list models.
 * Replacing the controller connects the areas' change signals to that rebuild and runs it once.
 * The direction filter narrows only the call history, not the totals or the chart. Values derived
 * from the models, such as the record count and the chart scale, are current only after a rebuild,
 * so a rebuild has to come before `changed`.
 */
#include "screens/ops/reports_tab_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/liveops_area.h"
#include "screens/ops/ops_format.h"
#include "screens/ops/reports_rules.h"
#include "theme/pbx_palette.h"

namespace quorvex {

namespace {

QVariantMap pill(const QString& label, const QColor& tone)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("tone"), tone}};
}

QVariantMap card(const QString& title, const QString& value, const QString& caption, const QColor& tone,
                 const QString& icon)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("value"), value}, {QStringLiteral("caption"), caption},
            {QStringLiteral("tone"), tone},   {QStringLiteral("icon"), icon}};
}

} // namespace

ReportsTabState::ReportsTabState(QObject* parent)
    : ScreenState(parent)
{
    follow({ControllerArea::Session, ControllerArea::LiveOps});
    // A direction chip swaps most of the history: the rows shown take the new calls.
    m_calls.setLargeChange(RecordListModel::LargeChange::Rewrite);
}

void ReportsTabState::controllerReplaced()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // The unique connection keeps a repeated call for the same controller from rebuilding the
    // lists twice per signal. It works because the slot is a member function; a lambda could not
    // be checked for duplicates.
    connect(c->liveOps(), &LiveOpsArea::changed, this, &ReportsTabState::rebuildLists, Qt::UniqueConnection);
    // The leaderboard names agents as the directory does now: a rename shows at once.
    connect(c->admin(), &AdminArea::changed, this, &ReportsTabState::rebuildLists, Qt::UniqueConnection);
    // The areas may already hold data, so the lists are filled now and do not wait for the next
    // signal.
    rebuildLists();
}

void ReportsTabState::setDirectionFilter(const QString& filter)
{
    // Setting the same filter again does no rebuild and sends no signal.
    if (filter == m_directionFilter)
        return;
    m_directionFilter = filter;
    // The order matters: recordsText counts the rows of m_calls, so they must be replaced before
    // `changed` makes bindings read it. rebuildLists does not emit `changed` itself.
    rebuildLists();
    Q_EMIT changed();
}

bool ReportsTabState::isAdmin() const
{
    // Without a controller nobody is an administrator, which keeps the profit card hidden.
    return controller() && controller()->isAdminUser();
}

ReportsSummary ReportsTabState::summary() const
{
    const LiveOpsArea* area = liveOps();
    // While none has arrived: all zero with empty lists.
    return area && area->reportsSummary() ? *area->reportsSummary() : ReportsSummary();
}

QVariantList ReportsTabState::kpiCards() const
{
    const ReportsSummary s = summary();
    QVariantList cards;
    cards << card(QStringLiteral("ASR %"), QString::number(s.asrPct, 'f', 1) + QLatin1Char('%'),
                  QStringLiteral("Answer-Seizure Ratio"), StatusTone::good(), QStringLiteral("check_circle"));
    cards << card(QStringLiteral("ACD (Avg Duration)"), OpsFormat::minutesSeconds(s.acdSec),
                  QStringLiteral("%1s avg talk time").arg(s.acdSec), StatusTone::info(), QStringLiteral("timer"));
    // Administrators get four cards and others three, so the position of the volume card depends
    // on the role.
    if (isAdmin())
        cards << card(QStringLiteral("Net Carrier Profit"), ReportsRules::profitText(s.netCarrierProfit),
                      ReportsRules::wholeDollars(s.totalCarrierSpend) + QStringLiteral(" gross spend"),
                      StatusTone::outbound(), QStringLiteral("trending_up"));
    cards << card(QStringLiteral("Billable Volume"), QStringLiteral("%1m").arg(s.totalBillableMinutes),
                  QStringLiteral("%1 In • %2 Out").arg(s.totalInboundCalls).arg(s.totalOutboundCalls),
                  StatusTone::accent(), QStringLiteral("bar_chart"));
    return cards;
}

bool ReportsTabState::hasQuality() const
{
    return liveOps() && liveOps()->callQualityReport().has_value();
}

QString ReportsTabState::qualityTitle() const
{
    // Until a report arrives the title uses 14 days; afterwards it uses the report's own span.
    const qint64 days = hasQuality() ? liveOps()->callQualityReport()->days : 14;
    return QStringLiteral("Voice Call Quality (%1d MOS)").arg(days);
}

QString ReportsTabState::mosText() const
{
    // No report gives an empty text, whereas a report without an average gives "NO SAMPLES".
    return hasQuality() ? ReportsRules::mosText(liveOps()->callQualityReport()->avgMos) : QString();
}

QColor ReportsTabState::mosTone() const
{
    // A missing report and a missing average take the same path and get the tone of the default
    // score.
    return ReportsRules::mosTone(hasQuality() ? liveOps()->callQualityReport()->avgMos : std::nullopt);
}

QVariantList ReportsTabState::qualityPills() const
{
    if (!hasQuality())
        return {};
    const CallQualityReport& q = *liveOps()->callQualityReport();
    // Missing loss and jitter are shown as 0.0, and the same value picks the tone, so text and
    // colour cannot disagree.
    const double loss = q.avgLossPct.value_or(0.0);
    const double jitter = q.avgJitterMs.value_or(0.0);
    return {pill(QStringLiteral("%1 MEASURED").arg(q.measured), StatusTone::info()),
            pill(QStringLiteral("LOSS ") + QString::number(loss, 'f', 1) + QLatin1Char('%'), ReportsRules::lossTone(loss)),
            pill(QStringLiteral("JITTER ") + QString::number(jitter, 'f', 1) + QStringLiteral("ms"),
                 ReportsRules::jitterTone(jitter)),
            pill(QStringLiteral("%1 POOR CALLS").arg(q.poorCalls), ReportsRules::poorCallsTone(q.poorCalls))};
}

bool ReportsTabState::hasMultilingual() const
{
    return liveOps() && liveOps()->multilingualAnalytics().has_value();
}

QString ReportsTabState::crmLogsText() const
{
    return hasMultilingual() ? QStringLiteral("%1 CRM LOGS").arg(liveOps()->multilingualAnalytics()->crmLoggedCount)
                             : QString();
}

QVariantList ReportsTabState::sentimentPills() const
{
    QVariantList pills;
    if (!hasMultilingual())
        return pills;
    // Only the label is upper-cased; the tone is looked up with the stored word because that
    // lookup is case-sensitive.
    for (const auto& [word, count] : liveOps()->multilingualAnalytics()->sentimentCounts)
        pills << pill(QStringLiteral("%1: %2").arg(word.toUpper()).arg(count), ReportsRules::sentimentCountTone(word));
    return pills;
}

QVariantList ReportsTabState::languagePills() const
{
    QVariantList pills;
    if (!hasMultilingual())
        return pills;
    for (const auto& [language, count] : liveOps()->multilingualAnalytics()->languageCounts)
        pills << pill(QStringLiteral("%1 (%2)").arg(language).arg(count), StatusTone::accent());
    return pills;
}

int ReportsTabState::chartScale() const
{
    // The scale is 64-bit while the property is an int, so it is capped at the largest int before
    // the cast instead of wrapping. It reads the model's records, the same ones the bars are drawn
    // from.
    return int(std::min<qint64>(ReportsRules::chartScale(m_volume.records()), std::numeric_limits<int>::max()));
}

bool ReportsTabState::historyTooLarge() const
{
    const QuorvexController* c = controller();
    return c && c->liveOps()->cdrsTooLarge();
}

QString ReportsTabState::recordsText() const
{
    // Counts the rows left by the direction filter, not the whole history.
    return QStringLiteral("%1 RECORDS").arg(m_calls.rowCount());
}

void ReportsTabState::rebuildLists()
{
    const ReportsSummary s = summary();
    m_volume.setRecords(s.volumeSeries);
    // Names are replaced in a copy, leaving the area's summary as it arrived.
    QList<AgentLeaderboardEntry> leaders = s.agentLeaderboard;
    if (const QuorvexController* c = controller()) {
        for (AgentLeaderboardEntry& leader : leaders) {
            const QString name = c->extensionName(leader.extensionNumber);
            // An extension for which the directory gives no name keeps the name that came with the
            // summary.
            if (!name.isEmpty())
                leader.agentName = name;
        }
    }
    m_leaderboard.setRecords(std::move(leaders));
    // Stays empty when there is no live-operations area, so the model is cleared and old calls do
    // not linger.
    QList<CdrRecord> shown;
    if (const LiveOpsArea* area = liveOps())
        shown = ReportsRules::filterByDirection(area->cdrs(), m_directionFilter);
    m_calls.setRecords(std::move(shown));
}

void ReportsTabState::fetch()
{
    // The completion handler is empty because new data reaches the lists through the area's
    // `changed` signal, connected in controllerReplaced; the action itself only drives
    // `refreshing`.
    m_refresh.run([area = liveOps()] { return area->fetchReportsData(); }, [] {});
}

void ReportsTabState::refresh()
{
    fetch();
}

void ReportsTabState::callBack(const QString& number)
{
    // Without a controller the request is dropped silently.
    if (QuorvexController* c = controller())
        c->startOutboundCall(number);
}

} // namespace quorvex
