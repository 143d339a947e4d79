#pragma once

#include <memory>

namespace quorvex {

// Keeps the display awake while a call is connected (UI thread). Both calls return at
// once and may be repeated; a platform that refuses is ignored, the call goes on.
class DisplayWakeLock {
public:
    virtual ~DisplayWakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;

    // This platform's lock: the freedesktop screen saver's inhibit on Linux, nothing elsewhere yet.
    static std::unique_ptr<DisplayWakeLock> platformDefault();
};

} // namespace quorvex
