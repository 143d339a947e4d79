#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

// Plays one looping tone of the application's sound assets at a time (UI thread). The
// platform's (Qt Multimedia) lives in the call media module: MediaModule::alertTonePlayer().
class AlertTonePlayer {
public:
    virtual ~AlertTonePlayer() = default;
    // Loops the asset ("sounds/quorvex_ring.wav") at the volume (0..1) in place of
    // whatever played; an error text when it cannot play. A stop that arrives while
    // the tone is still loading wins.
    virtual QCoro::Task<std::optional<QString>> playLooped(QString asset, double volume) = 0;
    virtual void stop() = 0;
};

} // namespace quorvex
