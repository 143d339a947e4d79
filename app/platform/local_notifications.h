#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quorvex {

// A channel (kind) of local notifications.
struct NotificationChannel {
    enum class Importance { High, Max };
    enum class Category { Call, Message };
    QString id;
    QString name;
    QString description;
    Importance importance = Importance::High;
    Category category = Category::Message;
};

struct LocalNotification {
    int id = 0;          // ours; showing the same id again replaces the notification
    QString title;       // plain text
    QString body;        // plain text, possibly from outside: the layer escapes it
    QString payload;
    NotificationChannel channel;
};

// The platform's local notifications (UI thread). Every operation answers an error
// text on failure and nothing on success.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual QCoro::Task<std::optional<QString>> initialize() = 0;
    // Alert, sound and badge rights.
    virtual QCoro::Task<std::optional<QString>> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> show(LocalNotification notification) = 0;
    virtual QCoro::Task<std::optional<QString>> cancel(int id) = 0;

    // The platform's service, shared by everyone who holds it.
    static std::shared_ptr<LocalNotifications> platformDefault();
};

} // namespace quorvex
