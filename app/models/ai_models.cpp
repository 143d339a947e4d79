/*
 * Reads the AI supervision records from JSON with a few local helpers that hold the strict rules.
 * text() and wholeNumber() treat missing and null alike, but wholeNumber() also reports a value of
 * the wrong kind, and its callers then give up the whole record. Nested sections are checked
 * before anything is read from them. Each reader fills a default-built record, whose initial texts
 * serve as the fallbacks.
 */
#include "models/ai_models.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace quorvex {

namespace {

// The strict text rule: the text form, untrimmed, of a present non-null value.
QString text(const Json& obj, std::string_view key, const QString& fallback = QString())
{
    const Json* v = json::get(obj, key);
    if (!v || v->is_null())
        return fallback;
    return json::textForm(*v);
}

bool flag(const Json& obj, std::string_view key) { return isTrue(json::get(obj, key)); }

// A JSON number cut toward zero (and held within range). False when the value is present,
// not null and not a number: the whole read then fails.
bool wholeNumber(const Json& obj, std::string_view key, std::optional<qint64>& out)
{
    // Cleared first, so a missing, null or rejected value leaves no number from before.
    out.reset();
    const Json* v = json::get(obj, key);
    if (!v || v->is_null())
        return true;
    // is_number_integer() is also true for unsigned values; those go to the next branch, since
    // they may exceed the signed range.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        out = v->get<std::int64_t>();
        return true;
    }
    if (v->is_number_unsigned()) {
        const std::uint64_t u = v->get<std::uint64_t>();
        out = u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
        return true;
    }
    if (v->is_number_float()) {
        // Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2.
        const double d = std::trunc(v->get<double>());
        // The bound is 2^63 as a double, one above the largest qint64. Converting a double outside
        // the range is undefined behaviour, so such values are held at the limits: 1e19 gives the
        // maximum.
        if (d >= 9.2233720368547758e18)
            out = std::numeric_limits<qint64>::max();
        else if (d <= -9.2233720368547758e18)
            out = std::numeric_limits<qint64>::min();
        else
            out = qint64(d);
        return true;
    }
    return false;
}

// Each element's text form, empty texts dropped; empty when not an array.
QStringList providerList(const Json& obj, std::string_view key)
{
    QStringList out;
    const Json* v = json::get(obj, key);
    // A value of another kind gives an empty list here and does not fail the read.
    if (!v || !v->is_array())
        return out;
    for (const auto& item : *v) {
        QString t = json::textForm(item);
        if (!t.isEmpty())
            out.append(std::move(t));
    }
    return out;
}

} // namespace

std::optional<AiLeadItem> AiLeadItem::fromJson(const Json& json)
{
    // No field can fail this read, because a value of any kind is taken by its text form. The
    // optional is always filled.
    AiLeadItem r;
    r.id = text(json, "id", r.id);
    r.kind = text(json, "kind", r.kind);
    r.name = text(json, "name", r.name);
    r.phone = text(json, "phone", r.phone);
    r.email = text(json, "email", r.email);
    r.details = text(json, "details", r.details);
    r.status = text(json, "status", r.status);
    return r;
}

std::optional<AiHandoffItem> AiHandoffItem::fromJson(const Json& json)
{
    AiHandoffItem r;
    r.id = text(json, "id", r.id);
    r.state = text(json, "state", r.state);
    r.mode = text(json, "mode", r.mode);
    r.reason = text(json, "reason", r.reason);
    r.currentTarget = text(json, "current_target", r.currentTarget);
    r.agentName = text(json, "agent_name", r.agentName);
    // A missing or null time succeeds and leaves the optional empty, which keeps "not known" apart
    // from a time of 0.
    if (!wholeNumber(json, "time_to_human_ms", r.timeToHumanMs))
        return std::nullopt;
    return r;
}

bool AiHandoffItem::canAccept() const
{
    // The comparison is exact and case-sensitive, so the default state "unknown" and any state not
    // listed here cannot be accepted.
    return state == QLatin1String("transferred_unconfirmed") || state == QLatin1String("context_delivered")
        || state == QLatin1String("candidate_selected") || state == QLatin1String("handoff_requested");
}

