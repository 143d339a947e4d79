#include "platform/display_wake_lock.h"

namespace quorvex {

namespace {

// Until this platform has a layer of its own, the display follows its own settings.
class NoDisplayWakeLock final : public DisplayWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

} // namespace

std::unique_ptr<DisplayWakeLock> DisplayWakeLock::platformDefault() { return std::make_unique<NoDisplayWakeLock>(); }

} // namespace quorvex
