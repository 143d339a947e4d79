// The one place where the program's workspace controller is made.

#include "app_entry.h"
#include "services/api_service.h"

namespace quorvex {

QObject* createWorkspaceController(QObject* parent) { return new QuorvexController(parent); }

} // namespace quorvex
