/*
 * Draws a disc whose colour blends outward from the centre, by one of two routes chosen at each
 * scene graph update. The usual route fills a triangle mesh, a centre vertex with one or two rings
 * around it, and lets the vertex colours interpolate. The software renderer gets a painted image
 * instead. Property setters only store values and request an update; m_shapeChanged carries over
 * to that update whether the mesh indices must be written again.
 */
#include "widgets/radial_fill.h"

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

namespace quorvex {

namespace {

// Vertex colours are premultiplied.
void colourPoint(QSGGeometry::ColoredPoint2D& point, float x, float y, const QColor& colour)
{
    // Red at alpha 128 is stored as (128, 0, 0, 128): each channel is scaled by alpha before
    // rounding.
    const float a = colour.alphaF();
    point.set(x, y, uchar(std::lround(colour.redF() * a * 255)), uchar(std::lround(colour.greenF() * a * 255)),
              uchar(std::lround(colour.blueF() * a * 255)), uchar(std::lround(a * 255)));
}

// The software renderer's disc: an image node and the texture it shows.
struct SoftwareDisc : QSGNode {
    // The image is a child node and goes with its parent. The texture is not part of the node
    // tree, so it needs an owner that lives as long as the image shows it.
    QSGImageNode* image = nullptr;
    std::unique_ptr<QSGTexture> texture;
};

} // namespace

RadialFill::RadialFill(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode and nothing is drawn.
    setFlag(ItemHasContents, true);
}

// Leaves m_shapeChanged alone, because colours live in the vertices and those are rewritten at
// every update.
void RadialFill::_set(QColor& field, const QColor& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
    update();
}

void RadialFill::setInnerColor(const QColor& color) { _set(m_inner, color); }
void RadialFill::setMiddleColor(const QColor& color) { _set(m_middle, color); }
void RadialFill::setOuterColor(const QColor& color) { _set(m_outer, color); }

void RadialFill::setMiddleAt(qreal at)
{
    // qFuzzyCompare works relative to its operands and is useless near 0, the default here; adding
    // 1 to both sides gives it a usable scale.
    if (qFuzzyCompare(at + 1.0, m_middleAt + 1.0))
        return;
    m_middleAt = at;
    m_shapeChanged = true;
    Q_EMIT changed();
    update();
}

// Solving r pi^2 / (2 n^2) = 1/3 for n gives pi * sqrt(1.5 r). A radius of 100 gives 38.5, so 39
// segments, with a sagitta of about 0.32 pixels.
int RadialFill::segmentsFor(qreal radius)
{
    // The chord's sagitta r(1 - cos(pi/n)) ~ r pi^2 / (2 n^2) kept under a third of a pixel.
    const qreal n = std::numbers::pi * std::sqrt(std::max<qreal>(radius, 1) * 1.5);
    // The upper bound also keeps the mesh small enough for 16-bit indices: two rings of 256 and
    // the centre make 513 vertices.
    return std::clamp(int(std::ceil(n)), 24, 256);
}

void RadialFill::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Vertices are in item coordinates, so a mere move needs no new mesh.
    if (newGeometry.size() != oldGeometry.size()) {
        m_shapeChanged = true;
        update();
    }
}

