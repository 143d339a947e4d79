#pragma once

#include <memory>

namespace quorvex {

// Haptic impulses and the key-click sound that the call controls give (UI thread). Every
// call returns at once; a device without them does nothing.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void selectionClick() = 0;
    virtual void keyClick() = 0;

    // This platform's: nothing on Linux and macOS desktops, which have no haptic engine
    // the calls could reach.
    static std::unique_ptr<HapticFeedback> platformDefault();
};

} // namespace quorvex
