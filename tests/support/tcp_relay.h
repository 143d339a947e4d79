#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace quorvex::testing {

// A TCP relay on 127.0.0.1 in front of a server port, so that a test can take one
// client's connection away (as a network drop does) while others stay: everything
// passes both ways until `cut`, and while refusing, new connections are closed at once.
class TcpRelay : public QObject {
public:
    explicit TcpRelay(quint16 targetPort, QObject* parent = nullptr);
    ~TcpRelay() override;

    quint16 port() const { return m_server.serverPort(); }
    // Drops every connection through the relay, both ways.
    void cut();
    void setRefusing(bool refusing) { m_refusing = refusing; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending;  // from the client before the server connection is up
    };
    void accept();
    static void close(Link& link);

    QTcpServer m_server;
    quint16 m_target;
    bool m_refusing = false;
    std::vector<std::unique_ptr<Link>> m_links;
};

} // namespace quorvex::testing
