#pragma once

#include "media/media_stream.h"

#include <QObject>
#include <QPointer>
#include <QVideoSink>

namespace quorvex::media {

// Shows the first video track of a stream in a QML VideoOutput (UI thread): set
// `videoSink` to the VideoOutput's videoSink and point the renderer at a stream.
// Frames come from an appsink in the call's pipeline, converted to RGBA.
class VideoRenderer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
public:
    explicit VideoRenderer(QObject* parent = nullptr);

    void initialize() { m_initialized = true; }
    bool isInitialized() const { return m_initialized; }

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);

    // Detaches with nullptr.
    void setSrcObject(MediaStream* stream);
    MediaStream* srcObject() const { return m_stream; }
    bool hasVideo() const { return m_track != nullptr; }
    qint64 framesRendered() const { return m_frames; }

Q_SIGNALS:
    void videoSinkChanged();
    void hasVideoChanged();

private:
    void attachTrack();

    QPointer<QVideoSink> m_sink;
    QPointer<MediaStream> m_stream;
    QPointer<MediaTrack> m_track;
    QMetaObject::Connection m_streamConnection;
    QMetaObject::Connection m_frameConnection;
    bool m_initialized = false;
    qint64 m_frames = 0;
};

} // namespace quorvex::media