std::optional<AiToolApprovalItem> AiToolApprovalItem::fromJson(const Json& json)
{
    AiToolApprovalItem r;
    r.id = text(json, "id", r.id);
    r.toolName = text(json, "tool_name", r.toolName);
    r.effect = text(json, "effect", r.effect);
    r.risk = text(json, "risk", r.risk);
    r.status = text(json, "status", r.status);
    r.agentName = text(json, "agent_name", r.agentName);

    const Json* request = json::get(json, "request_redacted");
    // An empty object fails this test and goes to the branch below, where its text form is taken
    // like that of any other non-null value.
    if (request && request->is_object() && !request->empty()) {
        QStringList parts;
        // Stops after two entries to keep the text to one short line. With a third entry present,
        // the result is still "key: value" twice with a dot between, and nothing shows that more
        // was left out.
        for (auto it = request->begin(); it != request->end() && parts.size() < 2; ++it)
            parts.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + json::textForm(it.value()));
        r.requestRedacted = parts.join(QStringLiteral(" \u00b7 "));
    } else if (request && !request->is_null()) {
        r.requestRedacted = json::textForm(*request);
    }
    return r;
}

std::optional<AiControlReadiness> AiControlReadiness::fromJson(const Json& json)
{
    const std::optional<Json> killSwitch = json::nestedObject(json, "kill_switch");
    const std::optional<Json> backlog = json::nestedObject(json, "tool_backlog");
    const std::optional<Json> speech = json::nestedObject(json, "speech");
    // Missing or null sections pass and are then read as having no values; only another kind
    // fails. The sections are dereferenced below, so this check must stay ahead of them.
    if (!killSwitch || !backlog || !speech)
        return std::nullopt;

    AiControlReadiness r;
    r.ready = flag(json, "ready");
    r.killSwitchEngaged = flag(*killSwitch, "engaged");
    std::optional<qint64> pending;
    if (!wholeNumber(*backlog, "pending_approvals", pending))
        return std::nullopt;
    // Here a missing count becomes 0, unlike the hand-off time, which stays unset.
    r.pendingApprovals = pending.value_or(0);
    r.sttProviders = providerList(*speech, "stt_providers");
    r.ttsProviders = providerList(*speech, "tts_providers");
    r.voiceCloningReady = flag(*speech, "voice_cloning_ready");
    r.streamingFlagEnabled = flag(*speech, "streaming_flag_enabled");
    r.streamingModule = asOptStr(json::get(*speech, "streaming_module"));
    r.embeddingsReady = flag(*speech, "embeddings_ready");
    return r;
}

std::optional<AiHandoffPacket> AiHandoffPacket::fromJson(const Json& json)
{
    const Json* packet = json::get(json, "packet");
    // A "packet" that is not an object is ignored and the outer object is read in its place. The
    // reference points into the caller's JSON, so nothing is copied.
    const Json& source = (packet && packet->is_object()) ? *packet : json;

    AiHandoffPacket r;
    r.summary = text(source, "summary", r.summary);
    r.intent = text(source, "intent", r.intent);
    r.language = text(source, "language", r.language);
    r.proposedAction = text(source, "proposed_action", r.proposedAction);
    // "collected_facts" is preferred, and "facts" is the second choice. A value that is not an
    // object leaves the list empty without failing the read.
    const Json* facts = json::pick(source, {"collected_facts", "facts"});
    if (facts && facts->is_object()) {
        for (auto it = facts->begin(); it != facts->end(); ++it) {
            if (it.value().is_null())
                continue;
            QString value = json::textForm(it.value());
            // Trimming serves only this test for blank values; a fact that is kept has its text
            // untrimmed, so " yes " stays " yes ".
            if (value.trimmed().isEmpty())
                continue;
            r.facts.append({QString::fromStdString(it.key()), std::move(value)});
        }
    }
    return r;
}

QVariantList AiHandoffPacket::factList() const
{
    QVariantList out;
    out.reserve(facts.size());
    // Pairs are turned into maps so that QML can read them by name.
    for (const auto& [key, value] : facts)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    return out;
}

} // namespace quorvex
