#pragma once

// A gradient drawn with coloured vertices: radial (a disc in the item's middle, as wide as
// its shorter side, the colour running with the distance from the centre) or linear (the
// whole item, the colour running from its top-left corner to its bottom-right one, across
// lines square to that diagonal). Colours run from `startColor` through `middleColor` (at
// `middleAt`, when it is above 0) to `endColor`. It uses the scene graph's plain
// vertex-colour material, the one rectangles and line icons use, so it costs the renderer no
// gradient shader of its own and no texture. The software renderer (tests, screenshots)
// draws no vertex geometry: there it is a small painted image, scaled up.

#include <QColor>
#include <QQuickItem>
#include <QSGGeometry>
#include <QtQmlIntegration>

#include <vector>

namespace quorvex {

class GradientFill : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool radial READ radial WRITE setRadial NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor middleColor READ middleColor WRITE setMiddleColor NOTIFY changed)
    Q_PROPERTY(qreal middleAt READ middleAt WRITE setMiddleAt NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)

public:
    explicit GradientFill(QQuickItem* parent = nullptr);

    bool radial() const { return m_radial; }
    void setRadial(bool radial);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor& color);
    QColor middleColor() const { return m_middle; }
    void setMiddleColor(const QColor& color);
    qreal middleAt() const { return m_middleAt; }
    void setMiddleAt(qreal at);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor& color);

    // Segments around the rim of a radial fill: the polygon stays within a third of a pixel
    // of the circle.
    static int segmentsFor(qreal radius);
    // A list of triangles (index triples) as one triangle strip drawing the same triangles.
    static std::vector<quint16> triangleStrip(const std::vector<quint16>& triangles);

Q_SIGNALS:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    bool hasMiddleStop() const { return m_middleAt > 0 && m_middleAt < 1; }
    void setField(QColor& field, const QColor& value);
    void radialGeometry(QSGGeometry* geometry, qreal radius, int segments);
    void linearGeometry(QSGGeometry* geometry);
    QSGNode* softwareNode(QSGNode* old);

    bool m_radial = true;
    QColor m_start = Qt::transparent;
    QColor m_middle = Qt::transparent;
    qreal m_middleAt = 0;
    QColor m_end = Qt::transparent;
};

} // namespace quorvex
