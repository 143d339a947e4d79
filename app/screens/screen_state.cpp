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
    m_controller = controller;
    controllerReplaced();
    Q_EMIT controllerChanged();
}

} // namespace quorvex
