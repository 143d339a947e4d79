/*
 * Formats seconds as clock text and divides a row's width among KPI tiles once the gaps are taken
 * out.
 */
#include "screens/ops/ops_format.h"

#include "models/shown_time.h"

#include <algorithm>

namespace quorvex {

QString OpsFormat::minutesSeconds(qint64 seconds)
{
    return shown_time::clock(seconds);
}

qreal OpsFormat::kpiTileWidth(qreal available)
{
    // Four tiles have three gaps between them: 530 gives 125 each. Two have one: 410 gives 200.
    if (available > 520)
        return (available - 30) / 4;
    return std::max<qreal>((available - 10) / 2, 0);
}

} // namespace quorvex
