// Desktops without a settings source of ours (macOS until its own layer joins): the
// palette's darkness and full motion.

#include "platform/desktop_appearance.h"

namespace quorvex {

DesktopAppearance* DesktopAppearance::create(QObject* parent) { return new DesktopAppearance(parent); }

} // namespace quorvex
