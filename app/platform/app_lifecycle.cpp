/*
 * Reduces Qt's application state and one window's visibility to a single lifecycle state, and
 * converts such states to and from text. Every watched signal leads to update(), which computes
 * the state afresh through current() and emits only when it differs from the stored one.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>

#include <array>
#include <utility>

namespace quorvex {

namespace {

// Both name lookups read this table, so a new state needs an entry here and a larger array size.
// The mapping below never yields detached; it occurs only as a name.
constexpr std::array<std::pair<AppLifecycleState, const char*>, 5> kNames{{
    {AppLifecycleState::resumed, "resumed"},
    {AppLifecycleState::inactive, "inactive"},
    {AppLifecycleState::hidden, "hidden"},
    {AppLifecycleState::paused, "paused"},
    {AppLifecycleState::detached, "detached"},
}};

} // namespace

QString appLifecycleStateName(AppLifecycleState state)
{
    for (const auto& [value, name] : kNames)
        if (value == state)
            return QString::fromLatin1(name);
    return {};
}

std::optional<AppLifecycleState> appLifecycleStateFromName(const QString& name)
{
    for (const auto& [value, text] : kNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

AppLifecycleState appLifecycleStateOf(Qt::ApplicationState application, QWindow::Visibility windowVisibility,
                                      bool windowVisible)
{
    if (application == Qt::ApplicationSuspended)
        return AppLifecycleState::paused;
    // The order of the checks ranks the states: a minimised window counts as hidden even while the
    // application is active, but suspension outranks both.
    if (application == Qt::ApplicationHidden || !windowVisible || windowVisibility == QWindow::Minimized
        || windowVisibility == QWindow::Hidden)
        return AppLifecycleState::hidden;
    if (application == Qt::ApplicationActive)
        return AppLifecycleState::resumed;
    return AppLifecycleState::inactive;
}

AppLifecycleObserver::AppLifecycleObserver(QObject* parent)
    : QObject(parent)
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycleObserver::update);
    m_state = current();
}

void AppLifecycleObserver::setWindow(QWindow* window)
{
    if (window == m_window)
        return;
    // Without this the previous window would go on triggering update().
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::visibilityChanged, this, &AppLifecycleObserver::update);
        // One change may raise both signals; update() drops the second because the state is then
        // equal.
        connect(m_window, &QWindow::visibleChanged, this, &AppLifecycleObserver::update);
    }
    // A new window sets where we stand; it is not a change of the application's life.
    m_state = current();
}

AppLifecycleState AppLifecycleObserver::current() const
{
    const Qt::ApplicationState application = qGuiApp ? qGuiApp->applicationState() : Qt::ApplicationActive;
    // With no window set, or after it was destroyed and the QPointer cleared, a visible normal
    // window is assumed.
    if (!m_window)
        return appLifecycleStateOf(application, QWindow::Windowed, true);
    return appLifecycleStateOf(application, m_window->visibility(), m_window->isVisible());
}

void AppLifecycleObserver::update()
{
    const AppLifecycleState next = current();
    if (next == m_state)
        return;
    // Stored before emitting, so a slot that calls state() sees the new value.
    m_state = next;
    Q_EMIT stateChanged(next);
}

} // namespace quorvex
