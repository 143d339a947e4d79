#pragma once

// Hands each change of the application's lifecycle ("resumed", "inactive", "hidden",
// "paused") to the controller without waiting (UI thread). A minimised or hidden main
// window counts as hidden, as on the desktop the application itself rarely stops being
// merely inactive.

#include "platform/app_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQmlIntegration>

namespace quorvex {

class QuorvexController;

class LifecycleForwarder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::QuorvexController* controller READ controller WRITE setController NOTIFY controllerChanged REQUIRED)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)

public:
    explicit LifecycleForwarder(QObject* parent = nullptr);

    static QString stateName(Qt::ApplicationState state, QWindow::Visibility windowVisibility, bool windowVisible);

    QuorvexController* controller() const { return m_controller; }
    void setController(QuorvexController* controller);
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_observer.window()); }
    void setWindow(QQuickWindow* window);
    QString state() const { return appLifecycleStateName(m_observer.state()); }

Q_SIGNALS:
    void controllerChanged();
    void windowChanged();
    void stateChanged();

private:
    void forward(AppLifecycleState state);

    QPointer<QuorvexController> m_controller;
    AppLifecycleObserver m_observer;
};

} // namespace quorvex
