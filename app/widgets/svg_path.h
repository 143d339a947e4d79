#pragma once

#include <QPainterPath>
#include <QString>

namespace quorvex {

// Parses SVG path data (move, line, horizontal, vertical, cubic, smooth cubic, quadratic and
// close commands, absolute and relative) into a painter path. Unknown commands end the parse.
QPainterPath parseSvgPath(const QString& data);

} // namespace quorvex
