/*
 * Plays the ring and ringback, raises the window and posts notices for calls and chat. The public
 * operations that start something first await initialize, which sets up notifications and the
 * player once; stopping does not, as it only has to undo what exists. Coroutines that touch
 * members after an await hold a QPointer to this and leave when the object is gone, and they keep
 * a shared copy of the notification service while they use it. Without a service or a player, that
 * part is skipped.
 */
#include "services/call_alert_service.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

namespace quorvex {

namespace {

Q_LOGGING_CATEGORY(lcAlerts, "quorvex.alerts")

} // namespace

NotificationChannel CallAlertService::incomingCallChannel()
{
    return {QStringLiteral("quorvex_incoming_calls"), QStringLiteral("Incoming SIP Calls"),
            QStringLiteral("Real-time incoming VoIP call alerts"), NotificationChannel::Importance::Max,
            NotificationChannel::Category::Call};
}

NotificationChannel CallAlertService::chatChannel()
{
    return {QStringLiteral("quorvex_staff_chat"), QStringLiteral("Staff chat"),
            QStringLiteral("Messages from colleagues"), NotificationChannel::Importance::High,
            NotificationChannel::Category::Message};
}

int CallAlertService::chatNotificationId(const QString& roomKey)
{
    // FNV-1a over the UTF-16 code units: stable across runs and builds.
    quint32 hash = 0x811C9DC5u;
    for (QChar c : roomKey) {
        hash ^= quint32(c.unicode());
        hash *= 0x01000193u;
    }
    // The low byte picks one of 256 ids: the key "a" hashes to 0xE40C292C, whose low byte 0x2C is
    // 44, giving 10244. A room keeps its id, while different rooms may share one.
    return kChatNotificationBase + int(hash & 0xFFu);
}

CallAlertService::CallAlertService(std::shared_ptr<LocalNotifications> notifications, PlayerFactory playerFactory,
                                   BinaryMessenger* messenger, QObject* parent)
    : QObject(parent),
      m_notifications(std::move(notifications)),
      m_playerFactory(std::move(playerFactory)),
      m_desktop(kDesktopChannel, messenger)
{
}

CallAlertService::~CallAlertService() = default;

namespace {

// Logs `error` after `prefix` unless it is the failure logged last time; remembers it.
void logOnce(QString& last, const QString& prefix, const std::optional<QString>& error)
{
    // Success forgets the last failure: errors A, A, B, A log A, B, A, while A, success, A logs A
    // twice.
    if (!error) {
        last.clear();
        return;
    }
    if (*error == last)
        return;
    last = *error;
    qCDebug(lcAlerts).noquote() << prefix + *error;
}

} // namespace

QCoro::Task<void> CallAlertService::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first await so that a second caller cannot start the setup again. It stays
    // set after a failure, and a caller arriving during the setup returns at once, possibly before
    // m_player exists.
    m_initialized = true;
    QPointer<CallAlertService> self(this);
    std::shared_ptr<LocalNotifications> notifications = m_notifications;

    if (notifications) {
        std::optional<QString> error = co_await notifications->initialize();
        // Permission is asked only when the service started; error then carries whichever step
        // failed.
        if (!error) {
            std::optional<QString> permission = co_await notifications->requestPermission();
            error = std::move(permission);
        }
        if (error)
            qCDebug(lcAlerts).noquote() << QStringLiteral("CallAlertService.initialize skipped: ") + *error;
    }
    if (!self)
        co_return;

    // A factory that throws a std::exception leaves m_player null; sound is then skipped while
    // notices go on.
    try {
        if (m_playerFactory)
            m_player = m_playerFactory();
    } catch (const std::exception&) {
        m_player.reset();
    }
}

QCoro::Task<void> CallAlertService::startLoopingSound(QString asset, double volume)
{
    if (!m_player)
        co_return;
    QPointer<CallAlertService> self(this);
    // One player serves both ring and ringback, so the earlier loop is stopped before the next
    // begins.
    m_player->stop();
    const std::optional<QString> error = co_await m_player->playLooped(asset, volume);
    if (!self)
        co_return;
    logOnce(m_lastPlayError, QStringLiteral("CallAlertService audio play error: "), error);
}

QCoro::Task<void> CallAlertService::triggerIncomingCallAlert(QString callerName, QString callerNumber,
                                                              QString ownExtension)
{
    QPointer<CallAlertService> self(this);
    co_await initialize();
    if (!self)
        co_return;

    startLoopingSound(kRingAsset, kRingVolume); // not awaited: the raise and the notice follow at once
    m_desktop.invokeMethod(QStringLiteral("bringToFront")); // not awaited; a failure is of no consequence

    LocalNotification notice;
    // The fixed id lets stopRingingAndClearNotification cancel this notice without a stored
    // handle. Number 201 calling extension 105 gives the title "Incoming Call • 201" and the
    // payload "incoming_call:201".
    notice.id = kIncomingCallNotificationId;
    notice.title = QStringLiteral("Incoming Call • ") + callerNumber;
    notice.body = callerName + QStringLiteral(" → Ext ") + ownExtension;
    notice.payload = QStringLiteral("incoming_call:") + callerNumber;
    notice.channel = incomingCallChannel();
    std::shared_ptr<LocalNotifications> notifications = m_notifications;
    if (!notifications)
        co_return;
    const std::optional<QString> error = co_await notifications->show(notice);
    if (!self)
        co_return;
    logOnce(m_lastCallNoticeError, QStringLiteral("CallAlertService notification show error: "), error);
}

QCoro::Task<void> CallAlertService::startOutboundRingback()
{
    QPointer<CallAlertService> self(this);
    co_await initialize();
    if (!self)
        co_return;
    co_await startLoopingSound(kRingbackAsset, kRingbackVolume);
}

QCoro::Task<void> CallAlertService::stopRingingAndClearNotification()
{
    if (m_player)
        m_player->stop();
    std::shared_ptr<LocalNotifications> notifications = m_notifications;
    if (!notifications)
        co_return;
    // No member is used after this await, so no QPointer is needed. The result is dropped because
    // the sound has already been stopped by then.
    const std::optional<QString> ignored = co_await notifications->cancel(kIncomingCallNotificationId);
    Q_UNUSED(ignored);
}

QCoro::Task<void> CallAlertService::showChatMessage(QString roomKey, QString title, QString body)
{
    QPointer<CallAlertService> self(this);
    co_await initialize();
    if (!self)
        co_return;
    LocalNotification notice;
    notice.id = chatNotificationId(roomKey);
    notice.title = title;
    notice.body = body;
    // The payload carries the full room key, because the notification id alone cannot tell all
    // rooms apart.
    notice.payload = QStringLiteral("team_chat:") + roomKey;
    notice.channel = chatChannel();
    std::shared_ptr<LocalNotifications> notifications = m_notifications;
    if (!notifications)
        co_return;
    const std::optional<QString> error = co_await notifications->show(notice);
    if (!self)
        co_return;
    logOnce(m_lastChatNoticeError, QStringLiteral("CallAlertService chat notification error: "), error);
}

} // namespace quorvex
