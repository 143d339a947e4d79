#pragma once

#include <QObject>

namespace quorvex {

class QuorvexController;

// Creates the one workspace controller of the program (owned by `parent`).
QuorvexController* createWorkspaceController(QObject* parent);

} // namespace quorvex
