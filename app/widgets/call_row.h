#pragma once

// What the call row shows of a call record: the other party's number, whether the call was
// missed, the title, the subtitle's texts. Plain functions over the record.

#include "models/ops_models.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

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
    // "missed", "received" or "made": the direction icon.
    Q_INVOKABLE static QString directionIcon(const quorvex::CdrRecord& record);

    // The time stamp's text: the time of day today (or later), "Yesterday, <time>", else
    // "<day> <Mon>" with the year when it is not this year; unparsable text unchanged.
    static QString friendlyWhen(const QString& iso, const QDateTime& now = QDateTime::currentDateTime());
    Q_INVOKABLE static QString friendlyWhenText(const QString& iso) { return friendlyWhen(iso); }
    // "" below 1 s, "<n> sec" up to 59, else whole minutes, halves away from zero.
    static QString length(qint64 seconds);
};

} // namespace quorvex
