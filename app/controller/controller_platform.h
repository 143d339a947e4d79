#pragma once

// What the controller's services stand on, given at construction. Only the program's entry
// and the tests make one, so the engine factory and its callbacks stay out of the header
// the screens read.

#include "platform/alert_tone_player.h"
#include "platform/audio_bytes_player.h"
#include "platform/connectivity_monitor.h"
#include "platform/display_wake_lock.h"
#include "platform/haptic_feedback.h"
#include "platform/key_click_sound.h"
#include "platform/local_notifications.h"
#include "services/sip_engine.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace quorvex {

class BinaryMessenger;
class DesktopAppearance;
class LocalAuthentication;

// Anything left empty is the platform's own; tests hand in fakes.
struct ControllerPlatform {
    std::shared_ptr<LocalAuthentication> localAuthentication;
    std::shared_ptr<LocalNotifications> notifications;
    std::function<std::unique_ptr<AlertTonePlayer>()> alertTonePlayer;
    std::function<std::unique_ptr<KeyClickSound>()> keyClickSound; // made at the first key press
    // One in-memory player per screen that plays (a recording, a voicemail).
    std::function<std::unique_ptr<AudioBytesPlayer>()> audioBytesPlayer;
    SipEngineFactory sipEngine;                 // the softphone engine
    BinaryMessenger* messenger = nullptr; // the platform channels' end of the process link
    std::function<QDateTime()> clock;     // wall-clock time, for the auto-lock and the calls
    std::shared_ptr<DisplayWakeLock> wakeLock; // kept on while a call is connected
    std::shared_ptr<HapticFeedback> haptics;   // the call controls' impulses and key click
    std::shared_ptr<ConnectivityMonitor> connectivity; // the device's network, for the hand-off
    DesktopAppearance* appearance = nullptr; // the desktop's appearance settings; the controller takes it
};

} // namespace quorvex
