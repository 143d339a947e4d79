/*
 * Shows and withdraws desktop notifications by calling the session bus's notification service,
 * with coroutines that leave the event loop running while a reply is pending. Showing and
 * cancelling each take a turn in a queue, because both depend on the map from our ids to the
 * server's, which an earlier request may still be about to change. The server's closed signal
 * removes entries from that map outside the queue. Initialising first matters for two things: it
 * subscribes to that signal and learns whether bodies are read as markup.
 */
#include "platform/freedesktop_notifications.h"

#include "config/timing.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace quorvex {

using namespace std::chrono_literals;

// One request's place in the queue: ended when the request is done.
class NotificationTurn : public QObject {
    Q_OBJECT
public:
    // A turn destroyed without having been ended still emits, so a request waiting on it is not
    // left hanging.
    ~NotificationTurn() override { end(); }
    bool isOver() const { return m_over; }
    void end()
    {
        // Both the guard and the destructor call this; the flag makes the signal go out once per
        // turn.
        if (m_over)
            return;
        m_over = true;
        Q_EMIT ended();
    }
Q_SIGNALS:
    void ended();

private:
    bool m_over = false;
};

// The helpers below work on the base class because this nested name is private to the service; moc
// also does not accept Q_OBJECT in a nested class.
class FreedesktopNotifications::Turn : public NotificationTurn {};

namespace {

// Ends the turn on every way out of the coroutine, early returns included. Dropping the pointer
// would not be enough, since m_lastTurn may still hold the turn.
struct TurnGuard {
    std::shared_ptr<NotificationTurn> turn;
    ~TurnGuard() { turn->end(); }
};

// Sends one call and waits for its answer without blocking the event loop.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection connection, QDBusMessage message)
{
    // The timeout also bounds how long a silent server can hold up the queue: when it expires, the
    // reply is an error message and the request ends.
    const QDBusPendingCall pending = connection.asyncCall(message, int(Timing::scaled(10s).count()));
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QString errorText(const QDBusMessage& reply)
{
    const QString message = reply.errorMessage();
    return message.isEmpty() ? reply.errorName() : message;
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

std::optional<QString> FreedesktopNotifications::busError() const
{
    if (m_connection.isConnected())
        return std::nullopt;
    const QString reason = m_connection.lastError().message();
    return QStringLiteral("no D-Bus session bus") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

// Each request puts its own turn at the tail before waiting for the one it found there. With A, B
// and C started together, B waits for A and C waits for B. Members are touched only before the
// wait, so the service may be destroyed during it.
QCoro::Task<std::shared_ptr<FreedesktopNotifications::Turn>> FreedesktopNotifications::takeTurn()
{
    std::shared_ptr<Turn> previous = m_lastTurn;
    auto mine = std::make_shared<Turn>();
    m_lastTurn = mine;
    // A turn that is over does not emit again, so waiting for it would never finish.
    if (previous && !previous->isOver())
        co_await qCoro(previous.get(), &NotificationTurn::ended);
    co_return mine;
}

QCoro::Task<std::optional<QString>> FreedesktopNotifications::initialize()
{
    if (const auto error = busError())
        co_return error;
    // A failed subscription leaves the flag false, so the next call tries again; a successful one
    // is not repeated, which would deliver each signal twice.
    if (!m_listening) {
        m_listening = m_connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                           SLOT(onNotificationClosed(uint,uint)));
    }
    QPointer<FreedesktopNotifications> self(this);
    const QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = co_await callAsync(m_connection, request);
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return errorText(reply);
    // After an error or an empty reply the capabilities keep their earlier value; if never set,
    // show() assumes markup.
    if (self && !reply.arguments().isEmpty())
        self->m_capabilities = reply.arguments().constFirst().toStringList();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FreedesktopNotifications::requestPermission()
{
    // The freedesktop service has no rights to ask for.
    co_return busError();
}

QCoro::Task<std::optional<QString>> FreedesktopNotifications::show(LocalNotification notification)
{
    if (const auto error = busError())
        co_return error;
    QPointer<FreedesktopNotifications> self(this);
    std::shared_ptr<Turn> turn = co_await takeTurn();
    // The guard stands before the check below, so that returning early still lets the next request
    // go.
    TurnGuard guard{turn};
    if (!self)
        co_return QStringLiteral("notification service gone");

    const bool call = notification.channel.category == NotificationChannel::Category::Call;
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), call ? QStringLiteral("call.incoming") : QStringLiteral("im.received"));
    // The specification wants urgency as a byte, hence the uchar: Max gives 2 (critical), High
    // gives 1 (normal).
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(
        notification.channel.importance == NotificationChannel::Importance::Max ? 2 : 1)));
    hints.insert(QStringLiteral("x-quorvex-channel"), notification.channel.id);
    hints.insert(QStringLiteral("x-quorvex-payload"), notification.payload);

    // Servers that read markup in the body would take a caller's "<b>" as markup.
    const bool bodyMarkup = !m_capabilities || m_capabilities->contains(QStringLiteral("body-markup"));
    const QString body = bodyMarkup ? notification.body.toHtmlEscaped() : notification.body;

    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The id is looked up only now, after earlier requests have stored theirs. If id 7 is new, 0
    // is sent and asks for a fresh notification; if the server answers 42, the next show of 7
    // sends 42 and replaces it.
    request << QStringLiteral("Quorvex") << m_serverIds.value(notification.id, 0u) << QString() << notification.title
            << body << QStringList() << hints << 0; // stays until withdrawn or dismissed
    const QDBusMessage reply = co_await callAsync(m_connection, request);
    if (!self)
        co_return std::nullopt;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return errorText(reply);
    if (!reply.arguments().isEmpty())
        m_serverIds.insert(notification.id, reply.arguments().constFirst().toUInt());
    co_return std::nullopt;
}

// Waiting for a turn lets a cancel issued right after a show find the server id that show stores.
// An id with no entry, such as one the user has already dismissed, counts as success.
QCoro::Task<std::optional<QString>> FreedesktopNotifications::cancel(int id)
{
    QPointer<FreedesktopNotifications> self(this);
    std::shared_ptr<Turn> turn = co_await takeTurn();
    TurnGuard guard{turn};
    if (!self || !m_serverIds.contains(id))
        co_return std::nullopt;
    // The entry goes before the close is sent, so the resulting closed signal finds nothing to
    // erase and a later show of this id starts afresh.
    const uint serverId = m_serverIds.take(id);
    if (const auto error = busError())
        co_return error;
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    request << serverId;
    const QDBusMessage reply = co_await callAsync(m_connection, request);
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return errorText(reply);
    co_return std::nullopt;
}

// The map is keyed by our ids, so the server's id has to be searched for by value; one that is not
// in the map is ignored.
void FreedesktopNotifications::onNotificationClosed(uint serverId, uint)
{
    for (auto it = m_serverIds.begin(); it != m_serverIds.end(); ++it) {
        if (it.value() == serverId) {
            m_serverIds.erase(it);
            return;
        }
    }
}

std::shared_ptr<LocalNotifications> LocalNotifications::platformDefault()
{
    // The weak pointer shares the service without keeping it alive: once the last holder lets go,
    // the next call builds a new one, with no stored ids and in need of initialize() again.
    static std::weak_ptr<LocalNotifications> shared;
    std::shared_ptr<LocalNotifications> instance = shared.lock();
    if (!instance) {
        instance = std::make_shared<FreedesktopNotifications>();
        shared = instance;
    }
    return instance;
}

} // namespace quorvex

#include "freedesktop_notifications.moc"