QSGNode* RadialFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const qreal radius = std::min(width(), height()) / 2;
    // Returning null drops the node from the scene, and the old one has to be deleted here first.
    if (radius <= 0) {
        delete old;
        return nullptr;
    }
    // Each route casts the old node to the type it creates itself, so both rely on the renderer
    // staying the same for the node's lifetime.
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return _softwareNode(old, radius);
    const bool hasMiddle = m_middleAt > 0 && m_middleAt < 1;
    const int rings = hasMiddle ? 2 : 1;
    const int n = segmentsFor(radius);
    // One triangle per segment joins the centre to the first ring, and two per segment join the
    // rings. At radius 100 with a middle colour, n is 39: 79 vertices and 117 + 234 = 351 indices.
    const int vertexCount = 1 + rings * n;
    const int indexCount = 3 * n + (rings - 1) * 6 * n;

    auto* node = static_cast<QSGGeometryNode*>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto* material = new QSGVertexColorMaterial;
        node->setMaterial(material);
        node->setFlag(QSGNode::OwnsMaterial);
        m_shapeChanged = true;
    }
    QSGGeometry* geometry = node->geometry();
    // Buffers are reused while the counts match. A new one starts without valid indices, hence the
    // flag; OwnsGeometry makes the node free the buffer being replaced.
    if (!geometry || geometry->vertexCount() != vertexCount || geometry->indexCount() != indexCount) {
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), vertexCount, indexCount,
                                   QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        m_shapeChanged = true;
    }

    const float cx = float(width() / 2);
    const float cy = float(height() / 2);
    // Without a middle colour the single ring is the rim itself, so the first entry takes the
    // outer values.
    const qreal ringAt[2] = {hasMiddle ? m_middleAt : 1.0, 1.0};
    const QColor ringColour[2] = {hasMiddle ? m_middle : m_outer, m_outer};
    QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
    colourPoint(v[0], cx, cy, m_inner);
    for (int r = 0; r < rings; ++r) {
        const qreal ringRadius = radius * ringAt[r];
        for (int i = 0; i < n; ++i) {
            const qreal angle = 2 * std::numbers::pi * i / n;
            colourPoint(v[1 + r * n + i], cx + float(ringRadius * std::cos(angle)),
                        cy + float(ringRadius * std::sin(angle)), ringColour[r]);
        }
    }
    if (m_shapeChanged) {
        quint16* index = geometry->indexDataAsUShort();
        // The modulo closes the fan: with n = 39 the last triangle is 0, 39, 1.
        for (int i = 0; i < n; ++i) {
            *index++ = 0;
            *index++ = quint16(1 + i);
            *index++ = quint16(1 + (i + 1) % n);
        }
        for (int r = 1; r < rings; ++r) {
            const int inner = 1 + (r - 1) * n;
            const int outer = 1 + r * n;
            for (int i = 0; i < n; ++i) {
                // Each quad between the rings is split along one diagonal. With n = 39 and i = 38,
                // j wraps to 0 and the triangles are 39, 78, 40 and 39, 40, 1.
                const int j = (i + 1) % n;
                *index++ = quint16(inner + i);
                *index++ = quint16(outer + i);
                *index++ = quint16(outer + j);
                *index++ = quint16(inner + i);
                *index++ = quint16(outer + j);
                *index++ = quint16(inner + j);
            }
        }
        m_shapeChanged = false;
    }
    // Tells the renderer that the buffer contents changed; writing to them does not do so by
    // itself.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

QSGNode* RadialFill::_softwareNode(QSGNode* old, qreal radius)
{
    // At most 256 pixels across: the gradient is smooth, scaling it up loses nothing seen.
    const int side = std::clamp(int(std::ceil(2 * radius)), 1, 256);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is turned into a texture.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), side / 2.0);
        gradient.setColorAt(0, m_inner);
        if (m_middleAt > 0 && m_middleAt < 1)
            gradient.setColorAt(m_middleAt, m_middle);
        gradient.setColorAt(1, m_outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, side, side));
    }
    auto* node = static_cast<SoftwareDisc*>(old);
    if (!node) {
        node = new SoftwareDisc;
        node->image = window()->createImageNode();
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    // The node holds the texture: the old one goes once the new one is set.
    std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(image));
    node->image->setTexture(texture.get());
    node->texture = std::move(texture);
    // Same centre and diameter as the mesh: an item of 300 by 200 gets a 200-pixel square starting
    // at x = 50.
    const qreal d = 2 * radius;
    node->image->setRect(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
    return node;
}

} // namespace quorvex
