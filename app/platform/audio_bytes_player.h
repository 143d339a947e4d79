#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace quorvex {

// Plays one in-memory audio buffer at a time (a voicemail, a call recording) with seek and
// playback rate, and reports position, duration, state and completion. One player per
// screen that plays; UI thread. Implementations carry out the commands and report what
// happened through the protected `report...` calls, which keep the state and emit. The
// platform's (Qt Multimedia) lives in the call media module: MediaModule::audioBytesPlayer().
class AudioBytesPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        Stopped,   // nothing loaded, stopped, released or failed
        Playing,
        Paused,
        Completed, // played to the end
    };
    Q_ENUM(State)

    explicit AudioBytesPlayer(QObject* parent = nullptr);

    // Plays `bytes` (WAV, Ogg Opus, MP3 ...) from the start at the current rate, in place
    // of whatever played.
    virtual void playBytes(QByteArray bytes) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    // Goes on from where it paused; after completion or a stop it plays the bytes again
    // from the start. Nothing without bytes.
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 1.0 is normal speed; a rate that is not above 0 (or not a number) is ignored. It holds
    // for whatever plays next, too.
    void setRate(double rate);
    // Stops and lets go of the bytes.
    virtual void release() = 0;

    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    State state() const { return m_state; }
    double rate() const { return m_rate; }

Q_SIGNALS:
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void stateChanged(quorvex::AudioBytesPlayer::State state);
    void completed();
    void failed(const QString& reason);

protected:
    virtual void applyRate(double rate) = 0;

    // Each emits only on a change.
    void reportPosition(qint64 positionMs);
    void reportDuration(qint64 durationMs);
    void reportState(State state);
    // Played to the end: the state becomes Completed and `completed` is emitted.
    void reportCompleted();
    // The bytes could not be played: stopped, and `failed` is emitted.
    void reportFailure(const QString& reason);

private:
    qint64 m_position = 0;
    qint64 m_duration = 0;
    State m_state = State::Stopped;
    double m_rate = 1.0;
};

} // namespace quorvex
