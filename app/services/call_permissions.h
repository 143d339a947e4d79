#pragma once

#include "platform/local_notifications.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

// The check before a call that microphone and camera may be used, and the request for
// notification rights. The desktop asks nothing before a call: access is granted by the
// system.
class CallPermissions {
public:
    // Nothing: the call may go ahead. A text beginning "Camera" refuses the camera
    // only; any other text refuses the microphone.
    static QCoro::Task<std::optional<QString>> ensureForCall(bool video);
    // Asks the notification service for alert, sound and badge rights (where a platform has
    // none to grant it answers at once); a failure is logged and goes no further.
    static QCoro::Task<void> ensureNotifications(std::shared_ptr<LocalNotifications> notifications);
};

} // namespace quorvex
