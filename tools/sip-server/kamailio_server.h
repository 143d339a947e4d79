#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quorvex::sipserver {

// What one Kamailio run serves.
struct KamailioOptions {
    QMap<QString, QString> users; // extension -> SIP password
    QString domain = QStringLiteral("quorvex.test");
    // How long a digest nonce stays fresh (seconds); 0 keeps the server's default. Older
    // nonces are answered with a stale challenge.
    int nonceExpire = 0;
    // Also answer STUN binding requests on UDP at the same port (ICE on the local machine
    // then needs no server outside it).
    bool stun = false;
    // Also listen for secure WebSocket on a second port, with a self-signed certificate for
    // 127.0.0.1 made at start (clients trust it through `certificatePath`).
    bool tls = false;
    // Also answer the read-only RPC commands "ul.dump" (who is registered) and "dlg.list"
    // (the calls in progress) as JSON-RPC over HTTP at `rpcUrl`, on the same port.
    bool rpc = false;
};

// Where one run listens and keeps its files.
struct KamailioPlace {
    int port = 0;     // WebSocket (and STUN)
    int tlsPort = 0;  // secure WebSocket, when on
    QString folder;   // configuration, certificate, log
    QString modulePath;
    // What the run answers on GET /started: the starter knows the listener is this run.
    QString startToken;
};

// The configuration text: a WebSocket listener on 127.0.0.1, a registrar with digest
// authentication for the users that logs each accepted registration ("REGISTER <user>
// accepted"), and proxying between registered users.
QString kamailioConfig(const KamailioOptions& options, const KamailioPlace& place);

// A Kamailio on 127.0.0.1, run by the calling user in the foreground from a temporary
// folder on a free port, with a generated configuration. Stopped with the object; it
// also goes when the process that started it dies.
class KamailioServer {
public:
    explicit KamailioServer(KamailioOptions options);
    ~KamailioServer();
    KamailioServer(const KamailioServer&) = delete;
    KamailioServer& operator=(const KamailioServer&) = delete;

    // Whether kamailio and its WebSocket module are installed.
    static bool available();
    // Writes the configuration, picks a free port (`firstPort` first, when given) and starts
    // the server; true once this run answers there. A port taken before the server bound it
    // (another process may take a free port at any time) is left for another.
    bool start(int firstPort = 0);
    // Kills the server at once (a lost server) and, with restart, brings it back on the same
    // port; false when that port is no longer free.
    void kill();
    bool restart();
    void stop();
    bool running() const;

    QString wsUrl() const;   // "ws://127.0.0.1:<port>/sip-ws"
    QString wssUrl() const;  // "wss://127.0.0.1:<tls port>/sip-ws", when TLS is on
    QString stunUrl() const; // "stun:127.0.0.1:<port>", when STUN is on
    QString rpcUrl() const;  // "http://127.0.0.1:<port>/RPC", when RPC is on
    QString certificatePath() const; // the server's certificate (PEM), when TLS is on
    const KamailioOptions& options() const { return m_options; }
    KamailioOptions& options() { return m_options; } // before start
    QString domain() const { return m_options.domain; }
    int port() const { return m_port; }
    QString log() const;

private:
    enum class Launch { Started, PortTaken, Failed };
    Launch launch();
    bool answersHere() const;
    bool makeCertificate();

    KamailioOptions m_options;
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_tlsPort = 0;
    QString m_startToken;
    std::unique_ptr<QProcess> m_process;
    // Holds the read end of a pipe whose write end dies with us: takes the server's whole
    // group down when whoever started it ends without stopping it (a killed test).
    std::unique_ptr<QProcess> m_guard;
};

} // namespace quorvex::sipserver
