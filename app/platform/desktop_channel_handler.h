#pragma once

#include "platform/method_channel.h"

#include <QString>

#include <functional>

namespace quorvex {

// The host's side of the desktop channel: "bringToFront" is answered true at once,
// and on the next turn of the event loop the windows come back and ask for the
// user's attention. Every other method is not implemented. UI thread.
class DesktopChannelHandler {
public:
    static inline const QString kChannel = QStringLiteral("io.lumidex.quorvex/desktop");
    static inline const QString kBringToFront = QStringLiteral("bringToFront");

    // Registers the handler on the messenger (the host's end of the process link
    // when none is given); it stays for the messenger's lifetime.
    static void install(BinaryMessenger* messenger = nullptr);

    // Answers one call on the channel.
    static void handle(const MethodCall& call, const MethodReply& reply);

    // Activates the application and, in the application's window order, restores
    // each minimised window and raises and activates it, then requests attention.
    static void raiseWindows();

    // Replaces the attention request of the window work (the macOS host asks for the
    // critical one); without one, the first raised window alerts.
    static void setAttentionRequest(std::function<void()> request);

    // Activates the application before its windows are raised (the macOS host activates it
    // ignoring other applications); without one, the raised windows ask for activation.
    static void setActivation(std::function<void()> activate);
};

} // namespace quorvex
