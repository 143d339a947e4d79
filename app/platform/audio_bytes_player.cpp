/*
 * Keeps the playback values that player implementations share, storing each new one before it is
 * emitted or handed to applyRate, so that whoever then reads the accessor finds the current value.
 */
#include "platform/audio_bytes_player.h"

#include <cmath>

namespace quorvex {

AudioBytesPlayer::AudioBytesPlayer(QObject* parent)
    : QObject(parent)
{
}

void AudioBytesPlayer::setRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0 || rate == m_rate)
        return;
    m_rate = rate;
    applyRate(rate);
}

void AudioBytesPlayer::reportPosition(qint64 positionMs)
{
    if (positionMs == m_position)
        return;
    m_position = positionMs;
    Q_EMIT positionChanged(positionMs);
}

void AudioBytesPlayer::reportDuration(qint64 durationMs)
{
    if (durationMs == m_duration)
        return;
    m_duration = durationMs;
    Q_EMIT durationChanged(durationMs);
}

void AudioBytesPlayer::reportState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void AudioBytesPlayer::reportCompleted()
{
    // The state changes first, so a slot on completed already sees Completed; completed itself is
    // emitted on every call.
    reportState(State::Completed);
    Q_EMIT completed();
}

void AudioBytesPlayer::reportFailure(const QString& reason)
{
    reportState(State::Stopped);
    Q_EMIT failed(reason);
}

} // namespace quorvex
