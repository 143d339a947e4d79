#include "main/workspace_frame_placeholder_state.h"

namespace quorvex {

WorkspaceFramePlaceholderState::WorkspaceFramePlaceholderState(QObject* parent)
    : ScreenState(parent)
{
    followController();
}

QString WorkspaceFramePlaceholderState::userName() const
{
    const QuorvexController* c = controller();
    return c && c->user() ? c->user()->name : QString();
}

QString WorkspaceFramePlaceholderState::tenantName() const
{
    const QuorvexController* c = controller();
    return c && c->user() ? c->user()->tenantName : QString();
}

void WorkspaceFramePlaceholderState::signOut()
{
    // Not awaited: the root leaves the workspace as soon as no one is signed in.
    if (controller())
        controller()->logout();
}

} // namespace quorvex
