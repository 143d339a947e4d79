#pragma once

#include <memory>

namespace quorvex {

// The feedback sound of a key of the dial pad (UI thread): the platform's own key-click
// sound where the system has one, else a short tone of ours. The platform's lives in the
// call media module: MediaModule::keyClickSound().
class KeyClickSound {
public:
    virtual ~KeyClickSound() = default;
    // Plays the click once, cutting short one still playing; nothing without an output.
    virtual void click() = 0;
};

} // namespace quorvex
