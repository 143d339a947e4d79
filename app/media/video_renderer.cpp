/*
 * Passes the frames of a stream's first video track to a video sink. Setting a stream looks for a
 * track at once and again on each trackAdded, so stream and track may come in either order.
 */
#include "media/video_renderer.h"

namespace quorvex::media {

VideoRenderer::VideoRenderer(QObject* parent) : QObject(parent) {}

void VideoRenderer::setVideoSink(QVideoSink* sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    Q_EMIT videoSinkChanged();
}

void VideoRenderer::setSrcObject(MediaStream* stream)
{
    if (m_stream == stream)
        return;
    disconnect(m_streamConnection);
    m_stream = stream;
    if (stream)
        m_streamConnection = connect(stream, &MediaStream::trackAdded, this, &VideoRenderer::attachTrack);
    // Also needed for a null stream: it drops the old track and its frame connection.
    attachTrack();
    // An empty frame clears the last picture, which would otherwise stay in the sink.
    if (!stream && m_sink)
        m_sink->setVideoFrame(QVideoFrame());
}

void VideoRenderer::attachTrack()
{
    MediaTrack* track = nullptr;
    if (m_stream) {
        const auto tracks = m_stream->videoTracks();
        if (!tracks.isEmpty())
            track = tracks.first();
    }
    if (track == m_track)
        return;
    disconnect(m_frameConnection);
    m_track = track;
    if (track) {
        m_frameConnection = connect(track, &MediaTrack::frameArrived, this, [this](const QVideoFrame& frame) {
            // Counted even while no sink is set.
            ++m_frames;
            if (m_sink)
                m_sink->setVideoFrame(frame);
        });
    }
    Q_EMIT hasVideoChanged();
}

} // namespace quorvex::media
