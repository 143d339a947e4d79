#pragma once

// The staff chat's rules without state (any thread): room titles and subtitles, presence
// words and dots, times, badges, the people picker's matching and order, read receipts,
// typing lines, the older-messages cursor, the send's client id, and the isolation of
// outside text inside our own sentences. The sheet's state and its QML call them.

#include "screens/team/team_chat_records.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class TeamChatRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The longest message the composer keeps.
    static constexpr qsizetype kMaxMessageLength = kMaxChatMessageLength;

    // "online", "on a call", "do not disturb" or "offline".
    Q_INVOKABLE static QString presenceLabel(const QString& presence);
    // Green online, red do not disturb, amber on a call, grey otherwise.
    Q_INVOKABLE static QColor dotColor(const QString& presence);
    // The picker's order: online 0, do not disturb 1, anything else 2.
    static int presenceRank(const QString& presence);

    // "09:05" today, "3/7 09:05" on another day, empty for no time.
    Q_INVOKABLE static QString timeText(const QDateTime& at);
    static QString timeText(const QDateTime& at, const QDateTime& now);

    // A group's name ("Group" without one); for any other room the first member who is not
    // the user, or "Direct message".
    Q_INVOKABLE static QString title(const quorvex::TeamChatRoom& room, const QString& userId);
    // The other member of a direct room: its first member who is not the user.
    static std::optional<TeamChatPerson> other(const TeamChatRoom& room, const QString& userId);
    // That member's presence for the avatar's dot; empty when there is none (groups).
    Q_INVOKABLE static QString otherPresence(const quorvex::TeamChatRoom& room, const QString& userId);
    // The open room's header line: "Ext <ext> · <presence>" for a direct room with its
    // other member, else "<n> members · <m> online".
    static QString roomSubtitle(const TeamChatRoom& room, const QString& userId);
    // "Ext <extension> · <presence>" (without the extension part when it is empty).
    Q_INVOKABLE static QString personSubtitle(const quorvex::TeamChatPerson& person);
    // The unread badge: the count, or "99+" above 99.
    Q_INVOKABLE static QString badgeText(int unread);
    // The avatar's letter: the name's first character in upper case, "?" for none.
    Q_INVOKABLE static QString avatarLetter(const QString& name);

    // The matching colleagues (the query trimmed, in lower case, in the name or the
    // extension), by presence rank, then by name regardless of case.
    static QList<TeamChatPerson> pick(const QList<TeamChatPerson>& people, const QString& query);
    // "Create group (<n>)": the colleagues chosen and the user.
    static QString createGroupLabel(qsizetype selected);

    // "<name> is typing…" or "<name>, <name> are typing…"; empty for nobody.
    static QString typingText(const QStringList& names);
    // "Replying to yourself" or "Replying to <sender>", and the quoted line ("File" for
    // a message without text).
    static QString replyTitle(const TeamChatMessage& message, const QString& userId);
    static QString replyBody(const TeamChatMessage& message);

    // What a screen reader says of a message, in the order the bubble shows it: "<sender>,
    // <time>[, edited]: <text>", the sender "You" for the user's own; then "Reply to
    // <sender>: <quote>" and "File: <name>" for each file. A deleted message says so; a
    // notice of the service is its text.
    Q_INVOKABLE static QString messageReading(const quorvex::TeamChatMessage& message, const QString& userId);
    // What a screen reader says of a room after its title, as its row shows it: "<n> unread,
    // muted, <last message>, <time>" (the parts there are; "No messages yet" without one).
    Q_INVOKABLE static QString roomReading(const QString& lastPreview, const QDateTime& lastMessageAt, int unread, bool muted);
    static QString messageReading(const TeamChatMessage& message, const QString& userId, const QDateTime& now);

    // The newest message of the user's own that is a user message and not deleted.
    static std::optional<QString> lastMineId(const QList<TeamChatMessage>& messages, const QString& userId);
    // How many members read up to that message: read times at or after its creation. The
    // user's own read entry is not counted: it says nothing of the others having seen it.
    static int seenCount(const QList<TeamChatMessage>& messages, const TeamChatReads& reads, const QString& userId);
    // "Sent", "Seen" (a direct room) or "Seen by <n>".
    static QString receiptText(int seenCount, const QString& roomKind);

    // The cursor before the oldest message shown: its time in UTC text; none when the list
    // is empty or that message has no time (an empty cursor would ask for the first page
    // again).
    static std::optional<QString> olderCursor(const QList<TeamChatMessage>& messages);
    // "/api/team/rooms/<id>/messages", with "?before=<cursor>" for an older page.
    static QString messagesPath(const QString& roomId, const std::optional<QString>& before = std::nullopt);
    // "/api/team/rooms/<id>" followed by `tail` ("/typing", "/read", "/mute").
    static QString roomPath(const QString& roomId, const QString& tail = {});

    // The send's id: the time in microseconds, "-", and a stable hash of the user's id.
    static QString clientMessageId(qint64 nowMicros, const QString& userId);
    // A typing request is due: the text is not blank and `spacingMs` or more went by.
    static bool typingDue(const QString& text, qint64 lastSentMs, qint64 nowMs, qint64 spacingMs);

    // Outside text (a name, an extension) set inside a sentence of ours: its explicit
    // direction controls are dropped and it is isolated, so a right-to-left override in a
    // name cannot reorder the words around it. Text without right-to-left letters or
    // direction controls stays as it is.
    Q_INVOKABLE static QString isolate(const QString& outside);
};

} // namespace quorvex
