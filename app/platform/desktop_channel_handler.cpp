#include "platform/desktop_channel_handler.h"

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
std::function<void()>& activation()
{
    static std::function<void()> activate;
    return activate;
}
} // namespace

void DesktopChannelHandler::setAttentionRequest(std::function<void()> request)
{
    attentionRequest() = std::move(request);
}

void DesktopChannelHandler::setActivation(std::function<void()> activate) { activation() = std::move(activate); }

void DesktopChannelHandler::install(BinaryMessenger* messenger)
{
    MethodChannel channel(kChannel, messenger ? messenger : &BinaryMessenger::hostSide());
    channel.setMethodCallHandler(&DesktopChannelHandler::handle);
}

void DesktopChannelHandler::handle(const MethodCall& call, const MethodReply& reply)
{
    // Only the method name counts; arguments are ignored.
    if (call.method != kBringToFront) {
        reply.notImplemented();
        return;
    }
    // The window work runs after the answer, so the caller never waits for it.
    QTimer::singleShot(0, qApp, &DesktopChannelHandler::raiseWindows);
    reply.success(ChannelValue(true));
}

void DesktopChannelHandler::raiseWindows()
{
    // The application first, so the windows it raises come to the front of the desktop.
    if (activation())
        activation()();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    QWindow* first = nullptr;
    for (QWindow* window : windows) {
        // Windows the user closed (hidden) stay closed; minimised ones are still visible.
        if (!window->isVisible())
            continue;
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
        if (!first)
            first = window;
    }
    // Until the user looks at the application again.
    if (attentionRequest())
        attentionRequest()();
    else if (first)
        first->alert(0);
}

} // namespace quorvex
