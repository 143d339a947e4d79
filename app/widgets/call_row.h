#pragma once

// What the call row shows of a call record: the other party's number, whether the call was
// missed, the title, the subtitle's texts. Plain functions over the record.

#include "models/ops_models.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class CallRowRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString number(const quorvex::CdrRecord& record);
    Q_INVOKABLE static bool missed(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString name(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString initial(const quorvex::CdrRecord& record);
    // The kind word, the time and (not missed) the length, joined with " · ".
    Q_INVOKABLE static QString subtitle(const quorvex::CdrRecord& record);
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
};

} // namespace quorvex
