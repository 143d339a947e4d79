#pragma once

// The host's side of the desktop channel: "bringToFront" is answered true at once and the
// window work runs afterwards on the event loop; any other method is not implemented.

#include <QString>
#include <QVariant>

#include <functional>

namespace quorvex {

struct DesktopChannelAnswer {
    bool implemented = false;
    QVariant value; // the answer when implemented
};

// The call handler; arguments are ignored.
DesktopChannelAnswer desktopChannelHandler(const QString& method, const QVariant& arguments = {});

// Brings every visible window of the program to the front (restoring minimised ones) and
// asks the desktop for the user's attention.
void raiseWindows();

// Replaces the attention request of the window work (the macOS host asks for the critical one).
void setAttentionRequest(std::function<void()> request);

} // namespace quorvex
