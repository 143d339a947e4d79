/*
 * Passes bytes between each client and a local server port through a pair of sockets held in a
 * Link. accept wires the pair, close ends both sides of it, and cut does so for all links. The
 * signal handlers keep raw Link pointers, so a closed Link stays in m_links until cut clears the
 * list.
 */
#include "support/tcp_relay.h"

namespace quorvex::testing {

TcpRelay::TcpRelay(quint16 targetPort, QObject* parent)
    : QObject(parent)
    , m_target(targetPort)
{
    // No port is given, so the system picks a free one, which port() reports.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

TcpRelay::~TcpRelay() { cut(); }

void TcpRelay::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        if (m_refusing) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto link = std::make_unique<Link>();
        Link* l = link.get();
        l->client = client;
        l->upstream = new QTcpSocket(this);
        connect(l->upstream, &QTcpSocket::connected, this, [l] {
            l->upstream->write(l->pending);
            l->pending.clear();
        });
        connect(client, &QTcpSocket::readyRead, this, [l] {
            const QByteArray data = l->client->readAll();
            // Bytes that arrive before the upstream is connected wait in pending, and the
            // connected handler sends them first.
            if (l->upstream && l->upstream->state() == QAbstractSocket::ConnectedState)
                l->upstream->write(data);
            else
                l->pending += data;
        });
        connect(l->upstream, &QTcpSocket::readyRead, this, [l] {
            if (l->client)
                l->client->write(l->upstream->readAll());
        });
        connect(client, &QTcpSocket::disconnected, this, [l] { close(*l); });
        connect(l->upstream, &QTcpSocket::disconnected, this, [l] { close(*l); });
        l->upstream->connectToHost(QHostAddress::LocalHost, m_target);
        m_links.push_back(std::move(link));
    }
}

void TcpRelay::close(Link& link)
{
    for (QTcpSocket* s : {link.client.data(), link.upstream.data()}) {
        if (!s)
            continue;
        // Signals go first, or abort would emit disconnected and enter close again. Deletion is
        // deferred because close can run inside a handler of this same socket.
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
    link.client = nullptr;
    link.upstream = nullptr;
}

void TcpRelay::cut()
{
    for (auto& link : m_links)
        close(*link);
    m_links.clear();
}

} // namespace quorvex::testing
