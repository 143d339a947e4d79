#pragma once

// The call media (GStreamer, WebRTC, the video renderers) lives in a module of its own,
// libQuorvexMedia, which the program loads when it first needs it (a sign-in that
// registers, a call, the media's start after the sign-in screen) instead of at start:
// neither its libraries nor GStreamer's plugin scan stand before the first frame.
// Everything App asks of it goes through this one table; tests may link the module
// directly, and loading then finds it already there.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

class QVideoSink;

namespace quorvex {

class CallMediaStats;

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
    static constexpr int kVersion = 1;
    int version = kVersion;
    // The real devices' call media (WebRtcCallMediaFactory).
    std::shared_ptr<sip::CallMediaFactory> (*callMediaFactory)() = nullptr;
    // Starts GStreamer and makes the DTLS certificate on a worker thread.
    void (*prepare)() = nullptr;
    media::VideoRenderer* (*newVideoRenderer)(QObject* parent) = nullptr;
    // Shows the local or remote stream of `media` (nothing for media without streams).
    void (*showStream)(media::VideoRenderer* renderer, sip::CallMedia* media, bool remote) = nullptr;
    QObject* (*rendererObject)(media::VideoRenderer* renderer) = nullptr;
    void (*setRendererSink)(media::VideoRenderer* renderer, QVideoSink* sink) = nullptr;
    bool (*rendererHasVideo)(media::VideoRenderer* renderer) = nullptr;
    QMetaObject::Connection (*onRendererTrackChanged)(media::VideoRenderer* renderer, QObject* context,
                                                      std::function<void()> changed) = nullptr;
    std::shared_ptr<CallMediaStats> (*statsReader)(sip::SipUaCall* call) = nullptr;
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

} // namespace MediaModule

} // namespace quorvex

// The module's one exported function.
extern "C" const quorvex::MediaModuleApi* quorvexMediaModule();
