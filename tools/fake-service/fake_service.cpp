/*
 * Accepts TCP connections on one port and answers their HTTP requests from scripted routes, or
 * passes them to a WebSocket server that does not listen itself. Bytes collect per socket in
 * m_buffers until a request is whole; it is then recorded, matched by dispatch, and its reply sent
 * by respond at once, after a delay, or when releaseHeld is called. A socket that upgrades leaves
 * m_buffers and comes back as an entry in m_webSockets, which the send and push methods walk. The
 * work hangs on Qt signals and timers, so an event loop has to run.
 */
#include "fake-service/fake_service.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <utility>

namespace quorvex::testing {

// A body that does not parse gives a null Json rather than an error, so a handler has to check the
// type before it reads fields.
Json RecordedRequest::json() const
{
    auto parsed = quorvex::json::parse(body);
    return parsed ? *parsed : Json();
}

Reply Reply::json(int status, const Json& body)
{
    Reply r;
    r.status = status;
    r.body = quorvex::json::dump(body);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

Reply Reply::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

Reply Reply::silence()
{
    Reply r;
    r.noAnswer = true;
    return r;
}

// A kept-back answer skips its delayMs: onReadyRead tests keptBack first, and releaseHeld sends
// without waiting.
Reply Reply::held(Reply answer)
{
    answer.keptBack = true;
    return answer;
}

// At least one piece is kept because stream divides by the number. With one piece, and a body that
// is not endless, streamed() is false, so respond sends head and body together and the interval
// goes unused.
Reply Reply::trickled(Reply answer, int pieces, int intervalMs)
{
    answer.pieces = std::max(1, pieces);
    answer.pieceIntervalMs = intervalMs;
    return answer;
}

Reply Reply::endlessBody(int status, QByteArray piece)
{
    Reply r = text(status, piece, "application/json");
    r.endless = true;
    return r;
}

FakeService::FakeService(QObject* parent)
    : QObject(parent)
{
    // Not told to listen: it gets its sockets through handleConnection in onReadyRead, which lets
    // HTTP and WebSocket clients share one port.
    m_wsServer = new QWebSocketServer(QStringLiteral("fake-service"), QWebSocketServer::NonSecureMode, this);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    connect(m_wsServer, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* ws = m_wsServer->nextPendingConnection()) {
            ws->setParent(this);
            m_webSockets.append(ws);
            QString target = ws->requestUrl().path();
            // Path and query together make the target, for example /ws?room=5, so pushEventTo can
            // choose sockets by a query value.
            if (ws->requestUrl().hasQuery())
                target += QLatin1Char('?') + ws->requestUrl().query(QUrl::FullyEncoded);
            m_wsTargets.append(target);
            m_targetOf.insert(ws, target);
            connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
                m_wsReceived.append(text);
                Q_EMIT webSocketMessage(text);
            });
            connect(ws, &QWebSocket::disconnected, this, [this, ws] {
                m_webSockets.removeAll(ws);
                m_targetOf.remove(ws);
                // Deleted later because this runs inside the socket's own signal.
                ws->deleteLater();
                Q_EMIT webSocketClosed();
            });
            Q_EMIT webSocketConnected(target);
        }
    });
}

FakeService::~FakeService()
{
    // Sockets must not call back into a half-destroyed service.
    const auto webSockets = m_webSockets;
    for (QWebSocket* ws : webSockets) {
        disconnect(ws, nullptr, this, nullptr);
        ws->abort();
        delete ws;
    }
    // These are the plain HTTP sockets. Upgraded ones left m_buffers in onReadyRead, so none is
    // deleted twice.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
    // A socket still in its WebSocket handshake belongs to no one (the WebSocket server
    // leaves it behind when it goes); an upgraded one went with its WebSocket above.
    delete m_wsServer;
    m_wsServer = nullptr;
    // The pointers turn null when their socket is deleted, so for those already gone this does
    // nothing.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_upgrading))
        delete socket.data();
    m_server.close();
}

