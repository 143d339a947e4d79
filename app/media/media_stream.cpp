/*
 * Keeps the state of a call's tracks and streams and announces each change by signal, while the
 * session does the media work. A stream creates its tracks as its own QObject children, and frames
 * enter through deliver() and leave as frameArrived. Ending is one-way: an ended track ignores
 * enabling, stopping and further frames.
 */
#include "media/media_stream.h"

#include "media/media_session.h"

namespace quorvex::media {

MediaTrack::MediaTrack(Kind kind, bool local, QString id, MediaSession* session, QObject* parent)
    : QObject(parent), m_kind(kind), m_local(local), m_id(std::move(id)), m_session(session)
{
}

void MediaTrack::setEnabled(bool on)
{
    if (m_enabled == on || m_ended)
        return;
    m_enabled = on;
    // The flag is stored first because the session gets only the track and has to read the new
    // state from it.
    if (m_session)
        m_session->applyTrackState(this);
    Q_EMIT enabledChanged(on);
}

void MediaTrack::stop()
{
    if (m_ended)
        return;
    if (m_session)
        m_session->stopTrack(this);
    // markEnded() checks again, so ended() goes out once even if the session has already marked
    // the track.
    markEnded();
}

void MediaTrack::markEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT ended();
}

void MediaTrack::deliver(const QVideoFrame& frame)
{
    if (m_ended || !m_enabled)
        return;
    ++m_frames;
    Q_EMIT frameArrived(frame);
}

MediaStream::MediaStream(QString id, bool local, QObject* parent) : QObject(parent), m_id(std::move(id)), m_local(local) {}

QList<MediaTrack*> MediaStream::tracks(MediaTrack::Kind kind) const
{
    QList<MediaTrack*> out;
    for (auto* t : m_tracks) {
        if (t->kind() == kind)
            out.append(t);
    }
    return out;
}

void MediaStream::dispose()
{
    if (m_disposed)
        return;
    for (auto* t : m_tracks)
        t->stop();
    m_disposed = true;
}

MediaTrack* MediaStream::addTrack(MediaTrack::Kind kind, MediaSession* session)
{
    const QString trackId = m_id + (kind == MediaTrack::Kind::Audio ? QStringLiteral("-audio") : QStringLiteral("-video"));
    auto* track = new MediaTrack(kind, m_local, trackId, session, this);
    m_tracks.append(track);
    // Emitted after the append, so a listener that asks for videoTracks() already finds the new
    // track.
    Q_EMIT trackAdded(track);
    return track;
}

} // namespace quorvex::media
