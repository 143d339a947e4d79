#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorvex {

// The check before a call that microphone and camera may be used, and the request
// for notification rights. The desktop asks nothing: access is granted by the system.
class CallPermissions {
public:
    // Nothing: the call may go ahead. A text beginning "Camera" refuses the camera
    // only; any other text refuses the microphone.
    static QCoro::Task<std::optional<QString>> ensureForCall(bool video);
    static QCoro::Task<void> ensureNotifications();
};

} // namespace quorvex