// Port 0 lets the system choose, so the real port is read back after listening. On failure m_port
// keeps its old value.
bool FakeService::start(quint16 port, const QHostAddress& address)
{
    m_address = address;
    if (!m_server.listen(address, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

quint16 FakeService::port() const { return m_port; }

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(m_port));
}

QString FakeService::wsUrl(const QString& pathAndQuery) const
{
    return QStringLiteral("ws://%1:%2%3").arg(m_address.toString()).arg(m_port).arg(pathAndQuery);
}

void FakeService::on(const QByteArray& method, const QString& path, Reply reply)
{
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

// Put in front of the older routes, since dispatch takes the first match: a test can override a
// route without removing it.
void FakeService::on(const QByteArray& method, const QString& path, Handler handler)
{
    m_routes.prepend({method, path, std::move(handler)});
}

void FakeService::clearRoutes() { m_routes.clear(); }

QList<RecordedRequest> FakeService::requestsTo(const QByteArray& method, const QString& path) const
{
    QList<RecordedRequest> out;
    for (const auto& r : m_requests)
        if ((method == "*" || r.method == method) && r.path == path)
            out.append(r);
    return out;
}

// A socket in its closing handshake stays in the list until it reports disconnected, so its state
// is checked.
int FakeService::webSocketCount() const
{
    int n = 0;
    for (QWebSocket* ws : m_webSockets)
        if (ws->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void FakeService::sendText(const QString& text)
{
    for (QWebSocket* ws : std::as_const(m_webSockets))
        ws->sendTextMessage(text);
}

void FakeService::sendBinary(const QByteArray& data)
{
    for (QWebSocket* ws : std::as_const(m_webSockets))
        ws->sendBinaryMessage(data);
}

void FakeService::pushEvent(const QString& event, const Json& data)
{
    Json frame = Json::object();
    frame["event"] = event.toStdString();
    frame["data"] = data;
    sendText(QString::fromUtf8(quorvex::json::dump(frame)));
}

void FakeService::pushEventTo(const std::function<bool(const QString& target)>& accept, const QString& event, const Json& data)
{
    Json frame = Json::object();
    frame["event"] = event.toStdString();
    frame["data"] = data;
    const QString text = QString::fromUtf8(quorvex::json::dump(frame));
    for (QWebSocket* ws : std::as_const(m_webSockets))
        if (accept(m_targetOf.value(ws)))
            ws->sendTextMessage(text);
}

// Walks a copy, because a socket's disconnected handler takes it out of m_webSockets. The clients
// see close code 1001, and webSocketClosed follows once a socket has disconnected.
void FakeService::dropWebSockets()
{
    const auto sockets = m_webSockets;
    for (QWebSocket* ws : sockets)
        ws->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server closing"));
}

void FakeService::stopListening() { m_server.close(); }

// Takes the stored address and the real port, so URLs handed out earlier work again.
bool FakeService::resumeListening() { return m_server.listen(m_address, m_port); }

// Works from a copied key list, as abort leads to the disconnected handler, which removes the
// socket from m_buffers. WebSockets are not in that map and stay open.
void FakeService::dropHttpConnections()
{
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* s : sockets)
        s->abort();
}

// The list is emptied before the first answer goes out, so an answer held from then on waits for
// the next release. A client that has left shows as a null pointer and is skipped.
void FakeService::releaseHeld()
{
    const QList<HeldAnswer> held = std::exchange(m_held, {});
    for (const HeldAnswer& answer : held) {
        if (answer.socket)
            respond(answer.socket, answer.reply, answer.keepAlive);
    }
}

void FakeService::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::onReadyRead(QTcpSocket* socket)
{
    // A WebSocket upgrade is handed over untouched: only peek at its head.
    if (m_buffers.value(socket).isEmpty()) {
        // Peeking leaves the bytes in the socket, so the WebSocket server can read the same
        // request from its start.
        const QByteArray head = socket->peek(8192);
        const int end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return; // wait for the whole head
        if (head.left(end).toLower().contains("upgrade: websocket")) {
            if (!m_acceptWebSockets) {
                socket->readAll();
                respond(socket, Reply::text(503, "unavailable"), false);
                return;
            }
            // The WebSocket server has to be the sole reader from here, so this object's handlers
            // and buffer entry go first.
            disconnect(socket, nullptr, this, nullptr);
            m_buffers.remove(socket);
            socket->setParent(nullptr);
            // Until the handshake ends no QWebSocket stands for this socket; the destructor finds
            // it through this list.
            m_upgrading.append(socket);
            m_wsServer->handleConnection(socket);
            return;
        }
    }

    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // One read can hold several requests or part of one. The loop serves each whole request and
    // leaves the remainder in the buffer for the next readyRead.
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        if (lines.isEmpty())
            return;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 3) {
            socket->abort();
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const int q = target.indexOf('?');
        request.rawPath = q < 0 ? target : target.left(q);
        request.path = QUrl::fromPercentEncoding(request.rawPath);
        if (q >= 0) {
            request.rawQuery = QString::fromLatin1(target.mid(q + 1));
            request.query = QUrlQuery(request.rawQuery);
        }
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            // Skips lines without a colon or with nothing before it. A repeated name keeps its
            // last value.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length")
                contentLength = value.toLongLong();
        }
        // The 4 counts the CR LF CR LF after the head. With headEnd at 50 and a length of 12 the
        // request is whole at 66 bytes; until then nothing is removed and the head is parsed again
        // on the next read.
        if (buffer.size() < headEnd + 4 + contentLength)
            return; // wait for the body
        request.body = buffer.mid(headEnd + 4, contentLength);
        buffer.remove(0, headEnd + 4 + contentLength);

        // Recorded before any answer, so requestsTo also finds requests that are dropped, held or
        // answered with 404.
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        const Reply reply = dispatch(request);
        if (reply.noAnswer)
            return; // keep the connection open, never answer
        if (reply.dropConnection) {
            socket->abort();
            return;
        }
        const bool keepAlive = request.header("connection").toLower() != "close";
        if (reply.keptBack) {
            m_held.append({socket, reply, keepAlive});
        } else if (reply.delayMs > 0) {
            // The client may leave during the delay; the guard then turns null and the answer is
            // dropped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guard, reply, keepAlive] {
                if (guard)
                    respond(guard, reply, keepAlive);
            });
        } else {
            respond(socket, reply, keepAlive);
        }
    }
}

