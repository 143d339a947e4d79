// The call media module's side of the table in services/media_module.h.

#include "services/media_module.h"

#include "media/media_runtime.h"
#include "media/media_session.h"
#include "media/video_renderer.h"
#include "platform/qt_multimedia_sounds.h"
#include "services/webrtc_call_media.h"

#include <QVideoFrame>
#include <QVideoSink>

namespace quorvex {

namespace {

std::shared_ptr<sip::CallMediaFactory> makeFactory() { return std::make_shared<WebRtcCallMediaFactory>(); }

// The player starts GStreamer (Qt Multimedia's own start); without a sound output its
// automatic sink then skips the sound systems, which would print their errors at each play.
std::unique_ptr<AudioBytesPlayer> newAudioBytesPlayer()
{
    std::unique_ptr<AudioBytesPlayer> player = newMediaAudioBytesPlayer();
    media::MediaRuntime::skipSoundSinksWithoutOutput();
    return player;
}

media::VideoRenderer* newRenderer(QObject* parent)
{
    auto* renderer = new media::VideoRenderer(parent);
    renderer->initialize();
    return renderer;
}

void showStream(media::VideoRenderer* renderer, sip::CallMedia* media, bool remote)
{
    if (!renderer)
        return;
    // The streams themselves exist only in the WebRTC media (scripted media has none).
    auto* webrtc = qobject_cast<WebRtcCallMedia*>(media);
    media::MediaSession* session = webrtc ? webrtc->session() : nullptr;
    if (!session) {
        renderer->setSrcObject(nullptr);
        return;
    }
    renderer->setSrcObject(remote ? session->remoteStream() : session->localStream());
}

QObject* rendererObject(media::VideoRenderer* renderer) { return renderer; }

void setSink(media::VideoRenderer* renderer, QObject* sink)
{
    if (renderer)
        renderer->setVideoSink(qobject_cast<QVideoSink*>(sink));
}

QObject* newVideoSink(QObject* owner, std::function<void(const QImage&)> frame)
{
    auto* sink = new QVideoSink(owner);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, owner, [frame = std::move(frame)](const QVideoFrame& f) {
        // A detached renderer sends an empty frame.
        frame(f.isValid() ? f.toImage() : QImage());
    });
    return sink;
}

bool hasVideo(media::VideoRenderer* renderer) { return renderer && renderer->hasVideo(); }

QMetaObject::Connection onTrackChanged(media::VideoRenderer* renderer, QObject* context, std::function<void()> changed)
{
    if (!renderer)
        return {};
    return QObject::connect(renderer, &media::VideoRenderer::hasVideoChanged, context, std::move(changed));
}

std::shared_ptr<CallMediaStats> statsReader(sip::SipUaCall* call) { return std::make_shared<CallMediaStatsReader>(call); }

const MediaModuleApi kTable = [] {
    MediaModuleApi t;
    t.callMediaFactory = &makeFactory;
    t.prepare = &prepareCallMedia;
    t.newVideoRenderer = &newRenderer;
    t.showStream = &showStream;
    t.rendererObject = &rendererObject;
    t.setRendererSink = &setSink;
    t.rendererHasVideo = &hasVideo;
    t.onRendererTrackChanged = &onTrackChanged;
    t.statsReader = &statsReader;
    t.alertTonePlayer = &newSoundEffectTonePlayer;
    t.keyClickSound = &newToneKeyClickSound;
    t.audioBytesPlayer = &newAudioBytesPlayer;
    t.newVideoSink = &newVideoSink;
    return t;
}();

} // namespace

} // namespace quorvex

extern "C" Q_DECL_EXPORT const quorvex::MediaModuleApi* quorvexMediaModule() { return &quorvex::kTable; }
