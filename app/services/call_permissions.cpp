/*
 * Lets a call go ahead without asking for microphone or camera, and passes the request for
 * notification rights to the given service, skipping a null one.
 */
#include "services/call_permissions.h"

#include <QLoggingCategory>

namespace quorvex {

namespace {

// Shares its category name with the call alerts, so one logging rule covers both.
Q_LOGGING_CATEGORY(lcPermissions, "quorvex.alerts")

} // namespace

QCoro::Task<std::optional<QString>> CallPermissions::ensureForCall(bool video)
{
    Q_UNUSED(video);
    co_return std::nullopt;
}

QCoro::Task<void> CallPermissions::ensureNotifications(std::shared_ptr<LocalNotifications> notifications)
{
    if (!notifications)
        co_return;
    const std::optional<QString> error = co_await notifications->requestPermission();
    if (error)
        qCDebug(lcPermissions).noquote() << QStringLiteral("CallPermissions.ensureNotifications failed: ") + *error;
}

} // namespace quorvex
