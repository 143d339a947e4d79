#pragma once

// The call media's real devices, or silence where the machine has none (UI thread). On a
// machine without a sound card the automatic elements try every audio system in turn
// (ALSA and OpenAL print a page of errors each time) and then stop the call's stream with
// an error; here a missing microphone becomes a silent one and missing speakers a sink that
// plays to nothing, so the call connects as it should, and the machine says so once.

#include "media/media_factory.h"

#include <functional>

namespace quorvex {

class SoundDeviceMediaFactory : public media::MediaElementFactory {
public:
    // `devices` lists what the machine has (the media layer's device monitor by default).
    using DeviceList = std::function<QList<media::MediaDeviceInfo>(media::MediaDeviceInfo::Kind)>;
    explicit SoundDeviceMediaFactory(DeviceList devices = {});

    GstElement* createAudioSource(const QString& deviceId) override;
    GstElement* createVideoSource(const QString& deviceId) override;
    GstElement* createAudioSink(const QString& deviceId) override;
    QList<media::MediaDeviceInfo> devices(media::MediaDeviceInfo::Kind kind) override;

    // What is said, once, when a kind of sound device is missing.
    static QString missingText(bool microphone, bool speakers);

private:
    bool has(media::MediaDeviceInfo::Kind kind);
    void sayOnce();

    media::DeviceMediaFactory m_real;
    DeviceList m_devices;
    bool m_noMicrophone = false;
    bool m_noSpeakers = false;
    bool m_said = false;
};

} // namespace quorvex
