#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quorvex::testing {

// A real Kamailio on 127.0.0.1 for SIP tests: WebSocket listener, registrar with digest
// authentication for the given users (extension -> password), and proxying between
// registered users. Runs in the foreground; stopped with the harness.
class KamailioHarness {
public:
    explicit KamailioHarness(QMap<QString, QString> users, QString domain = QStringLiteral("quorvex.test"));
    ~KamailioHarness();

    static bool available();
    // How long a digest nonce stays fresh (seconds); set before start. Older nonces
    // are answered with a stale challenge.
    void setNonceExpire(int seconds) { m_nonceExpire = seconds; }
    // Writes the configuration, picks a free port and starts the server; true once it accepts.
    bool start();
    // Kills the server at once (a lost server) and, with restart, brings it back on the same port.
    void kill();
    bool restart();
    void stop();

    QString wsUrl() const;
    QString domain() const { return m_domain; }
    int port() const { return m_port; }
    QString log() const;

private:
    bool launch();

    QMap<QString, QString> m_users;
    QString m_domain;
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_nonceExpire = 0;  // 0: the server's default
    std::unique_ptr<QProcess> m_process;
};

} // namespace quorvex::testing
