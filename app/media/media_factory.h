#pragma once

#include "media/media_types.h"

#include <gst/gst.h>

#include <atomic>
#include <memory>

namespace quorvex::media {

// Where a call's sources and sinks come from. Each create* returns a new floating
// element (or bin) with one always "src" or "sink" pad; raw audio/video in or out.
class MediaElementFactory {
public:
    virtual ~MediaElementFactory() = default;
    virtual GstElement* createAudioSource(const QString& deviceId) = 0;
    virtual GstElement* createVideoSource(const QString& deviceId) = 0;
    virtual GstElement* createAudioSink(const QString& deviceId) = 0;
    virtual QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind kind) = 0;
};

// The real microphone, camera and speakers (GstDeviceMonitor; the auto elements
// when no device is named or the named one is gone). Without any microphone a call sends
// silence, without any output it drops what it receives: the call still carries RTP both
// ways (the far side hears a live line, and both sides can measure it).
class DeviceMediaFactory : public MediaElementFactory {
public:
    GstElement* createAudioSource(const QString& deviceId) override;
    GstElement* createVideoSource(const QString& deviceId) override;
    GstElement* createAudioSink(const QString& deviceId) override;
    QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind kind) override;
};

// Sets how much sound `source` (made by a factory) captures at a time, one packet's worth,
// now when it can, else as it next starts: true then, when the source is running and has to
// be restarted for it. Sources without such a setting are left as they are.
bool setCaptureBuffer(GstElement* source, int ms);

// What the counting audio sinks of a TestMediaFactory saw, and what its microphone made
// (written on streaming threads).
struct AudioProbe {
    std::atomic<qint64> buffers{0};      // decoded buffers that reached the sink
    std::atomic<qint64> toneBuffers{0};  // buffers dominated by the expected tone
    std::atomic<qint64> silentBuffers{0};
    std::atomic<int> lastSinkIndex{-1}; // which output the audio went to last
    std::atomic<qint64> sourceBuffers{0}; // buffers the microphone made
    std::atomic<qint64> sourceUs{0};      // the sound they held: a clock in media time
    std::atomic<qint64> sourceBufferUs{0}; // the length of the microphone's last buffer
    std::atomic<qint64> sinkBufferUs{0};   // the length of the last decoded buffer (one packet's audio)
};

// Test sources and counting sinks: no sound card or camera needed. The microphone is
// a sine of `toneHz` that keeps a capture device's pace; the sinks count buffers and
// detect `expectToneHz`. Two fake
// outputs and two fake cameras let tests switch devices.
class TestMediaFactory : public MediaElementFactory {
public:
    // The length of one microphone buffer until the call sets it (setCaptureBuffer), and
    // the unit of media time the tests count in.
    static constexpr int kBufferMs = 20;

    TestMediaFactory(double toneHz, double expectToneHz);
    GstElement* createAudioSource(const QString& deviceId) override;
    GstElement* createVideoSource(const QString& deviceId) override;
    GstElement* createAudioSink(const QString& deviceId) override;
    QList<MediaDeviceInfo> devices(MediaDeviceInfo::Kind kind) override;

    std::shared_ptr<AudioProbe> probe() const { return m_probe; }
    // The camera the last video source was made for.
    QString lastCamera() const;

private:
    double m_toneHz;
    double m_expectToneHz;
    std::shared_ptr<AudioProbe> m_probe = std::make_shared<AudioProbe>();
    std::shared_ptr<QString> m_lastCamera = std::make_shared<QString>();
};

} // namespace quorvex::media
