/*
 * Builds value records from the service's JSON answers. Where a reader passes the record's own
 * field as the fallback, the default from the class declaration stays when the key gives no value.
 * A container of the wrong kind fails the conference and diagnostics reads, while the member,
 * agent and alert readers return a record in every case.
 */
#include "models/advanced_ops_models.h"

namespace quorvex {

namespace {

// The first present, non-null value of two keys that live in different objects.
const Json* pickAcross(const Json& first, std::string_view firstKey, const Json& second, std::string_view secondKey)
{
    // The second object is consulted only when the first has no usable value, so a null there does
    // not hide the other one.
    if (const Json* v = json::pick(first, {firstKey}))
        return v;
    return json::pick(second, {secondKey});
}

} // namespace

LiveConferenceMember LiveConferenceMember::fromJson(const Json& json)
{
    LiveConferenceMember r;
    r.id = pickStr(json, {"id"}, r.id);
    r.number = pickStr(json, {"number", "caller_id"}, r.number);
    r.name = pickStr(json, {"name"}, r.name);
    r.muted = pickFlag(json, {"muted"});
    return r;
}

std::optional<LiveConferenceState> LiveConferenceState::fromJson(const Json& json)
{
    LiveConferenceState r;
    r.locked = pickFlag(json, {"locked"});
    const Json* members = json::get(json, "members");
    if (members && !members->is_null()) {
        if (!members->is_array())
            return std::nullopt;
        // Elements that are not objects are skipped without failing the read: an array of one
        // object and the number 5 gives one member.
        for (const auto& item : *members)
            if (item.is_object())
                r.members.append(LiveConferenceMember::fromJson(item));
    }
    return r;
}

QVariantList LiveConferenceState::memberList() const
{
    QVariantList out;
    // Each member is wrapped in a QVariant because QML reads the list through the memberList
    // property.
    out.reserve(members.size());
    for (const auto& m : members)
        out.append(QVariant::fromValue(m));
    return out;
}

AiVoiceAgentItem AiVoiceAgentItem::fromJson(const Json& json)
{
    AiVoiceAgentItem r;
    r.id = pickStr(json, {"id"}, r.id);
    r.name = pickStr(json, {"name"}, r.name);
    r.extensionNumber = pickStr(json, {"extension_number", "ext"}, r.extensionNumber);
    r.voice = pickStr(json, {"voice", "tts_voice"}, r.voice);
    r.language = pickStr(json, {"language"}, r.language);
    r.greeting = pickStr(json, {"greeting", "first_message"}, r.greeting);
    const Json* status = json::get(json, "status");
    // The kind is checked before get_ref, which throws when the value is not a string.
    const bool paused = status && status->is_string() && status->get_ref<const std::string&>() == "paused";
    r.active = isNotFalse(json::get(json, "active")) && !paused;
    return r;
}

std::optional<NocDiagnosticsSnapshot> NocDiagnosticsSnapshot::fromJson(const Json& json)
{
    const std::optional<Json> postgres = json::nestedObject(json, "postgres");
    const std::optional<Json> redis = json::nestedObject(json, "redis");
    const std::optional<Json> freeswitch = json::nestedObject(json, "freeswitch");
    // A missing or null section passes and leaves its defaults; one of another kind fails the
    // whole snapshot. This has to come before the dereferences below.
    if (!postgres || !redis || !freeswitch)
        return std::nullopt;
    const Json* providers = json::pick(json, {"ai_providers", "ready_providers"});
    if (providers && !providers->is_array())
        return std::nullopt;

    NocDiagnosticsSnapshot r;
    // Only an explicit false marks the back end as down, so an answer without this section still
    // reads as online.
    r.postgresOnline = isNotFalse(json::get(*postgres, "online"));
    r.postgresLatencyMs = _asDouble(json::get(*postgres, "latency_ms"), r.postgresLatencyMs);
    r.redisOnline = isNotFalse(json::get(*redis, "online"));
    r.redisLatencyMs = _asDouble(json::get(*redis, "latency_ms"), r.redisLatencyMs);
    // The value inside "freeswitch" wins over the top-level one: with a null "uptime" there and
    // "fs_uptime" set to "3 days", the result is "3 days".
    r.freeswitchUptime = _asStr(pickAcross(*freeswitch, "uptime", json, "fs_uptime"), r.freeswitchUptime);
    r.sessionsTotal = _asInt(pickAcross(*freeswitch, "sessions_total", json, "sessions_total"), r.sessionsTotal);
    if (providers)
        for (const auto& item : *providers)
            r.aiProviders.append(json::textForm(item));
    return r;
}

NocAlertsConfig NocAlertsConfig::fromJson(const Json& json)
{
    NocAlertsConfig r;
    r.enabled = pickFlag(json, {"enabled"});
    r.hasSecret = pickFlag(json, {"has_webhook_secret"});
    r.webhookUrl = asOptStr(json::get(json, "webhook_url")).value_or(QString());
    return r;
}

} // namespace quorvex
