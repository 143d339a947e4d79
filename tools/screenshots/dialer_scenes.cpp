// The dialer's scenes: its segments and sheets, the page alone in a window.

#include "screenshots/scenes.h"

namespace quorvex::shots {

QList<PageScene> pageScenes()
{
    return {
        {"dialer-keypad", 0, nullptr},
        {"dialer-recent", 1, nullptr},
        {"dialer-contacts", 2, nullptr},
        {"dialer-rates", 0, "openRatesSheet"},
        {"dialer-extensions", 0, "openExtensionSwitcher"},
    };
}

} // namespace quorvex::shots
