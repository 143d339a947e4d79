#pragma once

// A radial gradient drawn as a disc of coloured vertices: the colour runs linearly with the
// distance from the centre, from `innerColor` through `middleColor` (at `middleAt`, when it
// is above 0) to `outerColor` at the rim. It uses the scene graph's plain vertex-colour
// material, the one every rectangle uses, so it costs the renderer no gradient shader of its
// own and no texture. The software renderer (tests, screenshots) draws no vertex geometry:
// there it is a small painted image, scaled up.

#include <QColor>
#include <QQuickItem>
#include <QtQmlIntegration>

namespace quorvex {

class RadialFill : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor NOTIFY changed)
    Q_PROPERTY(QColor middleColor READ middleColor WRITE setMiddleColor NOTIFY changed)
    Q_PROPERTY(qreal middleAt READ middleAt WRITE setMiddleAt NOTIFY changed)
    Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor NOTIFY changed)

public:
    explicit RadialFill(QQuickItem* parent = nullptr);

    QColor innerColor() const { return m_inner; }
    void setInnerColor(const QColor& color);
    QColor middleColor() const { return m_middle; }
    void setMiddleColor(const QColor& color);
    qreal middleAt() const { return m_middleAt; }
    void setMiddleAt(qreal at);
    QColor outerColor() const { return m_outer; }
    void setOuterColor(const QColor& color);

    // Segments around the rim for a radius: the polygon stays within a third of a pixel of
    // the circle.
    static int segmentsFor(qreal radius);

Q_SIGNALS:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _set(QColor& field, const QColor& value);
    QSGNode* _softwareNode(QSGNode* old, qreal radius);

    QColor m_inner = Qt::transparent;
    QColor m_middle = Qt::transparent;
    qreal m_middleAt = 0;
    QColor m_outer = Qt::transparent;
    bool m_shapeChanged = true;
};

} // namespace quorvex