Reply FakeService::dispatch(const RecordedRequest& request)
{
    for (const Route& route : std::as_const(m_routes)) {
        if (route.method != "*" && route.method != request.method)
            continue;
        const bool match = route.path.endsWith(QLatin1Char('*'))
            ? request.path.startsWith(route.path.chopped(1))
            : request.path == route.path;
        if (match)
            return route.handler(request);
    }
    Json body = Json::object();
    body["error"] = "Not found";
    return Reply::json(404, body);
}

// The length is written even for an empty body, so a client on a kept connection knows where the
// answer ends.
void FakeService::respond(QTcpSocket* socket, const Reply& reply, bool keepAlive)
{
    if (reply.streamed()) {
        stream(socket, reply, keepAlive);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    bool hasType = false;
    for (const auto& h : reply.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (h.first.toLower() == "content-type")
            hasType = true;
    }
    if (!hasType && !reply.body.isEmpty())
        out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    // Bytes still waiting are sent before the connection closes, which abort would not do.
    if (!keepAlive)
        socket->disconnectFromHost();
}

void FakeService::stream(QTcpSocket* socket, const Reply& reply, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (!reply.endless)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Without a length the body ends with the connection.
    head += (keepAlive && !reply.endless) ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    QPointer<QTcpSocket> guard(socket);

    if (reply.endless) {
        // Topped up whenever the client has taken what was written; stops when it goes.
        auto* pump = new QTimer(socket);
        const QByteArray piece = reply.body.isEmpty() ? QByteArray(4096, ' ') : reply.body;
        // 1 << 20 is 1 MiB: nothing is added while that much waits unsent, which bounds memory
        // when the client reads slowly.
        connect(pump, &QTimer::timeout, socket, [guard, piece] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState && guard->bytesToWrite() < (1 << 20))
                guard->write(piece);
        });
        pump->start(0);
        return;
    }
    // Rounded up so that no byte is left over: 10 bytes in 4 pieces give a size of 3, sent as 3,
    // 3, 3 and 1. With 5 bytes the parts are 2, 2, 1 and an empty one.
    const qsizetype size = (reply.body.size() + reply.pieces - 1) / reply.pieces;
    for (int i = 0; i < reply.pieces; ++i) {
        const QByteArray part = reply.body.mid(i * size, size);
        const bool last = i == reply.pieces - 1;
        // With an interval of 100 ms the parts go out at 100, 200, 300 ms and so on. The socket is
        // the timer's context, so parts still due are dropped when it is deleted.
        QTimer::singleShot(reply.pieceIntervalMs * (i + 1), socket, [guard, part, last, keepAlive] {
            if (!guard)
                return;
            guard->write(part);
            if (last && !keepAlive)
                guard->disconnectFromHost();
        });
    }
}

} // namespace quorvex::testing
