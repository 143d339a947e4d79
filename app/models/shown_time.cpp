/*
 * Builds display texts for lengths and moments from the arguments alone. when() moves both moments
 * into the zone before it compares their dates, and takes its time part from timeOfDay.
 */
#include "models/shown_time.h"

#include <algorithm>

namespace quorvex::shown_time {

QString clock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString timeOfDay(const QTime& time, const QLocale& locale)
{
    // Some locales' short form has seconds.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "h:mm:ss AP" becomes "h:mm AP", so the day-half marker survives.
    format.remove(QStringLiteral(":ss"));
    return locale.toString(time, format);
}

QString when(const QDateTime& stamp, const QDateTime& now, const QTimeZone& zone, const QLocale& locale,
             bool withTime)
{
    if (!stamp.isValid())
        return {};
    const QDateTime at = stamp.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    // Counts calendar days, not 24-hour spans: 23:50 seen at 00:10 gives 1. A later day gives a
    // negative count.
    const qint64 days = at.date().daysTo(today);
    const QString time = timeOfDay(at.time(), locale);
    if (days < 1)
        return time;
    // Decided before the year is looked at, so 31 December seen on 1 January carries no year.
    if (days == 1)
        return QStringLiteral("Yesterday, ") + time;
    // Month names stay English whatever the locale, as every other word on screen.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString text = QStringLiteral("%1 %2").arg(at.date().day()).arg(QLatin1String(months[at.date().month() - 1]));
    if (at.date().year() != today.year())
        text += QStringLiteral(" %1").arg(at.date().year());
    if (withTime)
        text += QStringLiteral(", ") + time;
    return text;
}

} // namespace quorvex::shown_time
