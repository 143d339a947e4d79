#include "screens/ops/ops_format.h"

#include <algorithm>

namespace quorvex {

QString OpsFormat::minutesSeconds(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

qreal OpsFormat::kpiTileWidth(qreal available)
{
    if (available > 520)
        return (available - 30) / 4;
    return std::max<qreal>((available - 10) / 2, 0);
}

} // namespace quorvex
