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
    static std::mutex mutex;
    static qint64 lastMs = -1;
    static qint64 sequence = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard lock(mutex);
    if (now > lastMs) {
        lastMs = now;
        sequence = 0;
        return QStringLiteral("vm_") + QString::number(now);
    }
    ++sequence;
    return QStringLiteral("vm_") + QString::number(lastMs) + QLatin1Char('-') + QString::number(sequence);
}

} // namespace

VoicemailItem VoicemailItem::fromJson(const Json& json)
{
    VoicemailItem v;
    v.id = _str(json, {"id"});
    if (v.id.isEmpty()) {
        v.id = makeLocalId();
        v.idIsLocal = true;
    }
    v.extensionNumber = _str(json, {"extension_number", "extensionNumber"}, QStringLiteral("1001"));
    v.callerId = _str(json, {"caller_id", "callerId"}, QStringLiteral("Unknown"));
    v.callerName = _str(json, {"caller_name", "callerName"}, QStringLiteral("Caller"));
    v.durationSec = records::count(_int(json, {"duration_sec", "durationSec"}, 15));
    v.transcript = _str(json, {"transcript"});
    v.isRead = _isTrue(json::get(json, "is_read")) || _isTrue(json::get(json, "isRead"));
    v.createdAt = _str(json, {"created_at", "createdAt"});
    v.companyName = _str(json, {"company_name", "companyName"}, QStringLiteral("Quorvex"));
    return v;
}

MessageThreadItem MessageThreadItem::fromJson(const Json& json)
{
    MessageThreadItem t;
    t.id = _str(json, {"id"});
    t.channel = _str(json, {"channel"}, QStringLiteral("sms"));
    t.contactName = _str(json, {"contact_name", "contactName"}, QStringLiteral("Contact"));
    t.contactNumber = _str(json, {"contact_number", "contactNumber"});
    t.lastMessagePreview =
        shown_text::cut(_str(json, {"last_message_preview", "lastMessagePreview"}), kMaxShownPreviewLength, u"…");
    t.unreadCount = records::count(_int(json, {"unread_count", "unreadCount"}, 0));
    return t;
}

MessageBubbleItem MessageBubbleItem::fromJson(const Json& json)
{
    MessageBubbleItem m;
    m.direction = _str(json, {"direction"}, QStringLiteral("outbound"));
    m.body = shown_text::cut(_str(json, {"body"}), kMaxShownMessageLength, u"…");
    return m;
}

CrmContactItem CrmContactItem::fromJson(const Json& json)
{
    CrmContactItem c;
    c.phone = _str(json, {"phone_normalized", "phone"});
    c.displayName = _str(json, {"display_name", "contact_name"});
    c.company = _str(json, {"company"});
    c.email = _str(json, {"email"});
    c.address = _str(json, {"address"});
    return c;
}

CrmCallerNote CrmCallerNote::fromJson(const Json& json)
{
    CrmCallerNote n;
    n.author = _str(json, {"author_name"}, QStringLiteral("Agent"));
    n.disposition = _str(json, {"disposition_tag"}, QStringLiteral("Note"));
    n.text = _str(json, {"note"});
    return n;
}

std::optional<CrmCallerProfile> CrmCallerProfile::fromJson(const Json& json)
{
    const Json* notes = json::get(json, "notes");
    if (notes && !notes->is_null() && !notes->is_array())
        return std::nullopt;
    CrmCallerProfile p;
    p.number = _str(json, {"number"});
    p.matched = _isTrue(json::get(json, "matched"));
    p.contactName = _str(json, {"contact_name"});
    p.company = _str(json, {"company"});
    p.email = _str(json, {"email"});
    p.address = _str(json, {"address"});
    p.tier = _str(json, {"tier"}, QStringLiteral("Standard"));
    p.totalCalls = _int(json, {"total_calls"}, 0);
    p.answeredCalls = _int(json, {"answered_calls"}, 0);
    p.missedCalls = _int(json, {"missed_calls"}, 0);
    if (notes)
        p.notes = recordsFromJson<CrmCallerNote>(*notes);
    return p;
}

GlobalRateItem GlobalRateItem::fromJson(const Json& json)
{
    GlobalRateItem r;
    r.countryName = _str(json, {"country_name", "countryName"}, QStringLiteral("International"));
    r.destinationPrefix = _str(json, {"destination_prefix", "destinationPrefix"}, QStringLiteral("+"));
    r.sellRatePerMin = _double(json, {"sell_rate_per_min", "sellRatePerMin"}, 0.025);
    return r;
}

RecordingLibraryItem RecordingLibraryItem::fromJson(const Json& json)
{
    RecordingLibraryItem r;
    r.callUuid = _str(json, {"call_uuid"});
    r.direction = _str(json, {"direction"}, QStringLiteral("inbound"));
    r.callerId = _str(json, {"caller_id"}, QStringLiteral("Unknown"));
    r.calleeId = _str(json, {"callee_id"}, QStringLiteral("Unknown"));
    r.durationSec = _int(json, {"duration_sec"}, 0);
    r.createdAt = _str(json, {"created_at"});
    r.where = _str(json, {"where"}, QStringLiteral("server"));
    const Json* qa = json::get(json, "qa_score");
    r.hasTranscript = _isTrue(json::get(json, "has_transcript")) || (qa && !qa->is_null());
    r.qaScore = records::wholeFromText(qa);
    r.sentiment = _asOptStr(json::get(json, "sentiment"));
    r.sentimentEmotion = _asOptStr(json::get(json, "sentiment_emotion"));
    r.detectedLanguage = _asOptStr(json::get(json, "detected_language"));
    r.qaSummary = _asOptStr(json::get(json, "qa_summary"));
    return r;
}

RecordingTranscriptDetail RecordingTranscriptDetail::fromJson(const Json& json)
{
    RecordingTranscriptDetail d;
    d.transcript = _str(json, {"transcript"});
    d.qaScore = _int(json, {"qa_score"}, 0);
    d.sentiment = _str(json, {"sentiment"}, QStringLiteral("neutral"));
    d.sentimentEmotion = _str(json, {"sentiment_emotion"}, QStringLiteral("calm"));
    d.detectedLanguage = _str(json, {"detected_language"}, QStringLiteral("en"));
    d.summary = _str(json, {"summary"});
    d.coachingNotes = records::textList(json::get(json, "coaching_notes"));
    return d;
}

AiCopilotSuggestion AiCopilotSuggestion::fromJson(const Json& json)
{
    AiCopilotSuggestion s;
    s.sentiment = _str(json, {"sentiment"}, QStringLiteral("positive"));
    s.sentimentScore = _int(json, {"sentiment_score", "score"}, 85);
    s.suggestedReply = _str(json, {"suggested_reply"});
    return s;
}

VendorAiTemplate VendorAiTemplate::fromJson(const Json& json)
{
    VendorAiTemplate t;
    t.key = _str(json, {"key"}, QStringLiteral("general"));
    t.label = _str(json, {"label"}, QStringLiteral("Business AI"));
    t.businessCategory = _str(json, {"business_category"}, QStringLiteral("general"));
    t.description = _str(json, {"description"});
    t.sampleMenu = _str(json, {"sample_menu"});
    return t;
}

} // namespace quorvex
