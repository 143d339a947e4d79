#pragma once

// One video picture of a call (UI thread): owns the sink a renderer pushes frames into
// and paints the newest frame over its whole area (cover: the frame is scaled to fill and
// the overflow cut), mirrored when asked, as the local preview is. It paints with
// QPainter, so it works under the software scene graph (offscreen, screenshots) as well
// as under OpenGL; a new frame repaints this item only.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace quorvex {

class VideoFrameView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The sink a renderer pushes frames into (a QVideoSink of the media module); null when
    // the module cannot be loaded.
    Q_PROPERTY(QObject* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
    // The corners' radius: the picture is cut to the rounded frame it sits in.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit VideoFrameView(QQuickItem* parent = nullptr);

    QObject* videoSink() const { return m_sink; }
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool on);
    bool hasFrame() const { return !m_image.isNull(); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qint64 framesShown() const { return m_frames; }

    void paint(QPainter* painter) override;

    // The part of a frame of `frame` size that covers `target` (centred, aspect kept).
    static QRectF coverSource(const QSizeF& frame, const QSizeF& target);

Q_SIGNALS:
    void mirroredChanged();
    void hasFrameChanged();
    void radiusChanged();

private:
    void takeFrame(const QImage& frame);

    QObject* m_sink = nullptr; // child
    QImage m_image;
    bool m_mirrored = false;
    qreal m_radius = 0;
    qint64 m_frames = 0;
};

} // namespace quorvex
