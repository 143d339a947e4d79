#include "main/lifecycle_forwarder.h"

#include "main/controller_calls.h"
#include "platform/app_lifecycle.h"

#include <QGuiApplication>

namespace quorvex {

LifecycleForwarder::LifecycleForwarder(QObject* parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &LifecycleForwarder::update);
}

QString LifecycleForwarder::stateName(Qt::ApplicationState state, QWindow::Visibility visibility, bool windowVisible)
{
    return appLifecycleStateName(appLifecycleStateOf(state, visibility, windowVisible));
}

void LifecycleForwarder::setController(QObject* controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void LifecycleForwarder::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::visibilityChanged, this, &LifecycleForwarder::update);
        connect(m_window, &QWindow::visibleChanged, this, &LifecycleForwarder::update);
    }
    Q_EMIT windowChanged();
    // The first state is the one the program starts in; nothing to forward yet.
    m_state = stateName(qGuiApp->applicationState(), m_window ? m_window->visibility() : QWindow::Windowed,
                        m_window ? m_window->isVisible() : true);
}

void LifecycleForwarder::update()
{
    const QString next = stateName(qGuiApp->applicationState(), m_window ? m_window->visibility() : QWindow::Windowed,
                                   m_window ? m_window->isVisible() : true);
    if (next == m_state)
        return;
    m_state = next;
    Q_EMIT stateChanged();
    // Not awaited: the controller's operation runs on by itself.
    callController(m_controller, {"handleAppLifecycleState", "handleLifecycle"}, m_state);
}

} // namespace quorvex
