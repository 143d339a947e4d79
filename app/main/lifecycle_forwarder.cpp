#include "main/lifecycle_forwarder.h"

#include "controller/api_service.h"

namespace quorvex {

LifecycleForwarder::LifecycleForwarder(QObject* parent)
    : QObject(parent)
{
    connect(&m_observer, &AppLifecycleObserver::stateChanged, this, &LifecycleForwarder::forward);
}

QString LifecycleForwarder::stateName(Qt::ApplicationState state, QWindow::Visibility visibility, bool windowVisible)
{
    return appLifecycleStateName(appLifecycleStateOf(state, visibility, windowVisible));
}

void LifecycleForwarder::setController(QuorvexController* controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void LifecycleForwarder::setWindow(QQuickWindow* window)
{
    if (window == m_observer.window())
        return;
    // The first state is the one the program starts in; nothing to forward yet.
    m_observer.setWindow(window);
    Q_EMIT windowChanged();
}

void LifecycleForwarder::forward(AppLifecycleState state)
{
    Q_EMIT stateChanged();
    // Not awaited: the controller's operation runs on by itself.
    if (m_controller)
        m_controller->handleAppLifecycleState(state);
}

} // namespace quorvex
