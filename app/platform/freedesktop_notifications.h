#pragma once

#include "platform/local_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace quorvex {

// Local notifications through the freedesktop Notifications service over D-Bus
// (UI thread). Our fixed ids map to the server's ids, which are handed back as
// replaces_id so a new notification of the same id replaces the old one. Requests
// go out one after another, so two quick shows of one id still replace.
class FreedesktopNotifications : public QObject, public LocalNotifications {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    explicit FreedesktopNotifications(QDBusConnection connection = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    QCoro::Task<std::optional<QString>> initialize() override;
    QCoro::Task<std::optional<QString>> requestPermission() override;
    QCoro::Task<std::optional<QString>> show(LocalNotification notification) override;
    QCoro::Task<std::optional<QString>> cancel(int id) override;

private Q_SLOTS:
    void onNotificationClosed(uint serverId, uint reason);

private:
    class Turn;
    // Waits until every earlier request is done; the returned turn ends ours.
    QCoro::Task<std::shared_ptr<Turn>> takeTurn();
    std::optional<QString> busError() const;

    QDBusConnection m_connection;
    QHash<int, uint> m_serverIds; // our id -> the server's
    std::optional<QStringList> m_capabilities;
    std::shared_ptr<Turn> m_lastTurn;
    bool m_listening = false;
};

} // namespace quorvex
