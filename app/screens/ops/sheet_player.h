#pragma once

// What the recording preview and the recording detail share of their in-memory player: the
// position and the length it reports, kept in the state and announced through its `changed`.

#include <QtGlobal>

namespace quorvex {

class AudioBytesPlayer;
class ScreenState;

// `position` follows every report; `duration` only a length above zero (a released player
// reports zero). Both belong to `state`, which outlives nothing it listens to: the
// connections end with it.
void followPlayerTimes(AudioBytesPlayer& player, ScreenState* state, qint64* position, qint64* duration);

} // namespace quorvex
