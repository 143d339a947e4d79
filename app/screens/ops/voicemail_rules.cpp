/*
 * Chooses which voicemail messages are listed and words their rows, the filter chip and the empty
 * list. Row lengths and player times share one clock format, and the current time is passed in by
 * the caller.
 */
#include "screens/ops/voicemail_rules.h"

#include "widgets/call_row.h"

#include <QStringList>

namespace quorvex {

QList<VoicemailItem> VoicemailRules::shownMessages(const QList<VoicemailItem>& all, bool onlyNew, const QString& openedId)
{
    if (!onlyNew)
        return all;
    QList<VoicemailItem> out;
    // The opened message stays listed after it is marked read, so it does not vanish while in use.
    // The empty check stops a blank openedId from matching a message with a blank id.
    for (const VoicemailItem& message : all)
        if (!message.isRead || (!openedId.isEmpty() && message.id == openedId))
            out.append(message);
    return out;
}

bool VoicemailRules::hasOwnName(const VoicemailItem& message)
{
    // A name that merely repeats the caller's number does not count as a name.
    return !message.callerName.isEmpty() && message.callerName != message.callerId;
}

QString VoicemailRules::title(const VoicemailItem& message) { return hasOwnName(message) ? message.callerName : message.callerId; }

QString VoicemailRules::subtitle(const VoicemailItem& message, const QString& ownExtension, const QDateTime& now)
{
    QStringList parts;
    const QString when = message.createdAt.isEmpty() ? QString() : CallRowRules::friendlyWhen(message.createdAt, now);
    // An empty time is left out so the line does not begin with a separator.
    if (!when.isEmpty())
        parts << when;
    parts << clock(message.durationSec);
    if (message.extensionNumber != ownExtension && !message.extensionNumber.isEmpty())
        parts << QStringLiteral("for ") + message.extensionNumber;
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString VoicemailRules::clock(qint64 seconds)
{
    // A negative length reads "0:00".
    const qint64 s = std::max<qint64>(0, seconds);
    // Minutes are not split into hours: 75 gives "1:15" and 3600 gives "60:00".
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString VoicemailRules::clockMs(qint64 milliseconds) { return clock(milliseconds / 1000); }

QString VoicemailRules::newChipLabel(int unread)
{
    return unread >= 1 ? QStringLiteral("New (%1)").arg(unread) : QStringLiteral("New");
}

QString VoicemailRules::emptyTitle(bool onlyNew)
{
    return onlyNew ? QStringLiteral("No new voicemail") : QStringLiteral("No voicemail yet");
}

QString VoicemailRules::emptyBody(bool onlyNew)
{
    return onlyNew ? QStringLiteral("You've listened to everything.")
                   : QStringLiteral("Messages callers leave for you show up here.");
}

} // namespace quorvex
