/*
 * Reads the service's call-centre and billing records from JSON into plain value objects. Each
 * value comes from a key or an alias chain, and missing, blank or unreadable ones mostly take the
 * fallback written at the call, so an empty object still gives a filled record. Two local helpers
 * do the harder mapping: one reduces free status words to fixed states, the other reads count
 * tables in two shapes. Ratios are not stored but computed on demand from the record's fields,
 * with their own guard for a missing or zero limit.
 */
#include "models/ops_models.h"

#include <algorithm>

namespace quorvex {

namespace {

// The service's status word (and registration flag) as one of the five wallboard states.
QString normaliseStatus(const QString& status, const Json* registered)
{
    const QString s = status.toLower();
    const auto has = [&s](const char* word) { return s.contains(QLatin1String(word)); };
    // The first match wins, so the order of the tests decides. "on call" alone means inbound, but
    // "on call outbound" contains "out" and goes on to the next test. The states returned here map
    // to themselves when read again without a registration flag.
    if (has("inbound") || (has("on call") && !has("out")))
        return QStringLiteral("On Call (Inbound)");
    if (has("out"))
        return QStringLiteral("On Call (Outbound)");
    // Reached only when no direction was named; such a call is shown as inbound.
    if (has("busy") || has("talk"))
        return QStringLiteral("On Call (Inbound)");
    // Only the boolean false counts as unregistered, and only after the call tests: "talking" with
    // registered false is still On Call (Inbound), while "available" becomes Offline.
    if (has("offline") || (registered && registered->is_boolean() && !registered->get<bool>()))
        return QStringLiteral("Offline");
    if (has("pause") || has("break") || has("away") || has("dnd"))
        return QStringLiteral("Paused");
    return QStringLiteral("Available");
}

// Either form the service uses: {"label": count, ...} or [{"sentiment"/"language"/"label": ..., "count"/"total": ...}, ...].
CountMap readCountMap(const Json* value)
{
    CountMap counts;
    if (!value)
        return counts;
    if (value->is_object()) {
        for (auto it = value->begin(); it != value->end(); ++it) {
            // Zero, negative and unreadable counts are left out: {"positive": 3, "neutral": 0}
            // keeps positive alone.
            const qint64 n = _asInt(&it.value(), 0);
            if (n > 0)
                counts.insert(QString::fromStdString(it.key()), n);
        }
    } else if (value->is_array()) {
        for (const auto& item : *value) {
            if (!item.is_object())
                continue;
            const QString label =
                asOptStr(json::pick(item, {"sentiment", "language", "detected_language", "label"})).value_or(QString());
            const qint64 n = pickInt(item, {"count", "total"}, 0);
            // An element needs both a label and a positive count. {"language": "en", "total": 4}
            // gives en with 4, as the chain passes over the missing count.
            if (!label.isEmpty() && n > 0)
                counts.insert(label, n);
        }
    }
    return counts;
}

} // namespace

AgentPresence AgentPresence::fromJson(const Json& json)
{
    AgentPresence a;
    a.extension = pickStr(json, {"extension_number", "extension", "ext"}, QStringLiteral("1001"));
    a.name = pickStr(json, {"name", "agent_name", "caller_id_name"}, QStringLiteral("Support Agent"));
    a.department = pickStr(json, {"department", "queue", "team"}, QStringLiteral("Support Queue"));
    // The word and the flag are judged together: with no status at all, registered false turns the
    // fallback "Available" into Offline.
    a.status = normaliseStatus(pickStr(json, {"status", "presence", "state"}, QStringLiteral("Available")),
                               json::get(json, "registered"));
    a.activeTarget = pickStr(json, {"active_target", "current_call", "talking_to"});
    a.callsHandled = records::count(pickInt(json, {"calls_handled", "calls_today", "answered_count"}, 14));
    a.stateDurationSec = records::count(pickInt(json, {"state_duration_sec", "duration_sec"}, 42));
    return a;
}

AgentPresence AgentPresence::copyWith(const QString& newStatus, const QString& newActiveTarget) const
{
    AgentPresence copy = *this;
    // Stored as given, without normaliseStatus, so the spelling is up to the caller.
    copy.status = newStatus;
    copy.activeTarget = newActiveTarget;
    return copy;
}

LiveCallItem LiveCallItem::fromJson(const Json& json, const QString& direction)
{
    // A blank direction counts as inbound. In this method it only chooses the fallback of
    // queueOrTrunk, for a call that names neither a queue nor a trunk.
    const QString dir = direction.trimmed().isEmpty() ? QStringLiteral("inbound") : direction.trimmed().toLower();
    LiveCallItem c;
    c.uuid = pickStr(json, {"uuid", "id", "call_uuid"}, QStringLiteral("call_live"));
    c.caller = pickStr(json, {"caller", "caller_id", "from"}, QStringLiteral("+14158902210"));
    c.callee = pickStr(json, {"callee", "destination", "callee_id", "to"}, QStringLiteral("600"));
    c.queueOrTrunk = pickStr(json, {"queue_name", "queue", "trunk", "carrier", "target"},
                          dir.contains(QLatin1String("out")) ? QStringLiteral("Telnyx SIP Trunk")
                                                              : QStringLiteral("Enterprise Support Q"));
    c.agent = pickStr(json, {"agent_ext", "agent", "extension"}, QStringLiteral("Unassigned"));
    // Upper case, so "talking" and "TALKING" give the same state; priority is treated alike.
    c.state = pickStr(json, {"state", "status"}, QStringLiteral("TALKING")).toUpper();
    c.durationSec = records::count(pickInt(json, {"duration_sec", "wait_sec", "duration", "elapsed_sec"}, 18));
    c.priority = pickStr(json, {"priority"}, QStringLiteral("NORMAL")).toUpper();
    return c;
}

SlaBreachItem SlaBreachItem::fromJson(const Json& json)
{
    SlaBreachItem s;
    s.caller = pickStr(json, {"caller"}, QStringLiteral("Unknown"));
    s.queue = pickStr(json, {"queue"}, QStringLiteral("Queue"));
    s.waitSec = records::count(pickInt(json, {"wait_sec", "waitSec"}, 0));
    // Lower case here, unlike the state and priority of a call, so comparisons must use "warning"
    // and not "WARNING".
    s.severity = pickStr(json, {"severity"}, QStringLiteral("warning")).toLower();
    return s;
}

CdrRecord CdrRecord::fromJson(const Json& json)
{
    CdrRecord r;
    r.id = pickStr(json, {"call_uuid", "uuid", "id"}, QStringLiteral("cdr_001"));
    r.direction = pickStr(json, {"direction"}, QStringLiteral("outbound")).toLower();
    r.callerId = pickStr(json, {"caller_id", "caller"}, QStringLiteral("1001"));
    // No fallback is given, so a missing callee stays empty, while a missing caller does not.
    r.calleeId = pickStr(json, {"callee_id", "callee"});
    r.durationSec = records::count(pickInt(json, {"duration_sec", "duration"}, 94));
    r.billableSec = records::count(pickInt(json, {"billable_sec", "billsec"}, 88));
    r.cost = records::money(pickDouble(json, {"cost"}, 0.0293));
    r.disposition = pickStr(json, {"disposition"}, QStringLiteral("ANSWERED")).toUpper();
    r.hangupCause = pickStr(json, {"hangup_cause"}, QStringLiteral("NORMAL_CLEARING"));
    r.companyName = pickStr(json, {"company_name"}, QStringLiteral("Acme Corp PBX"));
    r.createdAt = pickStr(json, {"created_at"});
    if (r.createdAt.isEmpty())
        r.createdAt = records::localIsoNow(); // only when missing: reading the clock is not free
    r.crmContactName = pickStr(json, {"crm_contact_name"});
    r.crmCompany = pickStr(json, {"crm_company"});
    r.noteCount = records::count(pickInt(json, {"note_count"}, 0));
    // One sign of a recording is enough. The two flags count only as the boolean true, not as
    // "true" or 1; a recording_url counts when it is not blank.
    r.hasRecording = isTrue(json::get(json, "has_recording")) || isTrue(json::get(json, "archived_recording"))
                  || !pickStr(json, {"recording_url"}).isEmpty();
    return r;
}

CallQualityReport CallQualityReport::fromJson(const Json& json, qint64 alertCount)
{
    CallQualityReport q;
    q.days = pickInt(json, {"days"}, 14);
    q.measured = pickInt(json, {"measured"}, 0);
    q.avgMos = records::optionalReal(json::get(json, "avg_mos"));
    q.avgLossPct = records::optionalReal(json::get(json, "avg_loss_pct"));
    q.avgJitterMs = records::optionalReal(json::get(json, "avg_jitter_ms"));
    q.poorCalls = pickInt(json, {"poor_calls"}, 0);
    // Comes from the caller and is stored unchanged; the report's JSON is not consulted for it.
    q.alertCount = alertCount;
    return q;
}

MultilingualAnalyticsSummary MultilingualAnalyticsSummary::fromJson(const Json& json)
{
    MultilingualAnalyticsSummary m;
    m.totalCalls = pickInt(json, {"total_calls", "totalCalls"}, 0);
    m.crmLoggedCount = pickInt(json, {"crm_logged_calls", "crmLoggedCount"}, 0);
    m.sentimentCounts = readCountMap(json::pick(json, {"sentiment_breakdown", "sentimentBreakdown", "by_sentiment"}));
    m.languageCounts = readCountMap(json::pick(json, {"language_breakdown", "languageBreakdown", "by_language"}));
    // Needs sentimentCounts filled first, as its "escalated" entry is the fallback.
    // {"by_sentiment": {"escalated": 3}} gives 3, but an explicit escalated_calls of 0 stays 0.
    m.escalatedCount = pickInt(json, {"escalated_calls", "escalatedCount"}, m.sentimentCounts.value(QStringLiteral("escalated"), 0));
    return m;
}

PlanUsage PlanUsage::fromJson(const Json& json)
{
    PlanUsage p;
    const Json* plan = json::get(json, "plan");
    // Tells a plan without a name, shown as "Package", from no plan object at all.
    if (plan && plan->is_object())
        p.packageName = pickStr(*plan, {"name"}, QStringLiteral("Package"));
    else
        p.packageName = QStringLiteral("No package yet");
    const Json* usage = json::get(json, "usage");
    if (usage && usage->is_object()) {
        // An unreadable used count becomes 0, but an unreadable maximum stays empty, which
        // usedFraction answers with 0. Without a usage object both fields keep their defaults.
        p.extensionsUsed = records::wholeFromText(json::get(*usage, "extensions")).value_or(0);
        p.maxExtensions = records::wholeFromText(json::get(*usage, "max_extensions"));
    }
    p.canChange = isTrue(json::get(json, "can_change"));
    return p;
}

double PlanUsage::usedFraction() const
{
    if (!maxExtensions || *maxExtensions == 0)
        return 0;
    // 3 of 10 gives 0.3, and 12 of 10 is held at 1. The casts come before the division, as whole
    // numbers would lose the fraction.
    return std::clamp(double(extensionsUsed) / double(*maxExtensions), 0.0, 1.0);
}

TenantBilling TenantBilling::fromJson(const Json& json, qint64 position)
{
    // position counts from 0 and feeds only the fallbacks. A made-up id or name therefore follows
    // the record's place in the list: ten_1 at position 0, ten_2 at position 1.
    const bool first = position == 0;
    TenantBilling t;
    t.id = pickStr(json, {"id"});
    // pickStr trims, so a blank id is replaced just like a missing one.
    if (t.id.isEmpty())
        t.id = QStringLiteral("ten_") + QString::number(position + 1);
    t.companyName = pickStr(json, {"company_name", "name"});
    if (t.companyName.isEmpty())
        t.companyName = QStringLiteral("Enterprise Tenant ") + QString::number(position + 1);
    t.domain = pickStr(json, {"domain"});
    if (t.domain.isEmpty())
        t.domain = records::serviceHost();
    const QString mode = pickStr(json, {"billing_mode", "billingMode", "plan_type"},
                              position == 1 ? QStringLiteral("postpaid") : QStringLiteral("prepaid"))
                             .toLower();
    // Any word other than postpaid ends as prepaid. This must be settled before the credit limit
    // is read, whose fallback is 2500 for postpaid and 0 for prepaid.
    const bool postpaid = mode == QLatin1String("postpaid");
    t.billingMode = postpaid ? QStringLiteral("postpaid") : QStringLiteral("prepaid");
    // Money that is no amount (1e308, infinity) is held as unavailable: shown so, summed nowhere.
    t.walletBalance = records::money(pickDouble(json, {"wallet_balance", "balance"}, 240));
    t.monthlyBudgetLimit =
        records::money(pickDouble(json, {"monthly_budget_limit", "monthlyBudgetLimit", "budget_limit"}, first ? 1500 : 800));
    t.currentMonthSpend =
        records::money(pickDouble(json, {"current_month_spend", "currentMonthSpend", "monthly_spend"}, first ? 642.5 : 598.2));
    t.creditLimit =
        records::money(pickDouble(json, {"credit_limit", "creditLimit", "postpaid_credit_limit"}, postpaid ? 2500 : 0));
    t.dailySpendLimit = records::money(pickDouble(json, {"daily_spend_limit", "dailySpendLimit", "daily_cap"}, first ? 120 : 75));
    t.currentDaySpend = records::money(pickDouble(json, {"current_day_spend", "today_spend"}, 28.4));
    t.extensionCount = records::count(pickInt(json, {"extension_count"}, 6));
    t.callCount = records::count(pickInt(json, {"call_count"}, 128));
    t.currency = pickStr(json, {"currency"}, QStringLiteral("USD"));
    return t;
}

double TenantBilling::budgetUsageRatio() const
{
    // A zero or negative budget gives 0, which also keeps the division below from dividing by
    // zero.
    if (monthlyBudgetLimit <= 0)
        return 0;
    // May pass 1 so that overspending shows, but only up to 1.5: 642.5 of 1500 gives about 0.43,
    // while 2000 of 800 is 2.5 and is cut to 1.5.
    return std::clamp(currentMonthSpend / monthlyBudgetLimit, 0.0, 1.5);
}

WalletTransaction WalletTransaction::fromJson(const Json& json)
{
    WalletTransaction w;
    w.tenantId = pickStr(json, {"tenant_id"}, QStringLiteral("ten_1"));
    w.companyName = pickStr(json, {"company_name"}, QStringLiteral("Quorvex Tenant"));
    // A missing amount reads as 0, as does a missing balance below, so a 0 does not tell whether
    // the service sent one.
    w.amount = records::money(pickDouble(json, {"amount"}, 0));
    w.description = pickStr(json, {"description"}, QStringLiteral("SIP Call Settlement"));
    w.balanceAfter = records::money(pickDouble(json, {"balance_after"}, 0));
    return w;
}

RecordingTranscriptionPolicy RecordingTranscriptionPolicy::fromJson(const Json& json)
{
    RecordingTranscriptionPolicy p;
    // Read strictly: a missing key, null, "true" or 1 all give false. The two flags are
    // independent, so autoTranscribe can be true while enabled is false.
    p.enabled = isTrue(json::get(json, "recording_transcription_enabled"));
    p.autoTranscribe = isTrue(json::get(json, "recording_auto_transcribe"));
    return p;
}

} // namespace quorvex
