#pragma once

// Lengths and moments as every screen shows them: one clock for a length, one family of
// texts for when something happened. Plain functions, any thread.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace quorvex::shown_time {

// A length as a clock: whole minutes with at least two digits, ":", the seconds with two.
// Minutes are not folded into hours (7 s reads "00:07", 3725 s "62:05"); below zero reads
// as zero.
QString clock(qint64 seconds);

// The hour and minute in the locale's own order and clock (12- or 24-hour), never seconds.
QString timeOfDay(const QTime& time, const QLocale& locale);

// When something happened, seen at `now`, both read on the calendar of `zone`: the time of
// day for today (and for a later day), "Yesterday, " and the time, else the day and the
// month's short English name ("8 Mar"), with the year when it is another year. With
// `withTime` the older days also say the time ("8 Mar, 09:05"): a chat message, where the
// minute matters. An invalid stamp gives the empty text.
QString when(const QDateTime& stamp, const QDateTime& now, const QTimeZone& zone, const QLocale& locale,
             bool withTime = false);

} // namespace quorvex::shown_time
