#pragma once

// What the operations screens share (fixed rules, no state): the minutes-and-seconds text
// and the width of a KPI tile. The wallboard and the reports page read them.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class OpsFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `shown_time::clock` for QML: whole minutes with at least two digits, ":", the seconds
    // with two; minutes are not folded into hours (7 gives "00:07", 3660 "61:00").
    Q_INVOKABLE static QString minutesSeconds(qint64 seconds);
    // One tile of a wrapping row with gaps of 10 in `available` width: four in a row above
    // 520, else two.
    Q_INVOKABLE static qreal kpiTileWidth(qreal available);
};

} // namespace quorvex
