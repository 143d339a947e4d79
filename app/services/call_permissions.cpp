#include "services/call_permissions.h"

namespace quorvex {

QCoro::Task<std::optional<QString>> CallPermissions::ensureForCall(bool video)
{
    Q_UNUSED(video);
    co_return std::nullopt;
}

QCoro::Task<void> CallPermissions::ensureNotifications()
{
    // The rights are asked for when the call alerts start.
    co_return;
}

} // namespace quorvex
