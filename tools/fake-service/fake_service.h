#pragma once

#include "models/json.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace quorvex::testing {

// One request as the fake service received it.
struct RecordedRequest {
    QByteArray method;
    QString path;          // decoded path
    QByteArray rawPath;    // path as sent on the wire, before decoding
    QString rawQuery;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    Json json() const;
};

// One scripted answer.
struct Reply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool noAnswer = false; // hold the connection open and never answer
    bool dropConnection = false; // close the connection without an answer
    bool keptBack = false; // answer only when the test releases it (releaseHeld)
    int pieces = 1;         // the body goes out in this many parts ...
    int pieceIntervalMs = 0; // ... this far apart, after the head
    bool endless = false;   // no length; `body` is sent again and again until the client goes

    bool streamed() const { return endless || pieces > 1; }

    static Reply json(int status, const Json& body);
    static Reply json(const Json& body) { return json(200, body); }
    static Reply text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain");
    static Reply silence();
    // `answer`, kept back until `FakeService::releaseHeld`.
    static Reply held(Reply answer);
    // `answer` with its head at once and its body in `pieces` parts, `intervalMs` apart.
    static Reply trickled(Reply answer, int pieces, int intervalMs);
    // A head without a length, then `piece` over and over until the client goes.
    static Reply endlessBody(int status, QByteArray piece);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// A real HTTP and WebSocket server on 127.0.0.1 and a free port. Tests script answers
// per route, read back every request, push realtime frames and drop connections.
// The sample service is the same server with a seeded tenant.
class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    bool start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const;
    QUrl baseUrl() const;      // http://127.0.0.1:<port>
    QString wsUrl(const QString& pathAndQuery) const;

    // Routes: the newest matching one answers. A path ending in "*" matches by prefix;
    // method "*" matches any method.
    void on(const QByteArray& method, const QString& path, Reply reply);
    void on(const QByteArray& method, const QString& path, Handler handler);
    void clearRoutes();

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    int countOf(const QByteArray& method, const QString& path) const { return int(requestsTo(method, path).size()); }
    void clearRequests() { m_requests.clear(); }

    // WebSocket side.
    void setAcceptWebSockets(bool accept) { m_acceptWebSockets = accept; }
    int webSocketCount() const;
    QStringList webSocketTargets() const { return m_wsTargets; } // path and query of every upgrade
    QStringList webSocketReceived() const { return m_wsReceived; }
    void sendText(const QString& text);            // to every open WebSocket
    void sendBinary(const QByteArray& data);
    void pushEvent(const QString& event, const Json& data);
    // To the open WebSockets whose upgrade target (path and query) `accept` takes.
    void pushEventTo(const std::function<bool(const QString& target)>& accept, const QString& event, const Json& data);
    void dropWebSockets();                          // the server closes them
    void stopListening();                           // refuse new connections
    bool resumeListening();

    // Drops every open HTTP connection (a lost service).
    void dropHttpConnections();

    // Answers kept back by `Reply::held`: how many wait, and sending them all now.
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld();

Q_SIGNALS:
    void requestReceived(const quorvex::testing::RecordedRequest& request);
    void webSocketConnected(const QString& target);
    void webSocketMessage(const QString& text);
    void webSocketClosed();

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Reply& reply, bool keepAlive);
    void stream(QTcpSocket* socket, const Reply& reply, bool keepAlive);
    Reply dispatch(const RecordedRequest& request);

    QTcpServer m_server;
    QWebSocketServer* m_wsServer = nullptr;
    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    struct HeldAnswer {
        QPointer<QTcpSocket> socket;
        Reply reply;
        bool keepAlive = true;
    };
    QList<HeldAnswer> m_held;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QWebSocket*> m_webSockets;
    QHash<QWebSocket*, QString> m_targetOf; // each open socket's upgrade target
    QList<QPointer<QTcpSocket>> m_upgrading; // handed to the WebSocket server
    QStringList m_wsTargets;
    QStringList m_wsReceived;
    QString m_pendingWsTarget;
    bool m_acceptWebSockets = true;
    quint16 m_port = 0;
    QHostAddress m_address;
};

} // namespace quorvex::testing
