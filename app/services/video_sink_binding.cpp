#include "services/video_sink_binding.h"

#include "media/video_renderer.h"

namespace quorvex {

QObject* videoRendererObject(media::VideoRenderer* renderer) { return renderer; }

void setVideoRendererSink(media::VideoRenderer* renderer, QVideoSink* sink)
{
    if (renderer)
        renderer->setVideoSink(sink);
}

bool videoRendererHasVideo(media::VideoRenderer* renderer) { return renderer && renderer->hasVideo(); }

QMetaObject::Connection onVideoRendererTrackChanged(media::VideoRenderer* renderer, QObject* context, std::function<void()> changed)
{
    if (!renderer)
        return {};
    return QObject::connect(renderer, &media::VideoRenderer::hasVideoChanged, context, std::move(changed));
}

} // namespace quorvex
