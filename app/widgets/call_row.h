#pragma once

// What the call row shows of a call record: the other party's number, whether the call was
// missed, the title, the subtitle's texts. Plain functions over the record.

#include "models/ops_models.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace quorvex {

class CallRowRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The local calendar day, which changes at midnight: rows pass it to `subtitle` so that
    // "14:05" becomes "Yesterday, 14:05" without anything else happening.
    Q_PROPERTY(qint64 day READ day NOTIFY dayChanged)

public:
    // `clock` gives the local time (the system's by default).
    explicit CallRowRules(QObject* parent = nullptr);
    explicit CallRowRules(std::function<QDateTime()> clock, QObject* parent = nullptr);

    qint64 day() const { return m_day; }
    // Reads the clock: a new day is announced; the next check is set for the next midnight.
    void checkDay();
    // Milliseconds from `now` to just past the next local midnight.
    static qint64 msToNextDay(const QDateTime& now);

    Q_INVOKABLE static QString number(const quorvex::CdrRecord& record);
    Q_INVOKABLE static bool missed(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString name(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString initial(const quorvex::CdrRecord& record);
    // The kind word, the time and (not missed) the length, joined with " · ".
    Q_INVOKABLE static QString subtitle(const quorvex::CdrRecord& record);
    // The same; `day` only makes a binding read it again when the day changes.
    Q_INVOKABLE static QString subtitle(const quorvex::CdrRecord& record, qint64 day);
    // The label of the row's call-back (`callRequested`): none for null or undefined.
    static std::optional<QString> callLabel(const QVariant& label);
    // "missed", "received" or "made": the direction icon.
    Q_INVOKABLE static QString directionIcon(const quorvex::CdrRecord& record);

    // The time stamp's text: the time of day today (or later), "Yesterday, <time>", else
    // "<day> <Mon>" with the year when it is not this year; unparsable text unchanged.
    // Days are counted on the calendar of `zone` (the system's own), the time of day in
    // the locale's clock. The voicemail tab uses it too.
    static QString friendlyWhen(const QString& iso, const QDateTime& now = QDateTime::currentDateTime(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                const QLocale& locale = QLocale::system());
    Q_INVOKABLE static QString friendlyWhenText(const QString& iso) { return friendlyWhen(iso); }
    // The row's length text: "" below 1 s, "<n> sec" up to 59, else whole minutes, halves
    // away from zero. Only the row uses it; public for its test.
    static QString _length(qint64 seconds);

Q_SIGNALS:
    void dayChanged();

private:
    std::function<QDateTime()> m_clock;
    qint64 m_day = 0;
    QTimer m_midnight;
};

} // namespace quorvex
