#pragma once

// Listening to test media in media time: windows are counted in the buffers the test
// microphone makes (10 ms each), never in wall time, so a loaded machine only stretches them.

#include "media/media_factory.h"

#include <QTest>

#include <atomic>

namespace quorvex::testing {

// Waits until `count` has grown by `n`; false after `timeoutMs`.
inline bool waitForGrowth(const std::atomic<qint64>& count, qint64 n, int timeoutMs = 8000)
{
    const qint64 target = count.load() + n;
    return QTest::qWaitFor([&] { return count.load() >= target; }, timeoutMs);
}

// Waits while `speaker`'s microphone makes `n` more buffers; a stalled microphone fails the test.
inline bool speakFor(const media::AudioProbe& speaker, qint64 n)
{
    if (waitForGrowth(speaker.sourceBuffers, n))
        return true;
    QTest::qFail("the test microphone stopped making buffers", __FILE__, __LINE__);
    return false;
}

// The tone buffers `listener` hears while `speaker`'s microphone makes `n` more buffers.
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
// microphone makes `n` buffers. The first two wait for the buffers themselves, so a
// loaded machine only makes them slower.
inline bool gets(const media::AudioProbe& listener, const media::AudioProbe& speaker, Heard what, qint64 n = 50)
{
    const qint64 tones = listener.toneBuffers.load();
    const qint64 buffers = listener.buffers.load();
    switch (what) {
    case Heard::Tone:
        return waitForGrowth(listener.toneBuffers, 10);
    case Heard::Silence:
        return waitForGrowth(listener.silentBuffers, 20) && listener.toneBuffers.load() == tones;
    case Heard::Nothing:
        return speakFor(speaker, n) && listener.buffers.load() == buffers;
    }
    return false;
}

} // namespace quorvex::testing

Q_DECLARE_METATYPE(quorvex::testing::Heard)
