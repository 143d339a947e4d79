/*
 * Carries SIP messages over one WebSocket at a time and turns the socket's signals into transport
 * states. open() replaces the socket, wires its signals and starts the handshake; incoming text
 * and binary frames both go through handleFrame(), which parses them and emits whole messages,
 * while send() serializes the other way. State changes pass through setState(), which drops
 * repeats, so close() and the socket's own signal do not both report the same end.
 */
#include "sip/sip_transport.h"

#include "sip/sip_parser.h"

#include <QWebSocketHandshakeOptions>

Q_LOGGING_CATEGORY(lcSip, "quorvex.sip")

namespace quorvex::sip {

// The random host is made once per object, so it stays the same when open() is called again.
SipWebSocketTransport::SipWebSocketTransport(QObject* parent)
    : QObject(parent)
    , m_viaHost(randomToken(12) + ".invalid")
{
}

SipWebSocketTransport::~SipWebSocketTransport()
{
    // The signals are cut first, so that abort() cannot call back into an object being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void SipWebSocketTransport::open(const QUrl& url)
{
    // A replaced socket goes silently, with no Disconnected reported. A caller that needs that
    // report calls close() first.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.reset();
    }
    m_url = url;
    m_closingLocally = false;
    m_socket = std::make_unique<QWebSocket>();
    auto* socket = m_socket.get();
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxSipMessageSize));
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxSipMessageSize));
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        // On a refusal the state stays Connecting until the socket's disconnected signal arrives;
        // Connected is not reported.
        if (socket->subprotocol() != QLatin1String("sip")) {
            qCWarning(lcSip) << "SIP server did not accept the sip subprotocol";
            socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("no sip subprotocol"));
            return;
        }
        setState(SipTransportState::Connected, {});
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        SipTransportCause cause{int(socket->closeCode()), socket->closeReason()};
        if (m_closingLocally)
            cause.reason = QString::fromLatin1(kCloseByLocal);
        else if (cause.reason.isEmpty())
            cause.reason = socket->errorString();
        if (cause.code == QWebSocketProtocol::CloseCodeTooMuchData)
            qCWarning(lcSip) << "SIP server sent a message larger than" << kMaxSipMessageSize << "bytes:" << cause.reason;
        setState(SipTransportState::Disconnected, cause);
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { handleFrame(text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) { handleFrame(data); });

    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QStringLiteral("sip")});
    setState(SipTransportState::Connecting, {});
    socket->open(QNetworkRequest(url), options);
}

void SipWebSocketTransport::close()
{
    if (!m_socket || m_state == SipTransportState::Disconnected)
        return;
    m_closingLocally = true;
    // The closing handshake needs an open connection; an attempt still under way is just aborted.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString::fromLatin1(kCloseByLocal));
    else
        m_socket->abort();
    // The socket may report nothing more once aborted; report the close ourselves.
    if (m_state != SipTransportState::Disconnected)
        setState(SipTransportState::Disconnected, {int(QWebSocketProtocol::CloseCodeNormal), QString::fromLatin1(kCloseByLocal)});
}

bool SipWebSocketTransport::send(const SipMessage& message)
{
    if (!isConnected())
        return false;
    const QByteArray wire = message.serialize();
    m_socket->sendTextMessage(QString::fromUtf8(wire));
    return true;
}

void SipWebSocketTransport::setState(SipTransportState state, SipTransportCause cause)
{
    // Connecting may repeat, so a second open() during an attempt is still reported. A late
    // disconnected signal after close() has reported the end stops here.
    if (state == m_state && state != SipTransportState::Connecting)
        return;
    // The state is stored before the signal, so receivers that ask isConnected() see the new
    // value.
    m_state = state;
    Q_EMIT stateChanged(state, cause);
}

void SipWebSocketTransport::handleFrame(const QByteArray& frame)
{
    auto parsed = SipParser::parse(frame);
    if (!parsed) {
        // Keep-alive line breaks are not worth a warning.
        if (frame.trimmed().isEmpty())
            return;
        // No transaction can hold a request that does not parse: it is answered here.
        if (const auto answer = SipParser::badRequestAnswer(frame, randomToken(10))) {
            qCWarning(lcSip) << "answered 400 to a malformed SIP request:" << parsed.error;
            send(*answer);
            return;
        }
        qCWarning(lcSip) << "dropped malformed SIP message:" << parsed.error;
        return;
    }
    Q_EMIT messageReceived(*parsed.message);
}

} // namespace quorvex::sip
