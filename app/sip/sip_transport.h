#pragma once

#include "sip/sip_message.h"

#include <QLoggingCategory>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSip)

namespace quorvex::sip {

enum class SipTransportState { Disconnected, Connecting, Connected };

// Why the transport changed state: a WebSocket close code and reason, or a socket error.
struct SipTransportCause {
    int code = 0;
    QString reason;
};

// The reason our own close carries; owners tell it from a lost connection by it.
inline constexpr const char* kCloseByLocal = "close by local";

// The largest SIP message taken from the server, as the server's own buffers hold it:
// a larger one closes the connection (1009) as soon as its frame header or its fragments
// show it, before it is buffered whole.
inline constexpr qsizetype kMaxSipMessageSize = 64 * 1024;

// One WebSocket to the SIP server (RFC 7118): the "sip" subprotocol, one message per
// text frame. Runs on the UI thread; TLS peer checks stay on for wss:// addresses.
class SipWebSocketTransport : public QObject {
    Q_OBJECT
public:
    explicit SipWebSocketTransport(QObject* parent = nullptr);
    ~SipWebSocketTransport() override;

    void open(const QUrl& url);
    // Closes with the reason "close by local" and reports it.
    void close();
    bool send(const SipMessage& message);

    SipTransportState state() const { return m_state; }
    bool isConnected() const { return m_state == SipTransportState::Connected; }
    bool isSecure() const { return m_url.scheme() == QLatin1String("wss"); }
    // The random host our Via and Contact carry.
    QByteArray viaHost() const { return m_viaHost; }

Q_SIGNALS:
    void stateChanged(quorvex::sip::SipTransportState state, const quorvex::sip::SipTransportCause& cause);
    void messageReceived(const quorvex::sip::SipMessage& message);

private:
    void setState(SipTransportState state, SipTransportCause cause);
    void handleFrame(const QByteArray& frame);

    std::unique_ptr<QWebSocket> m_socket;
    QUrl m_url;
    QByteArray m_viaHost;
    SipTransportState m_state = SipTransportState::Disconnected;
    bool m_closingLocally = false;
};

} // namespace quorvex::sip
