/*
 * Turns the service's JSON for telephone settings into typed records and, for IVR menus, turns
 * edited keys back into JSON. Each fromJson fills a fresh record, trying the accepted names of a
 * field and then a fallback, and shares no state with the others. Only the IVR makes a round trip:
 * its fromJson flattens each digit's action into short text and also keeps the raw object.
 * actionsForServer then merges the edited texts with an earlier raw object, so details the text
 * cannot hold survive.
 */
#include "models/pbx_models.h"

#ifndef QUORVEX_DEFAULT_CARRIER_HOST
// The guard lets the build supply another host. The value must be a quoted string literal, because
// defaultCarrierHost passes it to QStringLiteral, which does not accept a variable.
#define QUORVEX_DEFAULT_CARRIER_HOST "sip.telnyx.com"
#endif

namespace quorvex {

namespace {

// Sits among the digits in the same JSON object but is no digit. actionsForServer spells the same
// name out as a plain literal, so change both together.
const QString kSettingsKey = QStringLiteral("_settings");

// The match is exact and case-sensitive. The kind of target is lost on the way out:
// "extension:600" and "ring_group:600" both become a transfer to 600.
bool isTransferAlias(const QString& action)
{
    return action == QLatin1String("extension") || action == QLatin1String("ext") || action == QLatin1String("queue")
        || action == QLatin1String("ring_group");
}

// A whole match of ^\+?\d+$ with ASCII digits.
bool isDialNumber(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Rejects empty text and a lone "+". Without this check the loop would not run for them and
    // they would pass as numbers.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A plain range test, because QChar::isDigit also accepts the digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A value compared as text: its untrimmed text form, `absent` when missing or null.
QString compareText(const Json& obj, std::initializer_list<std::string_view> keys, const QString& absent)
{
    const Json* v = json::pick(obj, keys);
    return v ? json::textForm(*v) : absent;
}

} // namespace

PbxExtension PbxExtension::fromJson(const Json& json)
{
    PbxExtension e;
    // Read first because later fields are derived from it. An empty object gives number "1001", id
    // "ext_1001", name "Ext 1001" and caller number "1001".
    e.extensionNumber = pickStr(json, {"extension_number", "extension"}, QStringLiteral("1001"));
    e.id = pickStr(json, {"id"});
    if (e.id.isEmpty())
        e.id = QStringLiteral("ext_") + e.extensionNumber;
    e.tenantId = pickStr(json, {"tenant_id"});
    e.callerIdName = pickStr(json, {"caller_id_name", "name"});
    if (e.callerIdName.isEmpty())
        e.callerIdName = QStringLiteral("Ext ") + e.extensionNumber;
    e.callerIdNumber = pickStr(json, {"caller_id_number"}, e.extensionNumber);
    e.domain = pickStr(json, {"domain"});
    if (e.domain.isEmpty())
        e.domain = records::serviceHost(); // only when missing: it parses the service URL
    e.companyName = pickStr(json, {"company_name"}, QStringLiteral("Quorvex Global"));
    e.status = pickStr(json, {"status"}, QStringLiteral("active"));
    e.sipPassword = pickStr(json, {"sip_password", "sipPassword"});
    e.voicemailPin = pickStr(json, {"voicemail_pin", "voicemailPin"});
    e.recordingPolicy = pickStr(json, {"recording_policy"}, QStringLiteral("always"));
    e.forwardTo = pickStr(json, {"forward_to"});
    // WebRTC and call waiting stay on unless the JSON turns them off, while do-not-disturb has to
    // be switched on explicitly.
    e.webrtcEnabled = isNotFalse(json::get(json, "webrtc_enabled"));
    e.dndEnabled = isTrue(json::get(json, "dnd_enabled"));
    e.callWaiting = isNotFalse(json::get(json, "call_waiting"));
    e.forwardBusy = pickStr(json, {"forward_busy"});
    e.forwardNoanswer = pickStr(json, {"forward_noanswer"});
    return e;
}

PbxQueue PbxQueue::fromJson(const Json& json)
{
    PbxQueue q;
    q.id = pickStr(json, {"id"}, QStringLiteral("q_1"));
    q.tenantId = pickStr(json, {"tenant_id"});
    q.name = pickStr(json, {"name", "queue_name"}, QStringLiteral("Customer Support Queue"));
    q.queueExtension = pickStr(json, {"queue_extension", "extension", "extension_number"}, QStringLiteral("700"));
    q.strategy = pickStr(json, {"strategy"}, QStringLiteral("longest-idle-agent"));
    q.maxWaitSec = pickInt(json, {"max_wait_sec", "max_wait_time"}, 120);
    q.slaTargetSec = pickInt(json, {"sla_target_sec", "sla_sec"}, 20);
    q.agents = records::textList(json::pick(json, {"members", "agents"}));
    // A list with entries wins over the service's count: three agents with agent_count 5 give 3.
    // With an empty list the count is used, so agentCount can be 5 while agents is empty; do not
    // index the list by it.
    q.agentCount = q.agents.isEmpty() ? pickInt(json, {"agent_count", "member_count"}, 0) : q.agents.size();
    q.overflowType = pickStr(json, {"overflow_type"}, QStringLiteral("voicemail"));
    q.overflowTarget = pickStr(json, {"overflow_target"});
    q.callbackEnabled = isTrue(json::get(json, "callback_enabled"));
    q.backupAgents = records::textList(json::get(json, "backup_agents"));
    q.backupAfterSec = pickInt(json, {"backup_after_sec"}, 0);
    q.status = pickStr(json, {"status"}, QStringLiteral("active"));
    return q;
}

PbxRingGroup PbxRingGroup::fromJson(const Json& json)
{
    PbxRingGroup g;
    g.id = pickStr(json, {"id"}, QStringLiteral("rg_1"));
    g.tenantId = pickStr(json, {"tenant_id"});
    g.name = pickStr(json, {"name"}, QStringLiteral("Support Ring Group"));
    g.groupExtension = pickStr(json, {"group_extension"}, QStringLiteral("600"));
    g.strategy = pickStr(json, {"strategy"}, QStringLiteral("simultaneous"));
    // Asks for empty entries to be kept, which the queue's lists do not, so code that joins or
    // dials members can meet an empty string.
    g.members = records::textList(json::get(json, "members"), /*keepEmpty=*/true);
    g.ringTimeout = pickInt(json, {"ring_timeout"}, 25);
    g.fallbackType = pickStr(json, {"fallback_type"}, QStringLiteral("voicemail"));
    g.fallbackTarget = pickStr(json, {"fallback_target"});
    return g;
}

PbxDid PbxDid::fromJson(const Json& json)
{
    PbxDid d;
    d.id = pickStr(json, {"id"}, QStringLiteral("did_1"));
    d.tenantId = pickStr(json, {"tenant_id"});
    d.phoneNumber = pickStr(json, {"phone_number"}, QStringLiteral("+14158009900"));
    d.countryCode = pickStr(json, {"country_code"}, QStringLiteral("+1"));
    d.routingType = pickStr(json, {"routing_type"}, QStringLiteral("ring_group"));
    // Has no fallback although the routing type has one, so a number can carry a type and an empty
    // target label.
    d.routingTargetLabel = pickStr(json, {"routing_target_label"});
    d.companyName = pickStr(json, {"company_name"}, QStringLiteral("Quorvex Enterprise"));
    d.monthlyRental = pickDouble(json, {"monthly_rental"}, 4.5);
    d.inboundRatePerMin = pickDouble(json, {"inbound_rate_per_min"}, 0);
    d.status = pickStr(json, {"status"}, QStringLiteral("active"));
    return d;
}

PbxIvr PbxIvr::fromJson(const Json& json)
{
    PbxIvr ivr;
    ivr.id = pickStr(json, {"id"}, QStringLiteral("ivr_1"));
    ivr.tenantId = pickStr(json, {"tenant_id"});
    ivr.name = pickStr(json, {"name"}, QStringLiteral("Main Enterprise Auto-Attendant"));
    ivr.greetingAudioPath = pickStr(json, {"greeting_audio_path"}, QStringLiteral("ivr/ivr-welcome-enterprise.wav"));
    ivr.timeout = pickInt(json, {"timeout"}, 5);
    ivr.status = pickStr(json, {"status"}, QStringLiteral("active"));

    const Json* actions = json::get(json, "digit_actions");
    // A missing or non-object value gives an IVR without keys; the fields read above are still
    // returned.
    if (!actions || !actions->is_object())
        return ivr;
    // The raw copy holds what keys leaves out: the settings entry, null entries and extra fields
    // inside an action.
    ivr.digitActions = *actions;
    for (auto it = actions->begin(); it != actions->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json& value = it.value();
        // A null entry is no action: showing it as "null" would send it back as a real one.
        if (key == kSettingsKey || value.is_null())
            continue;
        // An object such as {"action": "transfer", "param": "1001"} becomes "transfer:1001";
        // without a param only the action is stored, with no colon. Anything else is taken as its
        // own text.
        if (value.is_object()) {
            const QString action = pickStr(value, {"action"}, QStringLiteral("transfer"));
            const QString param = pickStr(value, {"param", "target"});
            ivr.keys.insert(key, param.isEmpty() ? action : action + QLatin1Char(':') + param);
        } else {
            ivr.keys.insert(key, json::textForm(value));
        }
    }
    return ivr;
}

// Builds the complete object to send, so a digit missing from `keys` is thereby removed, unless
// its old entry was null. For example, "queue:500" under digit 5 goes out as action "transfer"
// with param "500".
Json PbxIvr::actionsForServer(const TextMap& keys, const Json& existing)
{
    Json out = Json::object();
    for (const auto& [key, value] : keys) {
        QString action = value;
        QString param;
        // Splits at the first colon only, so "transfer:a:b" keeps "a:b" as its param. Without a
        // colon the whole text is the action and the param stays empty.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            action = value.left(colon);
            param = value.mid(colon + 1).trimmed();
        }
        if (isTransferAlias(action)) {
            action = QStringLiteral("transfer");
        } else if (isDialNumber(action)) {
            // A bare number is shorthand for a transfer: "1001" becomes transfer with param
            // "1001". The number must be copied to param before action is overwritten.
            param = action;
            action = QStringLiteral("transfer");
        }

        const std::string k = json::str(key);
        Json entry = Json::object();
        const Json* old = json::get(existing, k);
        // An unchanged entry starts from the old object so that its extra fields survive; a
        // changed one starts empty, since those fields went with the former action. A missing old
        // action counts as "transfer", the same fallback fromJson uses.
        if (old && old->is_object() && compareText(*old, {"action"}, QStringLiteral("transfer")) == action
            && compareText(*old, {"param", "target"}, QString()) == param)
            entry = *old;
        // Both fields are written even on a reused entry: an old {"target": "1001"} keeps its
        // target and gains action "transfer" and param "1001".
        entry["action"] = json::str(action);
        entry["param"] = json::str(param);
        out[k] = std::move(entry);
    }
    // Iterators have keys only on objects, so for any other kind of value this part is skipped and
    // only the edited keys are sent.
    if (existing.is_object()) {
        // Entries the client never showed go back as the service sent them.
        for (auto it = existing.begin(); it != existing.end(); ++it) {
            // Only nulls are restored. A non-null entry that is absent from the result was removed
            // by the user and stays out, and a null digit that has since been given an action
            // keeps the new one.
            if (it.value().is_null() && it.key() != "_settings" && !out.contains(it.key()))
                out[it.key()] = nullptr;
        }
        // Copied after the digits, so the stored settings replace anything entered under that
        // name. Null settings are not sent back.
        const Json* settings = json::get(existing, "_settings");
        if (settings && !settings->is_null())
            out["_settings"] = *settings;
    }
    return out;
}

PbxTimeCondition PbxTimeCondition::fromJson(const Json& json)
{
    PbxTimeCondition t;
    t.id = pickStr(json, {"id"}, QStringLiteral("tc_1"));
    t.name = pickStr(json, {"name"}, QStringLiteral("Office Hours"));
    t.timezone = pickStr(json, {"timezone"}, QStringLiteral("Asia/Riyadh"));
    // Kept as a single text and not checked here, so code that evaluates the hours must cope with
    // a malformed value and apply the timezone itself.
    t.businessHours = pickStr(json, {"business_hours"}, QStringLiteral("Mon-Fri 09:00-18:00"));
    t.openDestType = pickStr(json, {"open_dest_type"}, QStringLiteral("queue"));
    t.openDestTarget = pickStr(json, {"open_dest_target"}, QStringLiteral("500"));
    t.closedDestType = pickStr(json, {"closed_dest_type"}, QStringLiteral("ivr"));
    t.closedDestTarget = pickStr(json, {"closed_dest_target"}, QStringLiteral("After-Hours IVR"));
    t.holidayMode = isTrue(json::get(json, "holiday_mode"));
    t.status = pickStr(json, {"status"}, QStringLiteral("active"));
    return t;
}

PbxOutboundRoute PbxOutboundRoute::fromJson(const Json& json)
{
    // Only four fields are filled; any other member keeps its initial value.
    PbxOutboundRoute r;
    r.name = pickStr(json, {"name"}, QStringLiteral("Global PSTN Route"));
    r.dialPrefix = pickStr(json, {"dial_prefix"}, QStringLiteral("+"));
    r.primaryTrunk = pickStr(json, {"primary_trunk"}, QStringLiteral("telnyx_primary"));
    r.pinProtected = isTrue(json::get(json, "pin_protected"));
    return r;
}

QString PbxCarrierTrunk::defaultCarrierHost()
{
    return QStringLiteral(QUORVEX_DEFAULT_CARRIER_HOST);
}

PbxCarrierTrunk PbxCarrierTrunk::fromJson(const Json& json)
{
    PbxCarrierTrunk t;
    t.id = pickStr(json, {"id"}, QStringLiteral("trunk_1"));
    t.carrierName = pickStr(json, {"carrier_name"}, QStringLiteral("Telnyx SIP"));
    t.host = pickStr(json, {"host"}, defaultCarrierHost());
    // 5060 is the standard SIP port for UDP, in line with the transport fallback on the next line.
    t.port = pickInt(json, {"port"}, 5060);
    t.transport = pickStr(json, {"transport"}, QStringLiteral("udp"));
    t.srtpEnabled = isTrue(json::get(json, "srtp_enabled"));
    return t;
}

PbxBlacklistItem PbxBlacklistItem::fromJson(const Json& json)
{
    PbxBlacklistItem b;
    b.id = pickStr(json, {"id"}, QStringLiteral("bl_1"));
    // Left empty when missing. Code that matches by prefix must skip such an entry, because every
    // number starts with an empty string.
    b.numberOrPrefix = pickStr(json, {"number_or_prefix"});
    b.reason = pickStr(json, {"reason"}, QStringLiteral("Manual Security Block"));
    b.direction = pickStr(json, {"direction"}, QStringLiteral("both"));
    return b;
}

PbxConference PbxConference::fromJson(const Json& json)
{
    PbxConference c;
    c.id = pickStr(json, {"id"}, QStringLiteral("conf_1"));
    c.name = pickStr(json, {"name", "room_name"}, QStringLiteral("Executive Bridge Room"));
    c.roomNumber = pickStr(json, {"room_number", "conference_extension", "extension", "extension_number"},
                        QStringLiteral("3000"));
    c.profile = pickStr(json, {"profile", "audio_profile"}, QStringLiteral("wideband-48kHz"));
    c.memberPin = pickStr(json, {"member_pin", "pin"});
    c.moderatorPin = pickStr(json, {"moderator_pin"});
    // Derived, so it has to follow both pins; a moderator pin alone is enough to make it true.
    c.hasPin = !c.memberPin.isEmpty() || !c.moderatorPin.isEmpty();
    c.recordConference = isNotFalse(json::get(json, "record_conference"));
    c.maxMembers = pickInt(json, {"max_members"}, 25);
    c.status = pickStr(json, {"status"}, QStringLiteral("active"));
    c.activeParticipants = pickInt(json, {"active_participants", "participants"}, 0);
    return c;
}

PbxRecording PbxRecording::fromJson(const Json& json)
{
    PbxRecording r;
    r.id = pickStr(json, {"id"}, QStringLiteral("rec_1"));
    r.name = pickStr(json, {"name"}, QStringLiteral("Welcome Prompt"));
    r.category = pickStr(json, {"category"}, QStringLiteral("ivr"));
    r.textPrompt = pickStr(json, {"text_prompt"});
    // Prompt text and address can both be empty while the name still reads "Welcome Prompt", so
    // test the address before playing.
    r.audioUrl = pickStr(json, {"audio_url"});
    r.durationSec = pickInt(json, {"duration_sec"}, 15);
    return r;
}

} // namespace quorvex
