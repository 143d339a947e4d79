#pragma once

// The application's lifecycle in the four states the controller reacts to, taken from
// Qt's application state and the main window's visibility. On Linux Qt reports only
// active and inactive, so a minimised or hidden window is what tells that the user has
// left; it counts as hidden.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <optional>

namespace quorvex {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString appLifecycleStateName(AppLifecycleState state);
// Nothing for a text that names no state.
std::optional<AppLifecycleState> appLifecycleStateFromName(const QString& name);

// A suspended application is paused; a hidden application, or a main window that is
// minimised, hidden or not visible, is hidden; otherwise active is resumed and
// anything else inactive.
AppLifecycleState appLifecycleStateOf(Qt::ApplicationState application, QWindow::Visibility windowVisibility,
                                      bool windowVisible);

// Follows the application and one window and reports each change of the mapped state
// (UI thread). The state the program starts in is not reported.
class AppLifecycleObserver : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycleObserver(QObject* parent = nullptr);

    // Without a window only the application's state counts.
    void setWindow(QWindow* window);
    QWindow* window() const { return m_window; }
    AppLifecycleState state() const { return m_state; }

Q_SIGNALS:
    void stateChanged(quorvex::AppLifecycleState state);

private:
    AppLifecycleState current() const;
    void update();

    QPointer<QWindow> m_window;
    AppLifecycleState m_state = AppLifecycleState::resumed;
};

} // namespace quorvex
