#include "platform/haptic_feedback.h"

namespace quorvex {

namespace {

// A desktop has no haptic engine; the key click is left to the desktop's own sounds.
class NoHapticFeedback final : public HapticFeedback {
public:
    void lightImpact() override {}
    void mediumImpact() override {}
    void selectionClick() override {}
    void keyClick() override {}
};

} // namespace

std::unique_ptr<HapticFeedback> HapticFeedback::platformDefault()
{
    return std::make_unique<NoHapticFeedback>();
}

} // namespace quorvex
