/*
 * Receives video frames through a sink and paints the newest one, scaled to cover the item. The
 * sink's callback hands each frame to takeFrame(), which stores it and asks for a repaint; paint()
 * later draws whatever image is held then.
 */
#include "screens/calling/video_frame_view.h"

#include "services/video_sink_binding.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvex {

VideoFrameView::VideoFrameView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_sink(newVideoSink(this, [this](const QImage& frame) { takeFrame(frame); }))
{
}

void VideoFrameView::setMirrored(bool on)
{
    if (m_mirrored == on)
        return;
    m_mirrored = on;
    Q_EMIT mirroredChanged();
    update();
}

void VideoFrameView::setRadius(qreal radius)
{
    // Zero matches only zero in this comparison, so a change from square corners to any radius
    // goes through.
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void VideoFrameView::takeFrame(const QImage& frame)
{
    // Read before the image is replaced, so that hasFrameChanged goes out only on a switch between
    // picture and black.
    const bool had = hasFrame();
    // A detached renderer sends an empty frame: back to black.
    m_image = frame;
    ++m_frames;
    if (had != hasFrame())
        Q_EMIT hasFrameChanged();
    update();
}

QRectF VideoFrameView::coverSource(const QSizeF& frame, const QSizeF& target)
{
    if (frame.isEmpty() || target.isEmpty())
        return {};
    // The larger ratio leaves no gap. A 640x480 frame on a 320x320 target gives max(0.5, 0.667),
    // so a 480x480 part is shown, starting at (80, 0).
    const qreal scale = std::max(target.width() / frame.width(), target.height() / frame.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

void VideoFrameView::paint(QPainter* painter)
{
    const QRectF target(0, 0, width(), height());
    if (m_radius > 0) {
        QPainterPath frame;
        frame.addRoundedRect(target, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(frame);
    }
    painter->fillRect(target, Qt::black);
    if (m_image.isNull())
        return;
    painter->save();
    if (m_mirrored) {
        // Shift, then flip: x lands on width - x, which keeps the picture inside the item.
        painter->translate(width(), 0);
        painter->scale(-1, 1);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image, coverSource(m_image.size(), target.size()));
    painter->restore();
}

} // namespace quorvex
