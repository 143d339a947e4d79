// The realtime socket's URL and connection changes, event routing, the staff-chat feed
// and unread count, and the message threads.

#include "controller/api_service.h"

#include "services/realtime_socket_io.h"

namespace quorvex {

void QuorvexController::_connectRealtimeSocket()
{
    if (!m_session.user || m_session.user->token.isEmpty())
        return;
    const QUrl base(m_core.baseUrl);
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
        + QString::fromLatin1(QUrl::toPercentEncoding(m_session.user->token));
    m_realtimeSocket->connect(url);
}

void QuorvexController::_handleRealtimeConnectionChanged(bool connected)
{
    m_realtime.realtimeConnected = connected;
    if (connected) {
        fetchTeamUnread();
        _publishTeamEvent(Json{{"event", "team:reconnected"}, {"data", Json::object()}});
    }
    _notify(Area::Realtime);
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
                Q_EMIT self->teamEvents(map);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> QuorvexController::fetchTeamUnread()
{
    // An answer of an ended session comes back empty, with status 0.
    const TeamResponse response = co_await teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/unread"));
    if (response.status != 200)
        co_return;
    const Json* total = json::get(response.body, "unread_total");
    QString text = QStringLiteral("0");
    if (total && !total->is_null())
        text = json::textForm(*total);
    bool ok = false;
    int count = text.toInt(&ok, 10);
    if (!ok)
        count = 0;
    if (count != m_realtime.teamUnreadTotal) {
        m_realtime.teamUnreadTotal = count;
        _notify(Area::Realtime);
    }
}

void QuorvexController::_startRealtimeRefreshReads(RefreshReads& reads)
{
    // The message threads join with the realtime area, before the unread count.
    reads.push_back(fetchTeamUnread());
}

// Fills in with the realtime area: events reach the call, directory, live-operations and
// staff-chat state and the team event feed.
void QuorvexController::_handleRealtimeWsEvent(const QString& event, const Json& data)
{
    Q_UNUSED(event);
    Q_UNUSED(data);
}

} // namespace quorvex
