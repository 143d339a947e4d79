/*
 * Supplies the audio and video elements of calls, putting a silent source or a discarding sink in
 * place of missing sound devices. A named device goes straight to the real factory; an empty id
 * first checks the device list. Both audio paths share the flags for what is missing, from which
 * one log line per factory is made.
 */
#include "services/sound_device_media.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSound, "quorvex.media")

namespace quorvex {

namespace {

GstElement* binOf(const char* description)
{
    GError* error = nullptr;
    // TRUE exposes the unlinked pads as ghost pads, so the bin links like a single element. The
    // result is null when the description can't be built.
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (!bin) {
        qCWarning(lcSound) << "cannot build" << description << (error ? error->message : "");
        g_clear_error(&error);
    }
    return bin;
}

} // namespace

SoundDeviceMediaFactory::SoundDeviceMediaFactory(DeviceList devices)
    : m_devices(std::move(devices))
{
}

QList<media::MediaDeviceInfo> SoundDeviceMediaFactory::devices(media::MediaDeviceInfo::Kind kind)
{
    // A device list given at construction replaces the real one for these checks only; the
    // elements still come from the real factory.
    return m_devices ? m_devices(kind) : m_real.devices(kind);
}

bool SoundDeviceMediaFactory::has(media::MediaDeviceInfo::Kind kind)
{
    // Asked at every call: a headset plugged in meanwhile is used.
    return !devices(kind).isEmpty();
}

QString SoundDeviceMediaFactory::missingText(bool microphone, bool speakers)
{
    if (microphone && speakers)
        return QStringLiteral("No sound card found: calls connect without sound.");
    if (microphone)
        return QStringLiteral("No microphone found: the other side hears silence.");
    return QStringLiteral("No sound output found: calls play to nothing.");
}

void SoundDeviceMediaFactory::sayOnce()
{
    // With nothing missing m_said stays false, so a later shortage is still reported.
    if (m_said || (!m_noMicrophone && !m_noSpeakers))
        return;
    m_said = true;
    qCInfo(lcSound).noquote() << missingText(m_noMicrophone, m_noSpeakers);
}

GstElement* SoundDeviceMediaFactory::createAudioSource(const QString& deviceId)
{
    if (!deviceId.isEmpty() || has(media::MediaDeviceInfo::Kind::AudioInput))
        return m_real.createAudioSource(deviceId);
    m_noMicrophone = true;
    // The other direction is checked too, since the message comes only once: with neither device
    // present it names both.
    m_noSpeakers = !has(media::MediaDeviceInfo::Kind::AudioOutput);
    sayOnce();
    // 10 ms of silence at a time, at a capture device's pace.
    return binOf("audiotestsrc is-live=true wave=silence samplesperbuffer=480");
}

GstElement* SoundDeviceMediaFactory::createVideoSource(const QString& deviceId)
{
    return m_real.createVideoSource(deviceId);
}

GstElement* SoundDeviceMediaFactory::createAudioSink(const QString& deviceId)
{
    if (!deviceId.isEmpty() || has(media::MediaDeviceInfo::Kind::AudioOutput))
        return m_real.createAudioSink(deviceId);
    m_noSpeakers = true;
    // A microphone already found missing stays so here, without asking again.
    m_noMicrophone = m_noMicrophone || !has(media::MediaDeviceInfo::Kind::AudioInput);
    sayOnce();
    // sync=true consumes the sound at clock pace, and async=false lets the state change finish
    // without waiting for a first buffer.
    return binOf("fakesink sync=true async=false");
}

} // namespace quorvex
