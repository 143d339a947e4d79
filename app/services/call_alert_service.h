#pragma once

#include "platform/alert_tone_player.h"
#include "platform/local_notifications.h"
#include "platform/method_channel.h"
#include "services/media_module.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quorvex {

// The sounds and local notifications of calls and chat (UI thread): the looping
// ring and ringback, the incoming-call notification, the window raise through the
// desktop channel, and staff-chat notifications. Nothing here raises; failures go
// to the debug log and the call handling goes on.
class CallAlertService : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<AlertTonePlayer>()>;

    static constexpr int kIncomingCallNotificationId = 10010;
    static constexpr int kChatNotificationBase = 10200;
    static inline const QString kRingAsset = QStringLiteral("sounds/quorvex_ring.wav");
    static inline const QString kRingbackAsset = QStringLiteral("sounds/quorvex_ringback.wav");
    static constexpr double kRingVolume = 0.92;
    static constexpr double kRingbackVolume = 0.45;
    static inline const QString kDesktopChannel = QStringLiteral("io.lumidex.quorvex/desktop");

    static NotificationChannel incomingCallChannel();
    static NotificationChannel chatChannel();
    // 10200 + the low eight bits of a stable hash of the room key: 10200..10455.
    static int chatNotificationId(const QString& roomKey);

    // Without arguments: the platform's notifications and player and the library's end
    // of the process link.
    explicit CallAlertService(std::shared_ptr<LocalNotifications> notifications = LocalNotifications::platformDefault(),
                              PlayerFactory playerFactory = &MediaModule::alertTonePlayer,
                              BinaryMessenger* messenger = nullptr, QObject* parent = nullptr);
    ~CallAlertService() override;

    QCoro::Task<void> initialize();
    QCoro::Task<void> triggerIncomingCallAlert(QString callerName, QString callerNumber, QString ownExtension);
    QCoro::Task<void> startOutboundRingback();
    QCoro::Task<void> stopRingingAndClearNotification();
    QCoro::Task<void> showChatMessage(QString roomKey, QString title, QString body);

    bool initialized() const { return m_initialized; }
    bool hasPlayer() const { return m_player != nullptr; }
    // The notification service it shows through (the permission request uses it too).
    std::shared_ptr<LocalNotifications> notifications() const { return m_notifications; }

private:
    QCoro::Task<void> startLoopingSound(QString asset, double volume);

    std::shared_ptr<LocalNotifications> m_notifications;
    PlayerFactory m_playerFactory;
    std::unique_ptr<AlertTonePlayer> m_player;
    MethodChannel m_desktop;
    bool m_initialized = false;
    // The last failure of each kind: the same failure again (no notification server, no sound
    // card) is not logged again for every call and every message; a success resets it.
    QString m_lastPlayError;
    QString m_lastCallNoticeError;
    QString m_lastChatNoticeError;
};

} // namespace quorvex
