#pragma once

// The engine's video renderers as the screens may use them: the media layer lies below the
// screens, so they hold a renderer by pointer only and reach it through these (UI thread).

#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace quorvex {

namespace media {
class VideoRenderer;
}

// The renderer as a QObject (for a QPointer), or nullptr.
QObject* videoRendererObject(media::VideoRenderer* renderer);
// A sink for a renderer's frames (Qt Multimedia's, made by the media module, which this
// loads when it is not yet), owned by `owner`: each frame goes to `frame` as an image (an
// empty one when the renderer detached). Nothing when the module cannot be loaded.
QObject* newVideoSink(QObject* owner, std::function<void(const QImage&)> frame);
// The sink (one newVideoSink made) the renderer's frames go to; nullptr detaches.
void setVideoRendererSink(media::VideoRenderer* renderer, QObject* sink);
// A video track is attached: frames will come.
bool videoRendererHasVideo(media::VideoRenderer* renderer);
// `changed` runs in `context` whenever the renderer gains or loses its track.
QMetaObject::Connection onVideoRendererTrackChanged(media::VideoRenderer* renderer, QObject* context, std::function<void()> changed);

} // namespace quorvex
