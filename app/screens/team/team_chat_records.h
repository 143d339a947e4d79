#pragma once

// The staff chat's records, read leniently from the service's JSON: a colleague, a room
// and a message. Immutable values kept by the chat sheet's state for as long as the sheet
// is shown; nothing else holds them.

#include "models/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// A moment as the chat compares and sends it: microseconds since the epoch, since the
// service writes times finer than a millisecond and a cursor must give them back whole.
namespace chat_time {

// An ISO-8601 date or date-time ("2026-07-03", "2026-07-03T09:05:00.123456Z", with an
// offset or none, which is local time); nothing when the text is not one.
std::optional<qint64> parse(const QString& text);
// The value's text form parsed; nothing for an absent or null value.
std::optional<qint64> parse(const Json* value);
// The moment in local time, to a millisecond; an invalid date-time for none.
QDateTime toLocal(std::optional<qint64> micros);
// UTC with the "Z" suffix and milliseconds, and microseconds when it has them:
// "2026-07-03T07:05:00.123Z", "2026-07-03T07:05:00.123456Z".
QString toUtcText(qint64 micros);
qint64 fromDateTime(const QDateTime& at);

} // namespace chat_time

// A colleague (the people list and a room's members).
class TeamChatPerson {
    Q_GADGET
    QML_VALUE_TYPE(teamChatPerson)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString extension MEMBER extension CONSTANT)
    Q_PROPERTY(QString presence MEMBER presence CONSTANT)
public:
    QString id;
    QString name = QStringLiteral("Colleague");
    QString extension;
    // "online", "on_call" and "dnd" mean what they say; any other word is offline.
    QString presence = QStringLiteral("offline");

    static TeamChatPerson fromJson(const Json& json);
    bool operator==(const TeamChatPerson&) const = default;
};

// A chat room: a direct room ("dm") of two people or a named group.
class TeamChatRoom {
    Q_GADGET
    QML_VALUE_TYPE(teamChatRoom)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QString lastPreview MEMBER lastPreview CONSTANT)
    Q_PROPERTY(QDateTime lastMessageAt READ lastMessageAtValue CONSTANT)
    Q_PROPERTY(int unread MEMBER unread CONSTANT)
    Q_PROPERTY(bool muted MEMBER muted CONSTANT)
    Q_PROPERTY(QList<quorvex::TeamChatPerson> members MEMBER members CONSTANT)
public:
    QString id;
    QString kind;
    std::optional<QString> name;
    QString lastPreview;
    std::optional<qint64> lastMessageAt;
    int unread = 0;
    bool muted = false;
    QList<TeamChatPerson> members;

    static TeamChatRoom fromJson(const Json& json);
    bool isGroup() const { return kind == QLatin1String("group"); }
    bool isDirect() const { return kind == QLatin1String("dm"); }
    QVariant nameValue() const { return name ? QVariant(*name) : QVariant(); }
    QDateTime lastMessageAtValue() const { return chat_time::toLocal(lastMessageAt); }
    bool operator==(const TeamChatRoom&) const = default;
};

// One message of a room; "system" messages are the service's notices.
class TeamChatMessage {
    Q_GADGET
    QML_VALUE_TYPE(teamChatMessage)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString roomId MEMBER roomId CONSTANT)
    Q_PROPERTY(QVariant senderId READ senderIdValue CONSTANT)
    Q_PROPERTY(QString senderName MEMBER senderName CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
    Q_PROPERTY(bool deleted MEMBER deleted CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(bool edited MEMBER edited CONSTANT)
    Q_PROPERTY(QStringList attachments MEMBER attachments CONSTANT)
    Q_PROPERTY(QVariant replySenderName READ replySenderNameValue CONSTANT)
    Q_PROPERTY(QVariant replyPreview READ replyPreviewValue CONSTANT)
    Q_PROPERTY(bool replyDeleted MEMBER replyDeleted CONSTANT)
    // The quote of the message it answers: shown when any of the three is there.
    Q_PROPERTY(bool quoted READ quoted CONSTANT)
    Q_PROPERTY(QString quoteSender READ quoteSender CONSTANT)
    Q_PROPERTY(QString quoteText READ quoteText CONSTANT)
    // The row's identity in the sheet: the id, or for a message the service sent without
    // one a key of its own, so that two such messages never stand for each other.
    Q_PROPERTY(QString key MEMBER key CONSTANT)
public:
    QString id;
    QString key;
    QString roomId;
    std::optional<QString> senderId;
    QString senderName;
    QString kind = QStringLiteral("user");
    QString body;
    bool deleted = false;
    std::optional<qint64> createdAt;
    bool edited = false;
    QStringList attachments; // file names
    std::optional<QString> replySenderName;
    std::optional<QString> replyPreview;
    bool replyDeleted = false;

    static TeamChatMessage fromJson(const Json& json);
    bool isSystem() const { return kind == QLatin1String("system"); }
    // The service named it: a later event with its id changes it.
    bool hasId() const { return key == id; }
    bool isFrom(const QString& userId) const { return senderId && *senderId == userId; }
    QVariant senderIdValue() const { return senderId ? QVariant(*senderId) : QVariant(); }
    QDateTime createdAtValue() const { return chat_time::toLocal(createdAt); }
    QVariant replySenderNameValue() const { return replySenderName ? QVariant(*replySenderName) : QVariant(); }
    QVariant replyPreviewValue() const { return replyPreview ? QVariant(*replyPreview) : QVariant(); }
    bool quoted() const { return replySenderName || replyPreview || replyDeleted; }
    // The quoted sender, "Someone" without one.
    QString quoteSender() const { return replySenderName.value_or(QStringLiteral("Someone")); }
    // "Deleted message" for a deleted original, else its preview (empty without one).
    QString quoteText() const;
    bool operator==(const TeamChatMessage&) const = default;
};

// The longest message the chat holds: the composer keeps at most this, and a longer one
// from the service is shown cut, with "…".
inline constexpr qsizetype kMaxChatMessageLength = 4000;

// Each member's last read time in a room, by user id ("reads" of a room's messages).
using TeamChatReads = QHash<QString, qint64>;

// The chat's lenient readers.
namespace team_chat {

// The value's text form; "null" for an absent value, as the service's records spell it.
QString textForm(const Json* value);
// The entries of `array` that are JSON objects, each read as T.
template <class T>
QList<T> readList(const Json& array)
{
    QList<T> out;
    if (!array.is_array())
        return out;
    out.reserve(qsizetype(array.size()));
    for (const Json& entry : array)
        if (entry.is_object())
            out.append(T::fromJson(entry));
    return out;
}
// A room's "reads": for each object entry whose "last_read_at" parses, its "user_id"
// (text form) maps to that time; later entries of one user win.
TeamChatReads readsFrom(const Json& array);

} // namespace team_chat

} // namespace quorvex
