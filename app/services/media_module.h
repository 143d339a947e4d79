#pragma once

// The call media (GStreamer, WebRTC, the video renderers) and the sounds over Qt Multimedia
// (tones, the key click, the in-memory player, the video sinks) live in a module of their
// own, libQuorvexMedia, which the program loads when it first needs it (a sign-in that
// registers, a call, the media's start after the sign-in screen, a tone, a click, a play)
// instead of at start: neither its libraries (GStreamer's, Qt Multimedia's, the audio
// server's) nor GStreamer's plugin scan stand before the first frame. Everything App asks
// of it goes through this one table; tests may link the module directly, and loading then
// finds it already there.

#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

namespace quorvex {

class AlertTonePlayer;
class AudioBytesPlayer;
class CallMediaStats;
class KeyClickSound;

namespace media {
class VideoRenderer;
}

namespace sip {
class CallMedia;
class CallMediaFactory;
class SipUaCall;
} // namespace sip

// What the module gives; a new entry goes at the end and raises kVersion.
struct MediaModuleApi {
    static constexpr int kVersion = 2;
    int version = kVersion;
    // The real devices' call media (WebRtcCallMediaFactory).
    std::shared_ptr<sip::CallMediaFactory> (*callMediaFactory)() = nullptr;
    // Starts GStreamer and makes the DTLS certificate on a worker thread.
    void (*prepare)() = nullptr;
    media::VideoRenderer* (*newVideoRenderer)(QObject* parent) = nullptr;
    // Shows the local or remote stream of `media` (nothing for media without streams).
    void (*showStream)(media::VideoRenderer* renderer, sip::CallMedia* media, bool remote) = nullptr;
    QObject* (*rendererObject)(media::VideoRenderer* renderer) = nullptr;
    // `sink` is one newVideoSink made; nullptr detaches.
    void (*setRendererSink)(media::VideoRenderer* renderer, QObject* sink) = nullptr;
    bool (*rendererHasVideo)(media::VideoRenderer* renderer) = nullptr;
    QMetaObject::Connection (*onRendererTrackChanged)(media::VideoRenderer* renderer, QObject* context,
                                                      std::function<void()> changed) = nullptr;
    std::shared_ptr<CallMediaStats> (*statsReader)(sip::SipUaCall* call) = nullptr;
    // The sounds over Qt Multimedia (platform/qt_multimedia_sounds.h).
    std::unique_ptr<AlertTonePlayer> (*alertTonePlayer)() = nullptr;
    std::unique_ptr<KeyClickSound> (*keyClickSound)() = nullptr;
    std::unique_ptr<AudioBytesPlayer> (*audioBytesPlayer)() = nullptr;
    // A video sink (a QVideoSink) owned by `owner`; each frame it takes goes to `frame` as an
    // image in `owner`'s thread (an empty image when the renderer detached).
    QObject* (*newVideoSink)(QObject* owner, std::function<void(const QImage&)> frame) = nullptr;
};

namespace MediaModule {

// The module's table, loaded on the first call (from any thread); nullptr when the module
// cannot be loaded (its absence is logged once).
const MediaModuleApi* api();
// The table when the module is already loaded, without loading it.
const MediaModuleApi* loaded();

// A call media factory that loads the module at its first use.
std::shared_ptr<sip::CallMediaFactory> callMediaFactory();
// Loads the module and starts the media on a worker thread (once).
void prepare();

// The sounds over Qt Multimedia, made by the module. The tone player and the in-memory
// player load it at their first tone or play (the alerts make their player at start);
// the key click is made at the first press and loads it then. Nothing (the key click) or
// a failure (the others) when the module cannot be loaded.
std::unique_ptr<AlertTonePlayer> alertTonePlayer();
std::unique_ptr<KeyClickSound> keyClickSound();
std::unique_ptr<AudioBytesPlayer> audioBytesPlayer();

} // namespace MediaModule

} // namespace quorvex

// The module's one exported function.
extern "C" const quorvex::MediaModuleApi* quorvexMediaModule();
