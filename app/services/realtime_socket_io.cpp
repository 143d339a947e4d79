#include "services/realtime_socket_io.h"

#include "config/once_latch.h"
#include "config/timing.h"

#include <QCoroSignal>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRealtime, "quorvex.realtime")

namespace quorvex {

QuorvexRealtimeSocket::QuorvexRealtimeSocket(EventCallback onEvent, ConnectionCallback onConnectionChanged,
                                             QObject* parent)
    : QObject(parent)
    , m_onEvent(std::move(onEvent))
    , m_onConnectionChanged(std::move(onConnectionChanged))
{
    // One timer for the socket's life: a loss seen inside its own tick must not delete it.
    QObject::connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->ping(); // the protocol ping
        sendPing();
    });
}

QuorvexRealtimeSocket::~QuorvexRealtimeSocket()
{
    m_manuallyClosed = true;
    closeSocketOnly();
}

QCoro::Task<void> QuorvexRealtimeSocket::connect(QString url)
{
    m_manuallyClosed = false;
    m_url = url;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    // Numbered before the old socket closes, so an attempt still opening sees it is replaced.
    const quint64 attempt = ++m_attempt;
    closeSocketOnly();

    auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A larger frame or message closes the connection before it is read whole.
    ws->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    ws->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    m_opening = ws;
    QPointer<QuorvexRealtimeSocket> self(this);

    // Opened, failed or timed out: whichever comes first.
    OnceLatchPtr outcome(new OnceLatch);
    OnceLatch* latch = outcome.get();
    QTimer openLimit;
    openLimit.setSingleShot(true);
    QObject::connect(&openLimit, &QTimer::timeout, latch, [latch, ws = QPointer<QWebSocket>(ws)] {
        if (ws)
            ws->abort();
        latch->fire(false);
    });
    QObject::connect(ws, &QWebSocket::connected, latch, [latch] { latch->fire(true); });
    QObject::connect(ws, &QWebSocket::disconnected, latch, [latch] { latch->fire(false); });
    openLimit.start(Timing::of(Delay::SocketOpen));
    ws->open(QUrl(url));

    const bool opened = co_await qCoro(latch, &OnceLatch::fired);
    openLimit.stop();
    if (!self)
        co_return;
    QObject::disconnect(ws, nullptr, latch, nullptr);
    if (m_opening == ws)
        m_opening = nullptr;

    if (attempt != m_attempt) {
        // A later connect replaced this one while it was opening.
        ws->abort();
        ws->deleteLater();
        co_return;
    }
    if (m_manuallyClosed) {
        // `disconnect` came while opening: close without a word.
        ws->abort();
        ws->deleteLater();
        co_return;
    }
    if (!opened) {
        ws->deleteLater();
        if (m_onConnectionChanged)
            m_onConnectionChanged(false);
        scheduleReconnect();
        co_return;
    }
    m_socket = ws;
    if (m_onConnectionChanged)
        m_onConnectionChanged(true);
    m_pingTimer.start(Timing::of(Delay::SocketPing));
    QObject::connect(ws, &QWebSocket::textMessageReceived, this, &QuorvexRealtimeSocket::handleFrame);
    QObject::connect(ws, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) {
        // A binary frame's text form is never an object: dropped.
    });
    QObject::connect(ws, &QWebSocket::disconnected, this, &QuorvexRealtimeSocket::handleClosed);
}

QCoro::Task<void> QuorvexRealtimeSocket::disconnect()
{
    m_manuallyClosed = true;
    m_url.reset();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    closeSocketOnly();
    if (m_onConnectionChanged)
        m_onConnectionChanged(false);
    co_return;
}

void QuorvexRealtimeSocket::sendPing()
{
    if (!isConnected())
        return;
    m_socket->sendTextMessage(QStringLiteral("{\"type\":\"ping\"}"));
}

bool QuorvexRealtimeSocket::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void QuorvexRealtimeSocket::handleFrame(const QString& text)
{
    const auto decoded = json::parse(text.toUtf8());
    if (!decoded || !decoded->is_object())
        return;
    const Json* eventValue = json::get(*decoded, "event");
    QString event;
    if (eventValue && !eventValue->is_null())
        event = json::textForm(*eventValue);
    if (event.isEmpty())
        return;
    const Json data = json::objectAt(*decoded, "data");
    try {
        if (m_onEvent)
            m_onEvent(event, data);
    } catch (...) {
        // One failing event must not close the socket.
        qCDebug(lcRealtime) << "QuorvexRealtimeSocket.onEvent failed for" << event;
    }
}

void QuorvexRealtimeSocket::handleClosed()
{
    if (m_onConnectionChanged)
        m_onConnectionChanged(false);
    m_pingTimer.stop();
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (!m_manuallyClosed)
        scheduleReconnect();
}

void QuorvexRealtimeSocket::scheduleReconnect()
{
    if (m_manuallyClosed || !m_url)
        return;
    if (m_reconnectTimer && m_reconnectTimer->isActive())
        return;
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setSingleShot(true);
        QObject::connect(m_reconnectTimer.get(), &QTimer::timeout, this, [this] {
            if (!m_manuallyClosed && m_url)
                connect(*m_url); // not awaited: runs on by itself
        });
    }
    m_reconnectTimer->start(Timing::of(Delay::SocketReconnect));
}

void QuorvexRealtimeSocket::closeSocketOnly()
{
    m_pingTimer.stop();
    if (m_opening) {
        // Still opening: its attempt finishes as failed and, being replaced, stays silent.
        QWebSocket* opening = m_opening;
        m_opening = nullptr;
        opening->abort();
    }
    if (m_socket) {
        QWebSocket* socket = m_socket;
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close();
        socket->deleteLater();
    }
}

} // namespace quorvex
