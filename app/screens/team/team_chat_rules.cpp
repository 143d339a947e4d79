/*
 * Turns the chat's records into the words, colours, order and request paths the sheet uses,
 * keeping nothing between calls. other() decides who the second person of a direct room is, and
 * the subtitle and the avatar's presence build on it. Receipts run from lastMineId() through
 * seenCount() to receiptText(), and paging from olderCursor() to messagesPath(); both expect
 * messages oldest first. timeText() and messageReading() also come in a form that takes the
 * current moment, so their result depends on nothing but the arguments.
 */
#include "screens/team/team_chat_rules.h"

#include "models/shown_text.h"
#include "services/rest_path.h"

#include <algorithm>

namespace quorvex {

namespace {

// Ends in a slash because roomPath() puts the room's path segment straight after it.
const QString kRooms = QStringLiteral("/api/team/rooms/");

// U+2068 FIRST STRONG ISOLATE ... U+2069 POP DIRECTIONAL ISOLATE.
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

// Embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069).
bool isDirectionControl(QChar c)
{
    // Both ranges include their ends, so the two marks isolate() adds count as controls too.
    // Outside text with a U+2069 of its own loses it and cannot close our isolate early.
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString TeamChatRules::presenceLabel(const QString& presence)
{
    if (presence == QLatin1String("online"))
        return QStringLiteral("online");
    if (presence == QLatin1String("on_call"))
        return QStringLiteral("on a call");
    if (presence == QLatin1String("dnd"))
        return QStringLiteral("do not disturb");
    // An empty or unknown word ends here, in step with the grey of dotColor() and rank 2 of
    // presenceRank().
    return QStringLiteral("offline");
}

QColor TeamChatRules::dotColor(const QString& presence)
{
    if (presence == QLatin1String("online"))
        return QColor(0x22, 0xC5, 0x5E);
    if (presence == QLatin1String("dnd"))
        return QColor(0xEF, 0x44, 0x44);
    if (presence == QLatin1String("on_call"))
        return QColor(0xF5, 0x9E, 0x0B);
    return QColor(0x94, 0xA3, 0xB8);
}

// A colleague on a call shares rank 2 with the offline ones, so pick() orders those two groups
// together by name.
int TeamChatRules::presenceRank(const QString& presence)
{
    if (presence == QLatin1String("online"))
        return 0;
    if (presence == QLatin1String("dnd"))
        return 1;
    return 2;
}

QString TeamChatRules::timeText(const QDateTime& at) { return timeText(at, QDateTime::currentDateTime()); }

QString TeamChatRules::timeText(const QDateTime& at, const QDateTime& now)
{
    if (!at.isValid())
        return {};
    // Both days are compared in local time, or a UTC moment near midnight could land on the wrong
    // day. With now on 4 July, 09:05 of 3 July gives "3/7 09:05": day before month, no padding, no
    // year.
    const QDateTime local = at.toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date())
        return clock;
    return QStringLiteral("%1/%2 %3").arg(local.date().day()).arg(local.date().month()).arg(clock);
}

std::optional<TeamChatPerson> TeamChatRules::other(const TeamChatRoom& room, const QString& userId)
{
    if (!room.isDirect())
        return std::nullopt;
    for (const TeamChatPerson& member : room.members)
        if (member.id != userId)
            return member;
    return std::nullopt;
}

QString TeamChatRules::title(const TeamChatRoom& room, const QString& userId)
{
    if (room.isGroup())
        return room.name.value_or(QStringLiteral("Group"));
    // Unlike other(), this does not insist on the kind "dm": a room of an unknown kind is also
    // titled by its first member who is not the user.
    for (const TeamChatPerson& member : room.members)
        if (member.id != userId)
            return member.name;
    return QStringLiteral("Direct message");
}

QString TeamChatRules::otherPresence(const TeamChatRoom& room, const QString& userId)
{
    const std::optional<TeamChatPerson> person = other(room, userId);
    return person ? person->presence : QString();
}

QString TeamChatRules::roomSubtitle(const TeamChatRoom& room, const QString& userId)
{
    if (const std::optional<TeamChatPerson> person = other(room, userId))
        return personSubtitle(*person);
    // Only the word "online" counts: three members, one online, one on a call and one offline,
    // read "3 members · 1 online". The user is counted like the others when the room lists them.
    const auto online = std::count_if(room.members.cbegin(), room.members.cend(),
                                      [](const TeamChatPerson& p) { return p.presence == QLatin1String("online"); });
    return QStringLiteral("%1 members · %2 online").arg(room.members.size()).arg(online);
}

QString TeamChatRules::personSubtitle(const TeamChatPerson& person)
{
    const QString presence = presenceLabel(person.presence);
    if (person.extension.isEmpty())
        return presence;
    // The extension comes from outside and is isolated; the presence word is one of our own four
    // and needs no isolation.
    return QStringLiteral("Ext ") + isolate(person.extension) + QStringLiteral(" · ") + presence;
}

QString TeamChatRules::badgeText(int unread) { return unread > 99 ? QStringLiteral("99+") : QString::number(unread); }

QString TeamChatRules::avatarLetter(const QString& fullName)
{
    // A direction mark before an Arabic or Hebrew name is no letter to draw.
    const QString name = shown_text::withoutControls(fullName, 64).trimmed();
    if (name.isEmpty())
        return QStringLiteral("?");
    // A whole character, also outside the basic plane.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QList<TeamChatPerson> TeamChatRules::pick(const QList<TeamChatPerson>& people, const QString& query)
{
    // A blank query matches everyone, and trimming lets a name still match while a space follows
    // it.
    const QString q = query.trimmed().toLower();
    QList<TeamChatPerson> out;
    for (const TeamChatPerson& person : people)
        if (q.isEmpty() || person.name.toLower().contains(q) || person.extension.contains(q))
            out.append(person);
    // Zoe online, Adam offline and Bea on do not disturb come out as Zoe, Bea, Adam. The sort is
    // stable, so colleagues equal in rank and name keep their order in `people`.
    std::stable_sort(out.begin(), out.end(), [](const TeamChatPerson& a, const TeamChatPerson& b) {
        const int ra = presenceRank(a.presence);
        const int rb = presenceRank(b.presence);
        if (ra != rb)
            return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
    return out;
}

// `selected` leaves the user out: two chosen colleagues give "Create group (3)".
QString TeamChatRules::createGroupLabel(qsizetype selected) { return QStringLiteral("Create group (%1)").arg(selected + 1); }

QString TeamChatRules::typingText(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    // Each name is isolated by itself, so a right-to-left one cannot pull the commas or its
    // neighbours out of place.
    QStringList isolated;
    isolated.reserve(names.size());
    for (const QString& name : names)
        isolated.append(isolate(name));
    if (names.size() == 1)
        return isolated.constFirst() + QStringLiteral(" is typing…");
    return isolated.join(QStringLiteral(", ")) + QStringLiteral(" are typing…");
}

QString TeamChatRules::replyTitle(const TeamChatMessage& message, const QString& userId)
{
    if (message.isFrom(userId))
        return QStringLiteral("Replying to yourself");
    return QStringLiteral("Replying to ") + isolate(message.senderName);
}

QString TeamChatRules::replyBody(const TeamChatMessage& message)
{
    return message.body.isEmpty() ? QStringLiteral("File") : message.body;
}

QString TeamChatRules::messageReading(const TeamChatMessage& message, const QString& userId)
{
    return messageReading(message, userId, QDateTime::currentDateTime());
}

QString TeamChatRules::messageReading(const TeamChatMessage& message, const QString& userId, const QDateTime& now)
{
    if (message.isSystem())
        return message.body;
    QString who = message.isFrom(userId) ? QStringLiteral("You") : message.senderName.trimmed();
    if (who.isEmpty())
        who = QStringLiteral("Someone");
    QStringList head{who};
    if (const QString time = timeText(message.createdAtValue(), now); !time.isEmpty())
        head << time;
    // Returns before the edited mark, the quote and the files, so whatever else a deleted
    // message's record still carries is not read out.
    if (message.deleted)
        return head.join(QStringLiteral(", ")) + QStringLiteral(": This message was deleted");
    if (message.edited)
        head << QStringLiteral("edited");
    // The user's edited "Hi" of 09:05 today with one file reads "You, 09:05, edited: Hi. File:
    // plan.pdf".
    QStringList parts{head.join(QStringLiteral(", ")) + QStringLiteral(": ") + message.body};
    if (message.quoted()) {
        const QString quote = message.quoteText();
        parts << QStringLiteral("Reply to ") + message.quoteSender() + (quote.isEmpty() ? QString() : QStringLiteral(": ") + quote);
    }
    for (const QString& file : message.attachments)
        parts << QStringLiteral("File: ") + file;
    return parts.join(QStringLiteral(". "));
}

QString TeamChatRules::roomReading(const QString& lastPreview, const QDateTime& lastMessageAt, int unread, bool muted)
{
    QStringList parts;
    if (unread > 0)
        parts << QStringLiteral("%1 unread").arg(unread);
    if (muted)
        parts << QStringLiteral("muted");
    parts << (lastPreview.isEmpty() ? QStringLiteral("No messages yet") : lastPreview);
    if (const QString time = timeText(lastMessageAt); !time.isEmpty())
        parts << time;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> TeamChatRules::lastMineId(const QList<TeamChatMessage>& messages, const QString& userId)
{
    // Walks from the newest end and stops at the first match. The key is returned, not the id,
    // because seenCount() and the sheet's model find rows by key.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->isFrom(userId) && it->kind == QLatin1String("user") && !it->deleted)
            return it->key;
    return std::nullopt;
}

int TeamChatRules::seenCount(const QList<TeamChatMessage>& messages, const TeamChatReads& reads, const QString& userId)
{
    const std::optional<QString> mine = lastMineId(messages, userId);
    if (!mine)
        return 0;
    const auto message = std::find_if(messages.cbegin(), messages.cend(), [&](const TeamChatMessage& m) { return m.key == *mine; });
    // A message without a time cannot be compared with read times, so it counts as seen by nobody.
    if (message == messages.cend() || !message->createdAt)
        return 0;
    int seen = 0;
    // For a message created at 100, reads of 150 by the user, 100 by one colleague and 99 by
    // another give 1: the user is skipped and an equal time counts.
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        if (it.key() != userId && it.value() >= *message->createdAt)
            ++seen;
    return seen;
}

QString TeamChatRules::receiptText(int seenCount, const QString& roomKind)
{
    // In a direct room the number is dropped; an empty or unknown kind gets the counted form.
    if (seenCount < 1)
        return QStringLiteral("Sent");
    if (roomKind == QLatin1String("dm"))
        return QStringLiteral("Seen");
    return QStringLiteral("Seen by %1").arg(seenCount);
}

std::optional<QString> TeamChatRules::olderCursor(const QList<TeamChatMessage>& messages)
{
    // The first row is taken as the oldest. Its microseconds matter: a time of .123456 cut to .123
    // would page from before that message and could skip others of the same millisecond.
    if (messages.isEmpty() || !messages.constFirst().createdAt)
        return std::nullopt;
    return chat_time::toUtcText(*messages.constFirst().createdAt);
}

QString TeamChatRules::messagesPath(const QString& roomId, const std::optional<QString>& before)
{
    QString path = roomPath(roomId, QStringLiteral("/messages"));
    if (before)
        path += QStringLiteral("?before=") + rest::queryValue(*before);
    return path;
}

QString TeamChatRules::roomPath(const QString& roomId, const QString& tail) { return kRooms + rest::pathSegment(roomId) + tail; }

QString TeamChatRules::clientMessageId(qint64 nowMicros, const QString& userId)
{
    // FNV-1a over the UTF-16 units: the same for a user on every run and every machine.
    quint32 hash = 2166136261u;
    // The product wraps at 32 bits, which the hash relies on. At time 5, user "a" gives
    // "5-3826002220"; an empty user id leaves the starting value, "5-2166136261".
    for (const QChar c : userId) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return QString::number(nowMicros) + QLatin1Char('-') + QString::number(hash);
}

bool TeamChatRules::typingDue(const QString& text, qint64 lastSentMs, qint64 nowMs, qint64 spacingMs)
{
    // With a spacing of 3000, a request sent at 10000 makes the next one due at 13000, not at
    // 12999.
    return !text.trimmed().isEmpty() && nowMs - lastSentMs >= spacingMs;
}

QString TeamChatRules::isolate(const QString& outside)
{
    // Left-to-right text needs nothing: it cannot move the words around it.
    const bool plain = std::none_of(outside.cbegin(), outside.cend(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL || isDirectionControl(c);
    });
    if (plain)
        return outside;
    QString text;
    // Room for the two marks. The outside controls are dropped first and the rest is wrapped, so
    // an override inside a name has no effect even within the isolate.
    text.reserve(outside.size() + 2);
    text.append(QChar(kFirstStrongIsolate));
    for (const QChar c : outside)
        if (!isDirectionControl(c))
            text.append(c);
    text.append(QChar(kPopIsolate));
    return text;
}

} // namespace quorvex
