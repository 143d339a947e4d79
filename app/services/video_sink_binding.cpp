/*
 * Passes each request on to the media module's functions and gives an empty result when the module
 * or the renderer is missing. Making a sink is the one request that may load the module; the
 * others settle for what is loaded already.
 */
#include "services/video_sink_binding.h"

#include "services/media_module.h"

// The renderers live in the media module: there are none before it is loaded.
namespace quorvex {

QObject* videoRendererObject(media::VideoRenderer* renderer)
{
    const MediaModuleApi* module = MediaModule::loaded();
    return module && renderer ? module->rendererObject(renderer) : nullptr;
}

QObject* newVideoSink(QObject* owner, std::function<void(const QImage&)> frame)
{
    const MediaModuleApi* module = MediaModule::api();
    return module ? module->newVideoSink(owner, std::move(frame)) : nullptr;
}

void setVideoRendererSink(media::VideoRenderer* renderer, QObject* sink)
{
    // Without a module or a renderer the request is dropped and not remembered, so the caller has
    // to set the sink again later.
    if (const MediaModuleApi* module = MediaModule::loaded(); module && renderer)
        module->setRendererSink(renderer, sink);
}

bool videoRendererHasVideo(media::VideoRenderer* renderer)
{
    const MediaModuleApi* module = MediaModule::loaded();
    return module && renderer && module->rendererHasVideo(renderer);
}

QMetaObject::Connection onVideoRendererTrackChanged(media::VideoRenderer* renderer, QObject* context, std::function<void()> changed)
{
    const MediaModuleApi* module = MediaModule::loaded();
    // The empty connection tells the caller that `changed` will never run.
    if (!module || !renderer)
        return {};
    return module->onRendererTrackChanged(renderer, context, std::move(changed));
}

} // namespace quorvex
