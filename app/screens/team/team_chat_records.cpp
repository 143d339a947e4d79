/*
 * Reads the service's JSON into team chat people, rooms, messages and read marks, and converts
 * their times. Each fromJson fills a record field by field and puts a default where a value is
 * missing, so one bad field does not lose the record. Times pass through chat_time::parse, which
 * gives microseconds since 1970 in UTC, or none when the text is no time. toLocal and toUtcText
 * turn that count back into a local date or UTC text.
 */
#include "screens/team/team_chat_records.h"

#include "models/shown_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>

namespace quorvex {

namespace chat_time {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;

} // namespace

std::optional<qint64> parse(const QString& text)
{
    // Date, then optionally the time (minutes at least), a fraction of any length and an
    // offset ("Z", "+02", "+0200" or "+02:00").
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digit counts; QDate turns down days that do not exist, such as
    // 2024-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // A group that took no part in the match is empty, so a bare date means midnight and "10:30"
    // means 10:30:00.
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Microseconds from the first six digits of the fraction.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    // Padding before the cut keeps the scale: "5" becomes "500000", half a second. Digits after
    // the sixth are dropped, not rounded.
    const qint64 micros = fraction.toLongLong();
    const QString offset = m.captured(8);

    QDateTime whole;
    // A time without an offset is read in this device's time zone, so the same text can give
    // different moments on two machines.
    if (offset.isEmpty()) {
        whole = QDateTime(date, QTime(hour, minute, second), Qt::LocalTime);
    } else if (offset == QLatin1String("Z") || offset == QLatin1String("z")) {
        whole = QDateTime(date, QTime(hour, minute, second), QTimeZone::utc());
    } else {
        // For "-05:30" the sign is -1 and the digits "0530", giving -(5 * 3600 + 30 * 60) = -19800
        // seconds. "+02" has no minute digits and counts them as 0.
        const int sign = offset.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = offset.mid(1).remove(QLatin1Char(':'));
        const int offsetHours = digits.left(2).toInt();
        const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        whole = QDateTime(date, QTime(hour, minute, second),
                          QTimeZone(sign * (offsetHours * 3600 + offsetMinutes * 60)));
    }
    // Also catches an offset that passed the check above but that QTimeZone does not accept.
    if (!whole.isValid())
        return std::nullopt;
    // The fraction is added forwards before 1970 too: 23:59:59.5 UTC on 31 December 1969 is
    // -1000000 + 500000 = -500000.
    return whole.toSecsSinceEpoch() * kMicrosPerSecond + micros;
}

std::optional<qint64> parse(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return parse(json::textForm(*value));
}

QDateTime toLocal(std::optional<qint64> micros)
{
    if (!micros)
        return {};
    // Floor towards the past, so a moment before 1970 keeps its millisecond.
    qint64 ms = *micros / 1000;
    // Division truncates towards zero: -1500 gives -1 with remainder -500, so one is taken off to
    // reach -2.
    if (*micros % 1000 < 0)
        --ms;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

QString toUtcText(qint64 micros)
{
    qint64 seconds = micros / kMicrosPerSecond;
    qint64 rest = micros % kMicrosPerSecond;
    // Makes the fraction positive again: -500000 splits into 0 seconds and -500000, which becomes
    // -1 second and 500000, printed as 23:59:59.500Z.
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + QString::number(rest / 1000).rightJustified(3, QLatin1Char('0'));
    // Whole milliseconds print three digits; 500250 prints ".500250", so no microsecond is lost
    // and parse reads the same count back.
    if (rest % 1000 != 0)
        text += QString::number(rest % 1000).rightJustified(3, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

// QDateTime holds milliseconds, so the last three digits of the result are always zero.
qint64 fromDateTime(const QDateTime& at) { return at.toMSecsSinceEpoch() * 1000; }

} // namespace chat_time

namespace team_chat {

// An absent value gives the word "null", not empty text, so an empty check alone does not reveal a
// missing field.
QString textForm(const Json* value) { return value ? json::textForm(*value) : QStringLiteral("null"); }

TeamChatReads readsFrom(const Json& array)
{
    TeamChatReads reads;
    if (!array.is_array())
        return reads;
    for (const Json& entry : array) {
        if (!entry.is_object())
            continue;
        const std::optional<qint64> at = chat_time::parse(textForm(json::get(entry, "last_read_at")));
        // An entry whose time cannot be read adds no mark for that user, rather than one at 1970.
        if (at)
            reads.insert(textForm(json::get(entry, "user_id")), *at);
    }
    return reads;
}

} // namespace team_chat

namespace {

using team_chat::textForm;

// A text the service sends as a string or null: the text, none for null or absent, and
// the text form of anything else.
std::optional<QString> castText(const Json* value) { return asOptStr(value); }

} // namespace

TeamChatPerson TeamChatPerson::fromJson(const Json& json)
{
    TeamChatPerson p;
    p.id = textForm(json::get(json, "id"));
    p.name = asOptStr(json::get(json, "name")).value_or(QStringLiteral("Colleague"));
    p.extension = asOptStr(json::get(json, "extension_number")).value_or(QString());
    p.presence = asOptStr(json::get(json, "presence")).value_or(QStringLiteral("offline"));
    return p;
}

TeamChatRoom TeamChatRoom::fromJson(const Json& json)
{
    TeamChatRoom r;
    r.id = textForm(json::get(json, "id"));
    r.kind = textForm(json::get(json, "kind"));
    r.name = castText(json::get(json, "name"));
    r.lastPreview = asOptStr(json::get(json, "last_preview")).value_or(QString());
    r.lastMessageAt = chat_time::parse(json::get(json, "last_message_at"));
    bool ok = false;
    // Going through text accepts both 12 and "12". Missing, non-numeric or too large for an int
    // all fail the conversion and count as 0.
    const int unread = asOptStr(json::get(json, "unread")).value_or(QString()).toInt(&ok, 10);
    r.unread = ok ? unread : 0;
    r.muted = isTrue(json::get(json, "muted"));
    r.members = team_chat::readList<TeamChatPerson>(json::arrayAt(json, "members"));
    return r;
}

QString TeamChatMessage::quoteText() const
{
    // Deletion wins even when the service still sent a preview.
    if (replyDeleted)
        return QStringLiteral("Deleted message");
    return replyPreview.value_or(QString());
}

TeamChatMessage TeamChatMessage::fromJson(const Json& json)
{
    TeamChatMessage m;
    m.id = textForm(json::get(json, "id"));
    const Json* id = json::get(json, "id");
    // The JSON value is checked as well as the text, because an absent id has already become
    // "null" in m.id and such messages would share one key.
    if (id && !id->is_null() && !m.id.isEmpty()) {
        m.key = m.id;
    } else {
        // The counter is atomic, so messages parsed on different threads cannot draw the same
        // number. Parsing the same unnamed message again gives it a new key.
        static std::atomic<quint64> unnamed{0};
        m.key = QStringLiteral("unnamed:") + QString::number(++unnamed);
    }
    m.roomId = textForm(json::get(json, "room_id"));
    m.senderId = castText(json::get(json, "sender_id"));
    m.senderName = asOptStr(json::get(json, "sender_name")).value_or(QString());
    m.kind = asOptStr(json::get(json, "kind")).value_or(QStringLiteral("user"));
    m.body = shown_text::cut(asOptStr(json::get(json, "body")).value_or(QString()), kMaxChatMessageLength, u"…");
    m.deleted = isTrue(json::get(json, "deleted"));
    m.createdAt = chat_time::parse(json::get(json, "created_at"));
    const Json* edited = json::get(json, "edited_at");
    // Only the presence of a value matters; the edit time itself is not read.
    m.edited = edited && !edited->is_null();
    const Json attachments = json::arrayAt(json, "attachments");
    for (const Json& file : attachments)
        if (file.is_object())
            m.attachments.append(textForm(json::get(file, "filename")));
    const Json* reply = json::get(json, "reply_to");
    // Without a reply object the reply fields keep their initial values.
    if (reply && reply->is_object()) {
        m.replySenderName = castText(json::get(*reply, "sender_name"));
        m.replyPreview = castText(json::get(*reply, "preview"));
        m.replyDeleted = isTrue(json::get(*reply, "deleted"));
    }
    return m;
}

} // namespace quorvex
