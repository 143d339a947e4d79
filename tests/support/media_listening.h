#pragma once

// Listening to test media in media time: windows are counted in the sound the test
// microphone makes, in units of TestMediaFactory::kBufferMs (its buffers are as long as a
// call's packets, so they vary), and waits for an event are bounded the same way, never
// by wall time, so a loaded machine only stretches them.

#include "media/media_factory.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <functional>
#include <limits>

namespace quorvex::testing {

// A microphone that made nothing for this long has stopped: the only wall-clock bound.
constexpr int kStalledMs = 15000;

// `clock`'s microphone's sound so far, in units of TestMediaFactory::kBufferMs.
inline qint64 mediaUnits(const media::AudioProbe& clock)
{
    return clock.sourceUs.load() / (media::TestMediaFactory::kBufferMs * 1000);
}

// Waits for `done` while `clock`'s microphone makes at most `n` more units of sound: on a
// loaded machine the media and what it brings about slow down together.
inline bool waitInMediaTime(const media::AudioProbe& clock, qint64 n, const std::function<bool()>& done)
{
    const qint64 limit = mediaUnits(clock) + n;
    qint64 seen = mediaUnits(clock);
    QElapsedTimer still;
    still.start();
    const auto over = [&] {
        if (done())
            return true;
        const qint64 now = mediaUnits(clock);
        if (now != seen) {
            seen = now;
            still.restart();
        }
        return now >= limit || still.elapsed() > kStalledMs;
    };
    return QTest::qWaitFor(over, std::numeric_limits<int>::max()) && done();
}

// Waits until `count` has grown by `n`, for at most 5 s of `clock`'s media.
inline bool waitForGrowth(const std::atomic<qint64>& count, qint64 n, const media::AudioProbe& clock)
{
    const qint64 target = count.load() + n;
    return waitInMediaTime(clock, 500, [&] { return count.load() >= target; });
}

// Waits while `speaker`'s microphone makes `n` more units; a stalled microphone fails the test.
inline bool speakFor(const media::AudioProbe& speaker, qint64 n)
{
    const qint64 target = mediaUnits(speaker) + n;
    if (waitInMediaTime(speaker, n, [&] { return mediaUnits(speaker) >= target; }))
        return true;
    QTest::qFail("the test microphone stopped making buffers", __FILE__, __LINE__);
    return false;
}

// The tone buffers `listener` hears while `speaker`'s microphone makes `n` more units.
inline qint64 tonesHeard(const media::AudioProbe& listener, const media::AudioProbe& speaker, qint64 n)
{
    const qint64 before = listener.toneBuffers.load();
    if (!speakFor(speaker, n))
        return -1;
    return listener.toneBuffers.load() - before;
}

// What a listener gets from its far side.
enum class Heard { Nothing, Silence, Tone };

// Whether `listener` gets `what` from the far side while `speaker` talks: tone buffers
// coming in; silent ones and no tone; or no buffer at all while the speaker's
// microphone makes `n` units. The first two wait for the buffers themselves.
inline bool gets(const media::AudioProbe& listener, const media::AudioProbe& speaker, Heard what, qint64 n = 50)
{
    const qint64 tones = listener.toneBuffers.load();
    const qint64 buffers = listener.buffers.load();
    switch (what) {
    case Heard::Tone:
        return waitForGrowth(listener.toneBuffers, 10, speaker);
    case Heard::Silence:
        return waitForGrowth(listener.silentBuffers, 20, speaker) && listener.toneBuffers.load() == tones;
    case Heard::Nothing:
        return speakFor(speaker, n) && listener.buffers.load() == buffers;
    }
    return false;
}

} // namespace quorvex::testing

Q_DECLARE_METATYPE(quorvex::testing::Heard)
