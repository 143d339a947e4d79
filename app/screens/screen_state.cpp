#include "screens/screen_state.h"

namespace quorvex {

ScreenState::ScreenState(QObject* parent)
    : QObject(parent)
{
}

void ScreenState::setController(QuorvexController* controller)
{
    if (m_controller == controller)
        return;
    QObject::disconnect(m_follower);
    m_controller = controller;
    if (m_follow && controller)
        m_follower = connect(controller, &QuorvexController::changed, this, &ScreenState::changed);
    controllerReplaced();
    Q_EMIT controllerChanged();
    if (m_follow)
        Q_EMIT changed();
}

} // namespace quorvex
