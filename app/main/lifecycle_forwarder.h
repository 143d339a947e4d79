#pragma once

// Reports the application's lifecycle to the controller as "resumed", "inactive", "hidden"
// or "paused". A minimised or hidden main window counts as hidden, as on the desktop the
// application itself rarely stops being merely inactive.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQmlIntegration>

namespace quorvex {

class LifecycleForwarder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)

public:
    explicit LifecycleForwarder(QObject* parent = nullptr);

    static QString stateName(Qt::ApplicationState state, QWindow::Visibility windowVisibility, bool windowVisible);

    QObject* controller() const { return m_controller; }
    void setController(QObject* controller);
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_window.data()); }
    void setWindow(QQuickWindow* window);
    QString state() const { return m_state; }

Q_SIGNALS:
    void controllerChanged();
    void windowChanged();
    void stateChanged();

private:
    void update();

    QPointer<QObject> m_controller;
    // As a QWindow: it reports its last visibility changes while it is being destroyed.
    QPointer<QWindow> m_window;
    QString m_state;
};

} // namespace quorvex
