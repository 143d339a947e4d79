/*
 * Computes the colours that depend on opacity or contrast: a thinned tone, and readable text for a
 * fill.
 */
#include "theme/pbx_palette.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

QColor StatusTone::tint(const QColor& colour, qreal opacity)
{
    QColor c = colour;
    // Scales the colour's own alpha: a half-opaque colour at 0.12 gives 0.06.
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return c;
}

namespace {

// Relative luminance of an sRGB colour (WCAG 2.1).
double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double StatusTone::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor StatusTone::onTone(const QColor& fill)
{
    const QColor white = QColor::fromRgb(0xFFFFFF);
    const QColor ink = PbxPalette::of(false).text();
    // White wins at 4.5 or more even if ink scores higher. The warning tone gives white about 3.2
    // and ink 5.6, so ink is returned.
    return contrast(white, fill) >= 4.5 || contrast(white, fill) >= contrast(ink, fill) ? white : ink;
}

} // namespace quorvex
