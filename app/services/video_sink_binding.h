#pragma once

// The engine's video renderers as the screens may use them: the media layer lies below the
// screens, so they hold a renderer by pointer only and reach it through these (UI thread).

#include <QMetaObject>
#include <QObject>
#include <QVideoSink>

#include <functional>

namespace quorvex {

namespace media {
class VideoRenderer;
}

// The renderer as a QObject (for a QPointer), or nullptr.
QObject* videoRendererObject(media::VideoRenderer* renderer);
// The sink the renderer's frames go to; nullptr detaches.
void setVideoRendererSink(media::VideoRenderer* renderer, QVideoSink* sink);
// A video track is attached: frames will come.
bool videoRendererHasVideo(media::VideoRenderer* renderer);
// `changed` runs in `context` whenever the renderer gains or loses its track.
QMetaObject::Connection onVideoRendererTrackChanged(media::VideoRenderer* renderer, QObject* context, std::function<void()> changed);

} // namespace quorvex
