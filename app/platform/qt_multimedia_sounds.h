#pragma once

// The sounds over Qt Multimedia: the tone player, the dial pad's key click and the in-memory
// player. They are built into the call media module (libQuorvexMedia), not App, so that Qt
// Multimedia and the audio server's libraries load with the module: App makes them through
// MediaModule (services/media_module.h); tests that link the module may make them directly.

#include "platform/alert_tone_player.h"
#include "platform/audio_bytes_player.h"
#include "platform/key_click_sound.h"

#include <memory>

namespace quorvex {

std::unique_ptr<AlertTonePlayer> newSoundEffectTonePlayer();
std::unique_ptr<KeyClickSound> newToneKeyClickSound();
std::unique_ptr<AudioBytesPlayer> newMediaAudioBytesPlayer();

} // namespace quorvex
