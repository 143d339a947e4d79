/*
 * Draws the mark with QPainter, as a Qt Quick item or onto a caller's painter. setProgress stores
 * the value and asks for a repaint; paint then hands the item's size and that value to paintMark.
 * There the rounded square and its sheen are laid down in pixels first, and the handset and the
 * waves follow in a 24-unit system scaled to fit.
 */
#include "widgets/brand_mark.h"

#include "widgets/svg_path.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace quorvex {

namespace {

// Parsed on the first call and kept for the program's life, so later paints reuse one path.
const QPainterPath& _handset()
{
    static const QPainterPath path = parseSvgPath(QStringLiteral(
        "M20.01 15.38c-1.23 0-2.42-.2-3.53-.56-.35-.12-.74-.03-1.01.24l-1.57 1.97c-2.83-1.35-5.48-3.9-6.89-6.83l1.95-1."
        "66c.27-.28.35-.67.24-1.02-.37-1.11-.56-2.3-.56-3.53 0-.54-.45-.99-.99-.99H4.19C3.65 3 3 3.24 3 3.99 3 13.28 1"
        "0.73 21 20.01 21c.71 0 .99-.63.99-1.18v-3.45c0-.54-.45-.99-.99-.99z"));
    return path;
}

} // namespace

BrandMarkPainter::BrandMarkPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BrandMarkPainter::setProgress(qreal progress)
{
    // qFuzzyCompare is relative and hardly matches anything near 0, so both sides are shifted by
    // 1: 0 and 1e-14 count as equal here.
    if (qFuzzyCompare(progress + 1.0, m_progress + 1.0))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void BrandMarkPainter::paint(QPainter* painter) { paintMark(painter, size(), m_progress); }

// Each wave fades in over its own third of the progress: at 0.5 the waves get 1, 0.5 and 0 (from
// 1.5, 0.5 and -0.5).
qreal BrandMarkPainter::waveOpacity(int wave, qreal progress) { return std::clamp(3.0 * progress - wave, 0.0, 1.0); }

void BrandMarkPainter::paintMark(QPainter* painter, const QSizeF& area, qreal progress)
{
    const qreal s = std::min(area.width(), area.height());
    if (s <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, s, s), 0.23 * s, 0.23 * s);

    QLinearGradient body(0, 0, s, s);
    body.setColorAt(0, QColor::fromRgb(0x1E3A8A));
    body.setColorAt(0.55, QColor::fromRgb(0x2563EB));
    body.setColorAt(1, QColor::fromRgb(0x0EA5E9));
    painter->fillPath(square, body);

    QRadialGradient sheen(QPointF(s / 2 - 0.55 * s / 2, s / 2 - 0.65 * s / 2), 0.9 * s);
    sheen.setColorAt(0, QColor(255, 255, 255, qRound(0.18 * 255)));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter->fillPath(square, sheen);

    const qreal g = 0.62 * s;
    const qreal d = (s - g) / 2;
    // Translating before scaling keeps the offset in pixels: for s = 100, g is 62 and d is 19, so
    // the origin moves to (17.76, 21.48).
    painter->translate(d - 0.02 * g, d + 0.04 * g);
    painter->scale(g / 24, g / 24);
    painter->fillPath(_handset(), Qt::white);

    constexpr qreal radii[3] = {3.4, 6.6, 9.8};
    const QPointF centre(13.2, 10.8);
    // Up, just clockwise of straight up, sweeping clockwise to just before the right
    // horizontal; Qt counts angles counter-clockwise in degrees.
    const qreal startDeg = 90.0 - 0.12 * 180.0 / std::numbers::pi;
    // Taking off twice the 0.12 radian start gap leaves the same gap at the end: 83.1 - 76.2 is
    // about 6.9 degrees.
    const qreal sweepDeg = -(90.0 - 0.24 * 180.0 / std::numbers::pi);
    for (int i = 0; i < 3; ++i) {
        const qreal a = waveOpacity(i, progress);
        if (a <= 0)
            continue;
        const QRectF box(centre.x() - radii[i], centre.y() - radii[i], 2 * radii[i], 2 * radii[i]);
        QPainterPath arc;
        arc.arcMoveTo(box, startDeg);
        arc.arcTo(box, startDeg, sweepDeg);
        QColor wave = QColor::fromRgb(0x34D399);
        wave.setAlphaF(float(a));
        QPen pen(wave, 1.75, Qt::SolidLine, Qt::RoundCap);
        painter->strokePath(arc, pen);
    }
    painter->restore();
}

} // namespace quorvex
