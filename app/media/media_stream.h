#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>

namespace quorvex::media {

class MediaSession;

// One audio or video track of a call (UI thread). Local tracks are the microphone
// and camera; remote tracks what the far side sends. The session does the work.
class MediaTrack : public QObject {
    Q_OBJECT
public:
    enum class Kind { Audio, Video };

    Kind kind() const { return m_kind; }
    bool isLocal() const { return m_local; }
    QString id() const { return m_id; }
    bool enabled() const { return m_enabled; }
    // A disabled local track sends silence (audio) or no frames (video); a disabled
    // remote track is not played or shown.
    void setEnabled(bool on);
    bool isEnded() const { return m_ended; }
    // Ends the track for good and releases its device.
    void stop();
    // Video frames this track has delivered so far.
    qint64 frameCount() const { return m_frames; }
    // Internal: the session hands each decoded frame in on the UI thread.
    void deliver(const QVideoFrame& frame);

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void ended();
    void frameArrived(const QVideoFrame& frame);

private:
    friend class MediaSession;
    friend class MediaStream;
    MediaTrack(Kind kind, bool local, QString id, MediaSession* session, QObject* parent);
    void markEnded();

    Kind m_kind;
    bool m_local;
    QString m_id;
    QPointer<MediaSession> m_session;
    bool m_enabled = true;
    bool m_ended = false;
    qint64 m_frames = 0;
};

// The local or the remote tracks of one call (UI thread).
class MediaStream : public QObject {
    Q_OBJECT
public:
    QString id() const { return m_id; }
    bool isLocal() const { return m_local; }
    QList<MediaTrack*> audioTracks() const { return tracks(MediaTrack::Kind::Audio); }
    QList<MediaTrack*> videoTracks() const { return tracks(MediaTrack::Kind::Video); }
    QList<MediaTrack*> tracks(MediaTrack::Kind kind) const;
    // Stops every track; the stream stays readable but carries nothing.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void trackAdded(quorvex::media::MediaTrack* track);

private:
    friend class MediaSession;
    MediaStream(QString id, bool local, QObject* parent);
    MediaTrack* addTrack(MediaTrack::Kind kind, MediaSession* session);

    QString m_id;
    bool m_local;
    bool m_disposed = false;
    QList<MediaTrack*> m_tracks;
};

} // namespace quorvex::media
