/*
 * Reads the service's JSON into the communication records, one fromJson per type. Gaps are mostly
 * filled with fallback values instead of being reported; CrmCallerProfile alone can refuse its
 * input. Where a field may arrive in two spellings, the snake_case one is listed first. Message
 * bodies and previews are cut while reading, so screens get strings that are already limited. The
 * one piece of shared state is the counter behind locally made voicemail ids.
 */
#include "models/comms_models.h"

#include "models/shown_text.h"

#include <QDateTime>

#include <mutex>

namespace quorvex {

namespace {

// "vm_" and the time in milliseconds; a further "-n" keeps ids made in the same
// millisecond (or after the clock stepped back) apart.
QString makeLocalId()
{
    // Guards lastMs and sequence, which outlive the call and are shared by all threads that come
    // here.
    static std::mutex mutex;
    static qint64 lastMs = -1;
    static qint64 sequence = 0;
    // Read before the lock is taken, so a thread that waited may hold a time older than lastMs; it
    // then takes the numbered path below, just as after a clock that stepped back.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard lock(mutex);
    if (now > lastMs) {
        lastMs = now;
        sequence = 0;
        return QStringLiteral("vm_") + QString::number(now);
    }
    ++sequence;
    // Built on lastMs, not on now: after vm_1000, calls at 1000 and 990 give vm_1000-1 and
    // vm_1000-2, whereas using 990 could repeat an id handed out earlier.
    return QStringLiteral("vm_") + QString::number(lastMs) + QLatin1Char('-') + QString::number(sequence);
}

} // namespace

VoicemailItem VoicemailItem::fromJson(const Json& json)
{
    VoicemailItem v;
    v.id = pickStr(json, {"id"});
    // An empty "id" is handled like a missing one. The flag has to be set together with the id,
    // because serviceId() relies on it.
    if (v.id.isEmpty()) {
        v.id = makeLocalId();
        v.idIsLocal = true;
    }
    v.extensionNumber = pickStr(json, {"extension_number", "extensionNumber"}, QStringLiteral("1001"));
    v.callerId = pickStr(json, {"caller_id", "callerId"}, QStringLiteral("Unknown"));
    v.callerName = pickStr(json, {"caller_name", "callerName"}, QStringLiteral("Caller"));
    v.durationSec = records::count(pickInt(json, {"duration_sec", "durationSec"}, 15));
    v.transcript = pickStr(json, {"transcript"});
    // Either spelling being true is enough: is_read false with isRead true still counts as read.
    v.isRead = isTrue(json::get(json, "is_read")) || isTrue(json::get(json, "isRead"));
    v.createdAt = pickStr(json, {"created_at", "createdAt"});
    v.companyName = pickStr(json, {"company_name", "companyName"}, QStringLiteral("Quorvex"));
    return v;
}

MessageThreadItem MessageThreadItem::fromJson(const Json& json)
{
    MessageThreadItem t;
    t.id = pickStr(json, {"id"});
    t.channel = pickStr(json, {"channel"}, QStringLiteral("sms"));
    t.contactName = pickStr(json, {"contact_name", "contactName"}, QStringLiteral("Contact"));
    t.contactNumber = pickStr(json, {"contact_number", "contactNumber"});
    t.lastMessagePreview =
        shown_text::cut(pickStr(json, {"last_message_preview", "lastMessagePreview"}), kMaxShownPreviewLength, u"…");
    t.unreadCount = records::count(pickInt(json, {"unread_count", "unreadCount"}, 0));
    return t;
}

MessageBubbleItem MessageBubbleItem::fromJson(const Json& json)
{
    MessageBubbleItem m;
    m.direction = pickStr(json, {"direction"}, QStringLiteral("outbound"));
    m.body = shown_text::cut(pickStr(json, {"body"}), kMaxShownMessageLength, u"…");
    return m;
}

CrmContactItem CrmContactItem::fromJson(const Json& json)
{
    CrmContactItem c;
    c.phone = pickStr(json, {"phone_normalized", "phone"});
    c.displayName = pickStr(json, {"display_name", "contact_name"});
    c.company = pickStr(json, {"company"});
    c.email = pickStr(json, {"email"});
    c.address = pickStr(json, {"address"});
    return c;
}

CrmCallerNote CrmCallerNote::fromJson(const Json& json)
{
    CrmCallerNote n;
    n.author = pickStr(json, {"author_name"}, QStringLiteral("Agent"));
    n.disposition = pickStr(json, {"disposition_tag"}, QStringLiteral("Note"));
    n.text = pickStr(json, {"note"});
    return n;
}

std::optional<CrmCallerProfile> CrmCallerProfile::fromJson(const Json& json)
{
    // Checked before anything else is read: a text in "notes" yields no profile even if the number
    // and counts are fine, while a missing or null "notes" is accepted.
    const Json* notes = json::get(json, "notes");
    if (notes && !notes->is_null() && !notes->is_array())
        return std::nullopt;
    CrmCallerProfile p;
    p.number = pickStr(json, {"number"});
    p.matched = isTrue(json::get(json, "matched"));
    p.contactName = pickStr(json, {"contact_name"});
    p.company = pickStr(json, {"company"});
    p.email = pickStr(json, {"email"});
    p.address = pickStr(json, {"address"});
    p.tier = pickStr(json, {"tier"}, QStringLiteral("Standard"));
    // The three counts are read separately; nothing here makes answered and missed add up to the
    // total.
    p.totalCalls = pickInt(json, {"total_calls"}, 0);
    p.answeredCalls = pickInt(json, {"answered_calls"}, 0);
    p.missedCalls = pickInt(json, {"missed_calls"}, 0);
    // Tests only the pointer, so a null "notes" also goes to recordsFromJson; without the key the
    // list stays empty.
    if (notes)
        p.notes = recordsFromJson<CrmCallerNote>(*notes);
    return p;
}

GlobalRateItem GlobalRateItem::fromJson(const Json& json)
{
    GlobalRateItem r;
    r.countryName = pickStr(json, {"country_name", "countryName"}, QStringLiteral("International"));
    r.destinationPrefix = pickStr(json, {"destination_prefix", "destinationPrefix"}, QStringLiteral("+"));
    // A record without a rate gets 0.025 rather than 0, and nothing marks it as a fallback.
    r.sellRatePerMin = pickDouble(json, {"sell_rate_per_min", "sellRatePerMin"}, 0.025);
    return r;
}

RecordingLibraryItem RecordingLibraryItem::fromJson(const Json& json)
{
    RecordingLibraryItem r;
    r.callUuid = pickStr(json, {"call_uuid"});
    r.direction = pickStr(json, {"direction"}, QStringLiteral("inbound"));
    r.callerId = pickStr(json, {"caller_id"}, QStringLiteral("Unknown"));
    r.calleeId = pickStr(json, {"callee_id"}, QStringLiteral("Unknown"));
    r.durationSec = pickInt(json, {"duration_sec"}, 0);
    r.createdAt = pickStr(json, {"created_at"});
    r.where = pickStr(json, {"where"}, QStringLiteral("server"));
    const Json* qa = json::get(json, "qa_score");
    // A score counts as proof of a transcript: qa_score 82 without has_transcript gives true, a
    // null qa_score alone does not. The raw value is tested, so the result does not depend on what
    // wholeFromText makes of it.
    r.hasTranscript = isTrue(json::get(json, "has_transcript")) || (qa && !qa->is_null());
    r.qaScore = records::wholeFromText(qa);
    r.sentiment = asOptStr(json::get(json, "sentiment"));
    r.sentimentEmotion = asOptStr(json::get(json, "sentiment_emotion"));
    r.detectedLanguage = asOptStr(json::get(json, "detected_language"));
    r.qaSummary = asOptStr(json::get(json, "qa_summary"));
    return r;
}

RecordingTranscriptDetail RecordingTranscriptDetail::fromJson(const Json& json)
{
    RecordingTranscriptDetail d;
    d.transcript = pickStr(json, {"transcript"});
    // Unlike in the library item, missing analysis becomes definite values here: score 0,
    // "neutral", "calm" and "en".
    d.qaScore = pickInt(json, {"qa_score"}, 0);
    d.sentiment = pickStr(json, {"sentiment"}, QStringLiteral("neutral"));
    d.sentimentEmotion = pickStr(json, {"sentiment_emotion"}, QStringLiteral("calm"));
    d.detectedLanguage = pickStr(json, {"detected_language"}, QStringLiteral("en"));
    d.summary = pickStr(json, {"summary"});
    d.coachingNotes = records::textList(json::get(json, "coaching_notes"));
    return d;
}

AiCopilotSuggestion AiCopilotSuggestion::fromJson(const Json& json)
{
    AiCopilotSuggestion s;
    s.sentiment = pickStr(json, {"sentiment"}, QStringLiteral("positive"));
    s.sentimentScore = pickInt(json, {"sentiment_score", "score"}, 85);
    s.suggestedReply = pickStr(json, {"suggested_reply"});
    return s;
}

VendorAiTemplate VendorAiTemplate::fromJson(const Json& json)
{
    VendorAiTemplate t;
    t.key = pickStr(json, {"key"}, QStringLiteral("general"));
    t.label = pickStr(json, {"label"}, QStringLiteral("Business AI"));
    t.businessCategory = pickStr(json, {"business_category"}, QStringLiteral("general"));
    t.description = pickStr(json, {"description"});
    t.sampleMenu = pickStr(json, {"sample_menu"});
    return t;
}

} // namespace quorvex
