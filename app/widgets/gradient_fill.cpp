#include "widgets/gradient_fill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

namespace quorvex {

namespace {

// A premultiplied colour, as the vertices carry and interpolate it.
struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
};

Premultiplied premultiply(const QColor& colour)
{
    const float a = colour.alphaF();
    return {colour.redF() * a, colour.greenF() * a, colour.blueF() * a, a};
}

Premultiplied mix(const Premultiplied& from, const Premultiplied& to, float t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

uchar byte(float v) { return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

void colourPoint(QSGGeometry::ColoredPoint2D& point, QPointF at, const Premultiplied& c)
{
    point.set(float(at.x()), float(at.y()), byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Sizes the geometry for `vertices` and the strip of `triangles`, and writes the strip.
void allocateStrip(QSGGeometry* geometry, int vertices, const std::vector<quint16>& triangles)
{
    const std::vector<quint16> strip = GradientFill::triangleStrip(triangles);
    geometry->allocate(vertices, int(strip.size()));
    std::copy(strip.begin(), strip.end(), geometry->indexDataAsUShort());
}

// The software renderer's fill: an image node and the texture it shows.
struct SoftwareFill : QSGNode {
    QSGImageNode* image = nullptr;
    std::unique_ptr<QSGTexture> texture;
};

} // namespace

GradientFill::GradientFill(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void GradientFill::setField(QColor& field, const QColor& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
    update();
}

void GradientFill::setStartColor(const QColor& color) { setField(m_start, color); }
void GradientFill::setMiddleColor(const QColor& color) { setField(m_middle, color); }
void GradientFill::setEndColor(const QColor& color) { setField(m_end, color); }

void GradientFill::setRadial(bool radial)
{
    if (radial == m_radial)
        return;
    m_radial = radial;
    Q_EMIT changed();
    update();
}

void GradientFill::setMiddleAt(qreal at)
{
    if (qFuzzyCompare(at + 1.0, m_middleAt + 1.0))
        return;
    m_middleAt = at;
    Q_EMIT changed();
    update();
}

// Rectangles and line icons draw strips: drawn as a strip too, the fill shares their
// pipeline, where a list of triangles would cost the renderer one of its own. Each triangle
// after the first is joined by repeating the last index and its own first; the triangles
// between draw nothing.
std::vector<quint16> GradientFill::triangleStrip(const std::vector<quint16>& triangles)
{
    std::vector<quint16> strip;
    strip.reserve(triangles.size() / 3 * 5);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (!strip.empty())
            strip.insert(strip.end(), {strip.back(), triangles[t]});
        strip.insert(strip.end(), {triangles[t], triangles[t + 1], triangles[t + 2]});
    }
    return strip;
}

int GradientFill::segmentsFor(qreal radius)
{
    // The chord's sagitta r(1 - cos(pi/n)) ~ r pi^2 / (2 n^2) kept under a third of a pixel.
    const qreal n = std::numbers::pi * std::sqrt(std::max<qreal>(radius, 1) * 1.5);
    return std::clamp(int(std::ceil(n)), 24, 256);
}

void GradientFill::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// A centre and one ring per stop after it; triangles fan out from the centre to the first
// ring and join each ring to the next.
void GradientFill::radialGeometry(QSGGeometry* geometry, qreal radius, int n)
{
    const bool hasMiddle = hasMiddleStop();
    const int rings = hasMiddle ? 2 : 1;
    const QPointF centre(width() / 2, height() / 2);
    const qreal ringAt[2] = {hasMiddle ? m_middleAt : 1.0, 1.0};
    const Premultiplied ringColour[2] = {premultiply(hasMiddle ? m_middle : m_end), premultiply(m_end)};
    std::vector<quint16> triangles;
    triangles.reserve(3 * n + (rings - 1) * 6 * n);
    for (int i = 0; i < n; ++i)
        triangles.insert(triangles.end(), {0, quint16(1 + i), quint16(1 + (i + 1) % n)});
    for (int r = 1; r < rings; ++r) {
        const int inner = 1 + (r - 1) * n;
        const int outer = 1 + r * n;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            for (int k : {inner + i, outer + i, outer + j, inner + i, outer + j, inner + j})
                triangles.push_back(quint16(k));
        }
    }
    allocateStrip(geometry, 1 + rings * n, triangles);
    QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
    colourPoint(v[0], centre, premultiply(m_start));
    for (int r = 0; r < rings; ++r) {
        for (int i = 0; i < n; ++i) {
            const qreal angle = 2 * std::numbers::pi * i / n;
            const QPointF at = centre + radius * ringAt[r] * QPointF(std::cos(angle), std::sin(angle));
            colourPoint(v[1 + r * n + i], at, ringColour[r]);
        }
    }
}

// The rectangle cut along the middle stop's line into at most two convex polygons, each
// fanned into triangles. Within each the colour is linear in the position, so the
// vertices' colours give the gradient exactly.
void GradientFill::linearGeometry(QSGGeometry* geometry)
{
    const qreal w = width();
    const qreal h = height();
    const qreal lengthSquared = w * w + h * h;
    const auto along = [&](const QPointF& p) { return (p.x() * w + p.y() * h) / lengthSquared; };
    const Premultiplied start = premultiply(m_start), middle = premultiply(m_middle), end = premultiply(m_end);
    const bool hasMiddle = hasMiddleStop();
    const auto colourAt = [&](qreal t) {
        if (!hasMiddle)
            return mix(start, end, float(t));
        if (t <= m_middleAt)
            return mix(start, middle, float(t / m_middleAt));
        return mix(middle, end, float((t - m_middleAt) / (1 - m_middleAt)));
    };
    const std::vector<QPointF> corners{{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<std::vector<QPointF>> parts;
    if (!hasMiddle) {
        parts.push_back(corners);
    } else {
        // One pass of polygon clipping against the line along(p) = middleAt, both sides.
        std::vector<QPointF> before, after;
        for (size_t i = 0; i < corners.size(); ++i) {
            const QPointF& p = corners[i];
            const QPointF& q = corners[(i + 1) % corners.size()];
            const qreal dp = along(p) - m_middleAt;
            const qreal dq = along(q) - m_middleAt;
            if (dp <= 0)
                before.push_back(p);
            if (dp >= 0)
                after.push_back(p);
            if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
                const QPointF cut = p + (q - p) * (dp / (dp - dq));
                before.push_back(cut);
                after.push_back(cut);
            }
        }
        parts.push_back(before);
        parts.push_back(after);
    }
    int triangles = 0;
    for (const auto& part : parts)
        triangles += std::max<int>(0, int(part.size()) - 2);
    std::vector<quint16> order(3 * triangles);
    std::iota(order.begin(), order.end(), quint16(0));
    allocateStrip(geometry, 3 * triangles, order);
    QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
    for (const auto& part : parts) {
        for (size_t i = 1; i + 1 < part.size(); ++i) {
            for (const QPointF& p : {part[0], part[i], part[i + 1]})
                colourPoint(*v++, p, colourAt(along(p)));
        }
    }
}

QSGNode* GradientFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const qreal radius = std::min(width(), height()) / 2;
    if (radius <= 0) {
        delete old;
        return nullptr;
    }
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return softwareNode(old);

    auto* node = static_cast<QSGGeometryNode*>(old);
    if (!node) {
        node = new QSGGeometryNode;
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry* geometry = nullptr;
    if (m_radial) {
        const int n = segmentsFor(radius);
        const int rings = hasMiddleStop() ? 2 : 1;
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 1 + rings * n, 0,
                                   QSGGeometry::UnsignedShortType);
        radialGeometry(geometry, radius, n);
    } else {
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        linearGeometry(geometry);
    }
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

QSGNode* GradientFill::softwareNode(QSGNode* old)
{
    // At most 256 pixels on the longer side: the gradient is smooth, scaling it up (the same
    // in both directions) loses nothing seen.
    const qreal scale = std::min<qreal>(1, 256 / std::max(width(), height()));
    const QSize size(std::max(1, int(std::ceil(width() * scale))), std::max(1, int(std::ceil(height() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), QSizeF(size));
        QGradient gradient = m_radial ? QGradient(QRadialGradient(area.center(), std::min(area.width(), area.height()) / 2))
                                      : QGradient(QLinearGradient(area.topLeft(), area.bottomRight()));
        gradient.setColorAt(0, m_start);
        if (hasMiddleStop())
            gradient.setColorAt(m_middleAt, m_middle);
        gradient.setColorAt(1, m_end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        if (m_radial) {
            const qreal side = std::min(area.width(), area.height());
            painter.drawEllipse(QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        } else {
            painter.drawRect(area);
        }
    }
    auto* node = static_cast<SoftwareFill*>(old);
    if (!node) {
        node = new SoftwareFill;
        node->image = window()->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    // The node holds the texture: the old one goes once the new one is set.
    std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(image));
    node->image->setTexture(texture.get());
    node->texture = std::move(texture);
    node->image->setRect(QRectF(0, 0, width(), height()));
    return node;
}

} // namespace quorvex
