#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

// Plays one looping tone of the application's sound assets at a time (UI thread).
class AlertTonePlayer {
public:
    virtual ~AlertTonePlayer() = default;
    // Loops the asset ("sounds/quorvex_ring.wav") at the volume (0..1) in place of
    // whatever played; an error text when it cannot play. A stop that arrives while
    // the tone is still loading wins.
    virtual QCoro::Task<std::optional<QString>> playLooped(QString asset, double volume) = 0;
    virtual void stop() = 0;

    // The platform's player; nothing when none can be made.
    static std::unique_ptr<AlertTonePlayer> create();
};

} // namespace quorvex
