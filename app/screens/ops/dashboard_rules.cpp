/*
 * Builds the dashboard's sentences from plain values passed in, without reading a clock or a
 * controller, so equal arguments give equal texts. The summary relies on the counting helper for
 * its plurals.
 */
#include "screens/ops/dashboard_rules.h"

#include <QStringList>

namespace quorvex {

QString DashboardRules::greeting(const QTime& time, const QString& name)
{
    const int hour = time.hour();
    QString text = QStringLiteral("Good evening");
    if (hour < 12)
        text = QStringLiteral("Good morning");
    else if (hour < 17)
        text = QStringLiteral("Good afternoon");
    // Trimming comes first, since a leading space would make the first section empty: " Ana Lopez
    // " gives "Ana".
    const QString first = name.trimmed().section(QLatin1Char(' '), 0, 0);
    if (!first.isEmpty())
        text += QStringLiteral(", ") + first;
    return text;
}

QString DashboardRules::count(int count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString DashboardRules::summary(int missedCalls, int newVoicemails, int newMessages)
{
    // Counts of zero or less are left out: 2, 0 and 1 give "2 missed calls · 1 new message".
    QStringList items;
    if (missedCalls > 0)
        items << count(missedCalls, QStringLiteral("missed call"));
    if (newVoicemails > 0)
        items << count(newVoicemails, QStringLiteral("new voicemail"));
    if (newMessages > 0)
        items << count(newMessages, QStringLiteral("new message"));
    if (items.isEmpty())
        return QStringLiteral("You're all caught up");
    return items.join(QStringLiteral(" \u00B7 "));
}

QString DashboardRules::forwardNotice(const QString& forwardTo) { return QStringLiteral("Your calls go to ") + forwardTo; }

} // namespace quorvex
