#include "desktop_host.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace quorvex {

namespace {
std::function<void()>& attentionRequest()
{
    static std::function<void()> request;
    return request;
}
} // namespace

void setAttentionRequest(std::function<void()> request) { attentionRequest() = std::move(request); }

DesktopChannelAnswer desktopChannelHandler(const QString& method, const QVariant&)
{
    if (method != QLatin1String("bringToFront"))
        return {};
    // The answer goes out before the window work runs.
    QTimer::singleShot(0, qGuiApp, &raiseWindows);
    return {true, QVariant(true)};
}

void raiseWindows()
{
    const auto windows = QGuiApplication::topLevelWindows();
    QWindow* first = nullptr;
    for (QWindow* window : windows) {
        // Hidden windows (closed dialogs, internal surfaces) stay hidden.
        if (!window->isVisible())
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
        if (!first)
            first = window;
    }
    // 0: until the user attends to the program (the strongest request the desktop offers).
    if (attentionRequest())
        attentionRequest()();
    else if (first)
        first->alert(0);
}

} // namespace quorvex
