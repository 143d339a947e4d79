#pragma once

#include "models/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex {

// Keeps one WebSocket open to the service's realtime endpoint (UI thread): JSON
// {"event","data"} frames become event callbacks; pings every 20 s; reconnects every
// 6 s after any loss until `disconnect`.
class QuorvexRealtimeSocket : public QObject {
    Q_OBJECT
public:
    using EventCallback = std::function<void(const QString& event, const Json& data)>;
    using ConnectionCallback = std::function<void(bool connected)>;

    // The largest frame and message read; a larger one closes the connection.
    static constexpr qint64 kMaxMessageBytes = 1024 * 1024;

    QuorvexRealtimeSocket(EventCallback onEvent, ConnectionCallback onConnectionChanged, QObject* parent = nullptr);
    ~QuorvexRealtimeSocket() override;

    // Completes when the connection is open or has failed.
    QCoro::Task<void> connect(QString url);
    // Completes when the socket is closed; no reconnection follows.
    QCoro::Task<void> disconnect();
    void sendPing();
    bool isConnected() const;

    std::optional<QString> url() const { return m_url; }
    bool manuallyClosed() const { return m_manuallyClosed; }
    bool reconnectPending() const { return m_reconnectTimer && m_reconnectTimer->isActive(); }

private:
    void handleFrame(const QString& text);
    void handleClosed();
    void scheduleReconnect();
    void closeSocketOnly();

    EventCallback m_onEvent;
    ConnectionCallback m_onConnectionChanged;
    QWebSocket* m_socket = nullptr;   // the open connection
    QWebSocket* m_opening = nullptr;  // the connection still opening
    QTimer m_pingTimer;
    std::unique_ptr<QTimer> m_reconnectTimer;
    std::optional<QString> m_url;
    bool m_manuallyClosed = false;
    // Each connect gets a number; an older attempt that opens late is closed, never adopted.
    quint64 m_attempt = 0;
};

} // namespace quorvex
