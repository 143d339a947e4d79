// The realtime socket's URL and connection changes, and the staff-chat unread count.

#include "controller/api_service.h"

#include "services/realtime_socket_io.h"

namespace quorvex {

void QuorvexController::_connectRealtimeSocket()
{
    if (!m_user || m_user->token.isEmpty())
        return;
    const QUrl base(m_baseUrl);
    if (!base.isValid() || base.host().isEmpty())
        return;
    const bool plain = base.scheme() == QLatin1String("http");
    const QString scheme = plain ? QStringLiteral("ws") : QStringLiteral("wss");
    const int defaultPort = plain ? 80 : 443;
    QString host = base.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString portPart;
    if (base.port() != -1 && base.port() != defaultPort)
        portPart = QLatin1Char(':') + QString::number(base.port());
    const QString url = scheme + QStringLiteral("://") + host + portPart + QStringLiteral("/ws?token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_user->token));
    m_realtime->connect(url);
}

void QuorvexController::_handleRealtimeConnectionChanged(bool connected)
{
    m_realtimeConnected = connected;
    if (connected) {
        fetchTeamUnreadAsync();
        _publishTeamEvent(Json{{"event", "team:reconnected"}, {"data", Json::object()}});
    }
    _notify();
}

void QuorvexController::_publishTeamEvent(const Json& event)
{
    // Listeners get it after the publishing call has returned.
    const QVariantMap map = json::toVariant(event).toMap();
    QPointer<QuorvexController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, map] {
            if (self)
                Q_EMIT self->teamEvent(map);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> QuorvexController::fetchTeamUnreadAsync()
{
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_sessionGeneration;
    const TeamResponse response = co_await teamRequestAsync(QStringLiteral("GET"), QStringLiteral("/api/team/unread"));
    if (!self || generation != m_sessionGeneration || response.status != 200)
        co_return;
    const Json* total = json::get(response.body, "unread_total");
    QString text = QStringLiteral("0");
    if (total && !total->is_null())
        text = json::textForm(*total);
    bool ok = false;
    int count = text.toInt(&ok, 10);
    if (!ok)
        count = 0;
    if (count != m_teamUnreadTotal) {
        m_teamUnreadTotal = count;
        _notify();
    }
}

} // namespace quorvex
