/*
 * Turns a call record into the texts and icon name of a list row, and tells rows when the calendar
 * day changes. The text functions are static and depend on the record, apart from the time text,
 * which is also measured against the current time. The day is the one piece of state: checkDay
 * reads the clock, arms the timer for the next midnight and is called again by that timer.
 */
#include "widgets/call_row.h"

#include "models/shown_time.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace quorvex {

CallRowRules::CallRowRules(QObject* parent)
    : CallRowRules([] { return QDateTime::currentDateTime(); }, parent)
{
}

CallRowRules::CallRowRules(std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    // Fires once per arming, since checkDay sets a fresh interval each time.
    m_midnight.setSingleShot(true);
    m_midnight.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_midnight, &QTimer::timeout, this, &CallRowRules::checkDay);
    checkDay();
}

qint64 CallRowRules::msToNextDay(const QDateTime& now)
{
    // Built in now's own zone, so a day of 23 or 25 hours is measured right. At 23:59:30 the
    // result is 30000 + 1000 = 31000 ms.
    const QDateTime next(now.date().addDays(1), QTime(0, 0), now.timeZone());
    // A second past midnight, so the new day has surely begun when the check runs.
    return std::max<qint64>(now.msecsTo(next), 0) + 1000;
}

void CallRowRules::checkDay()
{
    const QDateTime now = m_clock();
    const qint64 day = now.date().toJulianDay();
    // Armed again from the clock each time: a timer that fired early (the clock was set
    // back) or late (the machine slept) still lands on the next midnight.
    m_midnight.start(std::chrono::milliseconds(msToNextDay(now)));
    if (day == m_day)
        return;
    // 0 means no day was read yet, so the check made by the constructor emits nothing. Real dates
    // are far from it: 1 January 2000 is 2451545.
    const bool first = m_day == 0;
    m_day = day;
    if (!first)
        Q_EMIT dayChanged();
}

QString CallRowRules::subtitle(const CdrRecord& record, qint64) { return subtitle(record); }

QString CallRowRules::number(const CdrRecord& record)
{
    const bool inbound = record.direction == QLatin1String("inbound");
    const QString first = inbound ? record.callerId : record.calleeId;
    const QString other = inbound ? record.calleeId : record.callerId;
    // The id may hold the word NULL as text, in any case, which counts as empty: an inbound call
    // from "null" to "204" shows "204".
    if (first.isEmpty() || first.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return other;
    return first;
}

bool CallRowRules::missed(const CdrRecord& record)
{
    if (record.direction != QLatin1String("inbound"))
        return false;
    const QString& d = record.disposition;
    // "NO_ANSWER" contains "ANSWER" too, so it has to be tested by itself. "ANSWERED" is not
    // missed, while "BUSY" or an empty disposition is.
    return !d.contains(QLatin1String("ANSWER")) || d.contains(QLatin1String("NO_ANSWER"))
        || d.contains(QLatin1String("REJECT")) || d.contains(QLatin1String("FAILED"));
}

QString CallRowRules::name(const CdrRecord& record) { return record.crmContactName.trimmed(); }

QString CallRowRules::initial(const CdrRecord& record)
{
    const QStringList words = name(record).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first().left(1).toUpper();
}

QString CallRowRules::subtitle(const CdrRecord& record)
{
    const bool isMissed = missed(record);
    QStringList parts;
    parts << (isMissed ? QStringLiteral("Missed")
                       : record.direction == QLatin1String("inbound") ? QStringLiteral("Incoming")
                                                                     : QStringLiteral("Outgoing"));
    // Empty only when createdAt is empty, as unparsable text comes back unchanged; the part is
    // then left out, separator included.
    const QString when = friendlyWhen(record.createdAt);
    if (!when.isEmpty())
        parts << when;
    if (!isMissed) {
        const QString len = _length(record.billableSec);
        if (!len.isEmpty())
            parts << len;
    }
    return parts.join(QStringLiteral(" · "));
}

QString CallRowRules::directionIcon(const CdrRecord& record)
{
    // Tested before the direction, because a missed call is inbound as well. The names returned
    // are keys of the table behind IconCatalog::path.
    if (missed(record))
        return QStringLiteral("call_missed");
    return record.direction == QLatin1String("inbound") ? QStringLiteral("call_received") : QStringLiteral("call_made");
}

QString CallRowRules::friendlyWhen(const QString& iso, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    QDateTime stamp = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!stamp.isValid())
        stamp = QDateTime::fromString(iso, Qt::ISODate);
    if (!stamp.isValid())
        return iso;
    // A stamp without an offset is a wall-clock time of the zone; one with an offset (or
    // "Z") moves into it, and so does now: both dates are read off the same calendar.
    if (stamp.timeSpec() == Qt::LocalTime)
        stamp = QDateTime(stamp.date(), stamp.time(), zone);
    return shown_time::when(stamp, now, zone, locale);
}

QString CallRowRules::_length(qint64 seconds)
{
    if (seconds < 1)
        return {};
    // 89 seconds give "1 min" and 90 give "2 min" (1.5 rounded up).
    if (seconds > 59)
        return QStringLiteral("%1 min").arg(qint64(std::round(double(seconds) / 60.0)));
    return QStringLiteral("%1 sec").arg(seconds);
}

std::optional<QString> CallRowRules::callLabel(const QVariant& label)
{
    // Keeps "no label" apart from an empty one: "" still comes back as a value.
    if (!label.isValid() || label.isNull())
        return std::nullopt;
    return label.toString();
}

} // namespace quorvex
