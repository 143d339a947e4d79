#pragma once

// A player that plays nothing: it keeps the bytes and writes down each command, and the
// test reports what a real player would (the length once loaded, the position, the end, a
// failure).

#include "platform/audio_bytes_player.h"

#include <QStringList>

namespace quorvex::testing {

class FakeAudioBytesPlayer final : public AudioBytesPlayer {
public:
    using AudioBytesPlayer::AudioBytesPlayer;

    QByteArray bytes;
    QStringList commands; // "play 12", "pause", "resume", "seek 500", "rate 1.5", "stop", "release"

    void playBytes(QByteArray data) override
    {
        commands.append(QStringLiteral("play %1").arg(data.size()));
        bytes = std::move(data);
        reportPosition(0);
        reportDuration(0);
        reportState(State::Playing);
    }
    void stop() override
    {
        commands.append(QStringLiteral("stop"));
        reportState(State::Stopped);
    }
    void pause() override
    {
        commands.append(QStringLiteral("pause"));
        if (state() == State::Playing)
            reportState(State::Paused);
    }
    void resume() override
    {
        commands.append(QStringLiteral("resume"));
        if (bytes.isEmpty())
            return;
        if (state() == State::Completed || state() == State::Stopped)
            reportPosition(0);
        reportState(State::Playing);
    }
    void seek(qint64 positionMs) override
    {
        commands.append(QStringLiteral("seek %1").arg(positionMs));
        reportPosition(positionMs);
    }
    void release() override
    {
        commands.append(QStringLiteral("release"));
        bytes.clear();
        reportPosition(0);
        reportDuration(0);
        reportState(State::Stopped);
    }

    // What a real player reports.
    void loaded(qint64 durationMs) { reportDuration(durationMs); }
    void playedTo(qint64 positionMs) { reportPosition(positionMs); }
    void finish()
    {
        reportPosition(duration());
        reportCompleted();
    }
    void fail(const QString& reason) { reportFailure(reason); }

protected:
    void applyRate(double rate) override { commands.append(QStringLiteral("rate %1").arg(rate)); }
};

} // namespace quorvex::testing
