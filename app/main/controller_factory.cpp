// The one place where the program's workspace controller is made.

#include "app_entry.h"
#include "stand_in_controller.h"

namespace quorvex {

QObject* createWorkspaceController(QObject* parent) { return new StandInController(parent); }

} // namespace quorvex
