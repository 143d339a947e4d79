/*
 * Copies the times a player reports into the caller's two fields and emits `changed` after
 * storing, so bindings read the new value.
 */
#include "screens/ops/sheet_player.h"

#include "platform/audio_bytes_player.h"
#include "screens/screen_state.h"

namespace quorvex {

void followPlayerTimes(AudioBytesPlayer& player, ScreenState* state, qint64* position, qint64* duration)
{
    QObject::connect(&player, &AudioBytesPlayer::positionChanged, state, [state, position](qint64 ms) {
        *position = ms;
        Q_EMIT state->changed();
    });
    QObject::connect(&player, &AudioBytesPlayer::durationChanged, state, [state, duration](qint64 ms) {
        // Returning before the store keeps the last known length on display.
        if (ms <= 0)
            return;
        *duration = ms;
        Q_EMIT state->changed();
    });
}

} // namespace quorvex
