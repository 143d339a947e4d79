// The one place where the program's workspace controller is made.

#include "controller/controller_factory.h"

#include "controller/api_service.h"

namespace quorvex {

QuorvexController* createWorkspaceController(QObject* parent) { return new QuorvexController(parent); }

} // namespace quorvex
