#include "theme/pbx_palette.h"

namespace quorvex {

QColor StatusTone::tint(const QColor& colour, qreal opacity)
{
    QColor c = colour;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return c;
}

} // namespace quorvex
