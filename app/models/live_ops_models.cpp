/*
 * Builds the wallboard snapshot and the reports summary from the service's JSON answers. Each
 * value is looked up through an alias chain, then, for the summary and snapshot figures, passed
 * through a records helper or a clamp before it is stored. Lists go through arrayOf, which settles
 * on one key, and then become records element by element. The snapshot merges two answers, either
 * of which may be absent, and falls back on counts the caller already holds.
 */
#include "models/live_ops_models.h"

#include <algorithm>

namespace quorvex {

namespace {

// The first present, non-null value of the chain, as its text form (untrimmed).
QString textOf(const Json& obj, std::initializer_list<std::string_view> keys, const QString& fallback)
{
    // An empty or blank string is present and is returned as it stands, where pickStr would trim
    // it and give the fallback.
    return asOptStr(json::pick(obj, keys)).value_or(fallback);
}

// The first present, non-null value of the chain decides: its object elements when it is
// an array, nothing otherwise (a later key is not consulted).
const Json* arrayOf(const Json& obj, std::initializer_list<std::string_view> keys)
{
    const Json* value = json::pick(obj, keys);
    // The pointer leads into obj, so obj must stay alive while the array is read.
    return value && value->is_array() ? value : nullptr;
}

template <class T>
QList<T> listOf(const Json& obj, std::initializer_list<std::string_view> keys)
{
    const Json* array = arrayOf(obj, keys);
    return array ? recordsFromJson<T>(*array) : QList<T>();
}

// Separate from listOf because each element also needs the direction, which comes from the key it
// was listed under and not from the element.
QList<LiveCallItem> callsOf(const Json& obj, std::initializer_list<std::string_view> keys, const QString& direction)
{
    QList<LiveCallItem> calls;
    const Json* array = arrayOf(obj, keys);
    if (!array)
        return calls;
    // Elements that are no objects are skipped, so the list can be shorter than the array.
    for (const auto& item : *array)
        if (item.is_object())
            calls.append(LiveCallItem::fromJson(item, direction));
    return calls;
}

} // namespace

VolumeBarPoint VolumeBarPoint::fromJson(const Json& json)
{
    VolumeBarPoint p;
    p.label = textOf(json, {"label", "day", "hour", "period"}, QStringLiteral("Day"));
    // The chain passes over null but stops at 0: {"inbound": 0, "inbound_calls": 7} gives 0. The
    // same holds for an unreadable value, which ends as the fallback 0.
    p.inbound = pickInt(json, {"inbound", "inbound_calls"});
    p.outbound = pickInt(json, {"outbound", "outbound_calls"});
    return p;
}

AgentLeaderboardEntry AgentLeaderboardEntry::fromJson(const Json& json)
{
    AgentLeaderboardEntry e;
    e.extensionNumber = textOf(json, {"extension_number", "extension", "ext"}, QString());
    e.agentName = textOf(json, {"agent_name", "name"}, QStringLiteral("Agent"));
    e.inboundAnswered = pickInt(json, {"inbound_answered", "inbound", "answered"});
    e.outboundConnected = pickInt(json, {"outbound_connected", "outbound"});
    e.avgTalkSec = pickInt(json, {"avg_talk_sec", "acd_sec", "avg_duration"});
    e.slaPct = pickDouble(json, {"sla_pct", "sla_score", "csat"});
    return e;
}

ReportsSummary ReportsSummary::fromJson(const Json& json)
{
    ReportsSummary s;
    // The helper runs after the fallback has been applied, so a missing figure goes through it as
    // 0.
    s.asrPct = records::percent(pickDouble(json, {"asrPct", "asr_pct", "asr"}));
    s.acdSec = records::count(pickInt(json, {"acdSec", "acd_sec", "avg_duration_sec"}));
    s.netCarrierProfit = records::money(pickDouble(json, {"netCarrierProfit", "net_profit", "margin_usd"}));
    s.totalCarrierSpend = records::money(pickDouble(json, {"totalCarrierSpend", "total_spend", "total_revenue"}));
    s.totalInboundCalls = records::count(pickInt(json, {"totalInboundCalls", "inbound_calls"}));
    s.totalOutboundCalls = records::count(pickInt(json, {"totalOutboundCalls", "outbound_calls"}));
    s.totalBillableMinutes = records::count(pickInt(json, {"totalBillableMinutes", "total_minutes"}));
    // One key supplies the whole list; series under different aliases are not merged. If
    // volumeSeries is present but no array, the list is empty even when daily_volume holds one.
    s.volumeSeries = listOf<VolumeBarPoint>(json, {"volumeSeries", "volume_series", "hourlyVolume", "daily_volume"});
    s.agentLeaderboard =
        listOf<AgentLeaderboardEntry>(json, {"agentLeaderboard", "agent_leaderboard", "leaderboard", "agents"});
    return s;
}

LiveOpsSnapshot LiveOpsSnapshot::fromJson(const Json* live, const Json* stats, qint64 tenantsHeld,
                                          qint64 extensionsHeld)
{
    // Starts from the member defaults, which matters for watchdogStatus: it keeps "UNKNOWN" unless
    // a status is found below.
    LiveOpsSnapshot s;
    // An absent answer reads like an empty object: every value takes its default.
    const Json empty = Json::object();
    // Both branches are const lvalues, so this binds without copying the answer. The empty object
    // must therefore live as long as l and t do.
    const Json& l = live ? *live : empty;
    const Json& t = stats ? *stats : empty;
    // Counts and shares are held to what they can be: a wallboard never shows -5 % or -3
    // extensions. The threshold keeps the range its setting takes (10 s to 30 min).
    s.slaPct = records::percent(pickDouble(l, {"slaPct", "sla_pct", "sla"}, 100));
    s.asrPct = records::percent(pickDouble(l, {"asrPct", "asr_pct", "asr"}, 100));
    s.avgQueueWaitSec = records::count(pickInt(l, {"avgQueueWaitSec", "avg_wait_sec", "avgWaitSec"}, 0));
    // Missing gives 60, while 5 is raised to 10 and 3600 is cut to 1800.
    s.slaThresholdSec = std::clamp<qint64>(pickInt(l, {"slaThresholdSec", "sla_threshold_sec"}, 60), 10, 1800);
    s.slaBreaches = listOf<SlaBreachItem>(l, {"slaBreaches", "sla_breaches"});
    // The caller's count stands in only when the key is missing, null or unreadable; a 0 sent by
    // the service is kept.
    s.activeTenants = records::count(pickInt(t, {"activeTenants"}, tenantsHeld));
    s.totalExtensions = records::count(pickInt(t, {"totalExtensions"}, extensionsHeld));
    // A watchdog that is not an object counts as absent.
    const Json* watchdog = json::get(t, "watchdog");
    // The current default is passed as the fallback, so a watchdog object without a status also
    // leaves "UNKNOWN".
    if (watchdog && watchdog->is_object())
        s.watchdogStatus = textOf(*watchdog, {"status"}, s.watchdogStatus);
    // The key decides the direction: whatever stands under these names is read as inbound,
    // whatever the element itself says.
    s.inboundCalls = callsOf(l, {"inboundCalls", "inbound_calls", "inboundQueueCalls", "queue_calls"},
                             QStringLiteral("inbound"));
    s.outboundCalls =
        callsOf(l, {"outboundCalls", "outbound_calls", "outboundAgentCalls"}, QStringLiteral("outbound"));
    s.agents = listOf<AgentPresence>(l, {"agents", "agentPresence", "agent_presence"});
    return s;
}

LiveOpsSnapshot LiveOpsSnapshot::placeholder(qint64 tenantsHeld, qint64 extensionsHeld)
{
    LiveOpsSnapshot s;
    // Sets both shares to 0, as the member defaults of 100 would show perfect figures before any
    // data has come. The threshold stays at 60 and the lists stay empty.
    s.slaPct = 0;
    s.asrPct = 0;
    s.activeTenants = tenantsHeld;
    s.totalExtensions = extensionsHeld;
    // Differs from "UNKNOWN", which is what a real snapshot without a watchdog status carries.
    s.watchdogStatus = QStringLiteral("LOADING");
    return s;
}

} // namespace quorvex
