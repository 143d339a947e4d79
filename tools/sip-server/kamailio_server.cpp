#include "sip-server/kamailio_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorvex::sipserver {

namespace {

QString findKamailio()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("kamailio"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return path;
}

QString modulePath()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/kamailio/modules", "/usr/lib/aarch64-linux-gnu/kamailio/modules",
                            "/usr/lib/kamailio/modules", "/usr/local/lib64/kamailio/modules"})
        if (QFile::exists(QString::fromLatin1(dir) + QStringLiteral("/websocket.so")))
            return QString::fromLatin1(dir);
    return {};
}

// A port free for TCP and, for STUN, for UDP too.
int freePort(bool udpToo)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            return 0;
        const int port = tcp.serverPort();
        if (!udpToo)
            return port;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return 0;
}

} // namespace

QString kamailioConfig(const KamailioOptions& options, const KamailioPlace& place)
{
    const int port = place.port;
    QString passwords;
    for (auto it = options.users.cbegin(); it != options.users.cend(); ++it)
        passwords += QStringLiteral("    if ($fU == \"%1\") { $var(pass) = \"%2\"; }\n").arg(it.key(), it.value());
    QString extra;
    if (options.nonceExpire > 0)
        extra += QStringLiteral("modparam(\"auth\", \"nonce_expire\", %1)\n").arg(options.nonceExpire);
    QString listeners = QStringLiteral("listen=tcp:127.0.0.1:%1\n").arg(port);
    QString modulesExtra;
    if (options.stun) {
        // The stun module answers binding requests that reach a UDP listener.
        listeners += QStringLiteral("listen=udp:127.0.0.1:%1\n").arg(port);
        modulesExtra += QStringLiteral("loadmodule \"stun.so\"\n");
    }
    // Who is registered and who is in a call, for the sample service's busy lamps: the two
    // read-only RPC commands over HTTP on the same port, and the dialogs tracked.
    QString rpcModules;
    QString trackDialog;
    QString rpcRoute;
    if (options.rpc) {
        rpcModules = QStringLiteral("loadmodule \"jsonrpcs.so\"\nloadmodule \"dialog.so\"\n"
                                    "modparam(\"jsonrpcs\", \"transport\", 1)\n");
        trackDialog = QStringLiteral("    if (is_method(\"INVITE\")) { dlg_manage(); }\n");
        rpcRoute = QStringLiteral("    if ($hu == \"/RPC\") {\n"
                                  "        if ($rb =~ \"\\\"method\\\" *: *\\\"(ul.dump|dlg.list)\\\"\") { jsonrpc_dispatch(); }\n"
                                  "        else { xhttp_reply(\"403\", \"Forbidden\", \"\", \"\"); }\n"
                                  "        exit;\n"
                                  "    }\n");
    }
    if (options.tls) {
        listeners += QStringLiteral("enable_tls=yes\nlisten=tls:127.0.0.1:%1\n").arg(place.tlsPort);
        modulesExtra += QStringLiteral("loadmodule \"tls.so\"\nmodparam(\"tls\", \"config\", \"%1/tls.cfg\")\n")
                            .arg(place.folder);
    }
    return QStringLiteral(R"CFG(#!KAMAILIO
debug=2
log_stderror=yes
children=2
tcp_children=2
auto_aliases=no
%1alias="%2"
tcp_accept_no_cl=yes
# A client's connection carries its registration: idle, it must outlive the longest
# refresh (the registrar grants at most an hour), where the default closes it after two minutes.
tcp_connection_lifetime=3605
mpath="%3/"
loadmodule "sl.so"
loadmodule "pv.so"
loadmodule "xlog.so"
loadmodule "maxfwd.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "tm.so"
loadmodule "tmx.so"
loadmodule "rr.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "auth.so"
loadmodule "nathelper.so"
loadmodule "xhttp.so"
loadmodule "websocket.so"
%6%7modparam("usrloc", "db_mode", 0)
modparam("registrar", "max_expires", 3600)
# A ping on every WebSocket idle for 30 s: a dead client shows, and the path stays open.
modparam("websocket", "keepalive_mechanism", 1)
modparam("websocket", "keepalive_timeout", 30)
modparam("registrar", "received_avp", "$avp(RECEIVED)")
modparam("nathelper", "received_avp", "$avp(RECEIVED)")
modparam("tm", "fr_inv_timer", 120000)
%5modparam("rr", "append_fromtag", 1)

request_route {
    if (!mf_process_maxfwd_header("10")) { sl_send_reply("483", "Too Many Hops"); exit; }
    if (nat_uac_test("64")) {
        force_rport();
        if (is_method("REGISTER")) { fix_nated_register(); } else { add_contact_alias(); }
    }
    if (has_totag()) {
        if (loose_route()) { handle_ruri_alias(); t_relay(); exit; }
        if (is_method("ACK")) { if (t_check_trans()) { t_relay(); } exit; }
        sl_send_reply("404", "Not here");
        exit;
    }
    if (is_method("CANCEL")) { if (t_check_trans()) { t_relay(); } exit; }
    t_check_trans();
    route(AUTH);
    if (is_method("REGISTER")) {
        if (save("location")) { xlog("L_NOTICE", "REGISTER $fU accepted\n"); }
        exit;
    }
%8    if (is_method("INVITE|SUBSCRIBE|REFER")) { record_route(); }
    if (!lookup("location")) { sl_send_reply("404", "Not Found"); exit; }
    handle_ruri_alias();
    t_relay();
    exit;
}

onreply_route {
    # Answers from WebSocket users carry an unroutable Contact host too.
    if (nat_uac_test("64")) { add_contact_alias(); }
}

route[AUTH] {
    $var(pass) = "";
%4    if ($var(pass) == "") { auth_challenge("$fd", "1"); exit; }
    pv_auth_check("$fd", "$var(pass)", "0", "1");
    $var(rc) = $rc;
    if ($var(rc) < 0) {
        # -4: the nonce expired; challenge again with stale=true (flag 16).
        if ($var(rc) == -4) { auth_challenge("$fd", "17"); } else { auth_challenge("$fd", "1"); }
        exit;
    }
    consume_credentials();
}

event_route[xhttp:request] {
    if ($hu == "/started") { xhttp_reply("200", "OK", "text/plain", "%10"); exit; }
    if ($hdr(Upgrade) =~ "websocket" && $hdr(Connection) =~ "Upgrade" && $rm =~ "GET") {
        if (ws_handle_handshake()) { exit; }
    }
%9
    xhttp_reply("404", "Not Found", "", "");
}
)CFG")
        .arg(listeners, options.domain, place.modulePath, passwords, extra, modulesExtra, rpcModules, trackDialog, rpcRoute)
        .arg(place.startToken);
}

KamailioServer::KamailioServer(KamailioOptions options)
    : m_options(std::move(options))
    , m_startToken(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

KamailioServer::~KamailioServer() { stop(); }

bool KamailioServer::available() { return !findKamailio().isEmpty() && !modulePath().isEmpty(); }

bool KamailioServer::running() const { return m_process && m_process->state() == QProcess::Running; }

QString KamailioServer::wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(m_port); }

QString KamailioServer::wssUrl() const
{
    return m_options.tls ? QStringLiteral("wss://127.0.0.1:%1/sip-ws").arg(m_tlsPort) : QString();
}

QString KamailioServer::certificatePath() const
{
    return m_options.tls ? m_dir.filePath(QStringLiteral("cert.pem")) : QString();
}

QString KamailioServer::stunUrl() const
{
    return m_options.stun ? QStringLiteral("stun:127.0.0.1:%1").arg(m_port) : QString();
}

QString KamailioServer::rpcUrl() const
{
    return m_options.rpc ? QStringLiteral("http://127.0.0.1:%1/RPC").arg(m_port) : QString();
}

QString KamailioServer::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("kamailio.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool KamailioServer::start(int firstPort)
{
    if (!m_dir.isValid() || !available())
        return false;
    if (m_options.tls && !makeCertificate())
        return false;
    // A free port is free only until someone takes it: between our look and the server's
    // bind, another process may. The server then fails to bind, and another port is tried.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_port = attempt == 0 && firstPort > 0 ? firstPort : freePort(m_options.stun);
        m_tlsPort = m_options.tls ? freePort(false) : 0;
        if (m_port == 0 || (m_options.tls && (m_tlsPort == 0 || m_tlsPort == m_port)))
            continue;
        QFile f(m_dir.filePath(QStringLiteral("kamailio.cfg")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(kamailioConfig(m_options, {m_port, m_tlsPort, m_dir.path(), modulePath(), m_startToken}).toUtf8());
        f.close();
        switch (launch()) {
        case Launch::Started:
            return true;
        case Launch::PortTaken:
            continue;
        case Launch::Failed:
            return false;
        }
    }
    return false;
}

bool KamailioServer::makeCertificate()
{
    // A short-lived self-signed certificate for 127.0.0.1; nothing trusts it but who is told to.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificatePath()});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return false;
    QFile cfg(m_dir.filePath(QStringLiteral("tls.cfg")));
    if (!cfg.open(QIODevice::WriteOnly))
        return false;
    cfg.write(QStringLiteral("[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\nrequire_certificate = no\n"
                             "private_key = %1\ncertificate = %2\n\n[client:default]\nverify_certificate = no\n"
                             "require_certificate = no\n")
                  .arg(m_dir.filePath(QStringLiteral("key.pem")), certificatePath())
                  .toUtf8());
    return true;
}

KamailioServer::Launch KamailioServer::launch()
{
    const qint64 logFrom = log().size();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("kamailio.log")), QIODevice::Append);
    // The server must not outlive whoever started it, however that one ends; in a process
    // group of its own, so that stopping it reaches every worker it forked.
    m_process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_process->start(findKamailio(), {QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-f"),
                                      m_dir.filePath(QStringLiteral("kamailio.cfg")), QStringLiteral("-Y"), m_dir.path(),
                                      QStringLiteral("-w"), m_dir.path(), QStringLiteral("-m"), QStringLiteral("64"),
                                      QStringLiteral("-M"), QStringLiteral("8")});
    if (!m_process->waitForStarted(5000))
        return Launch::Failed;
    // The parent-death signal reaches the main process only, and its workers have been seen
    // to outlive it (writing to a deleted log for good). The guard's stdin closes with us.
    m_guard = std::make_unique<QProcess>();
    m_guard->setStandardOutputFile(QProcess::nullDevice());
    m_guard->setStandardErrorFile(QProcess::nullDevice());
    m_guard->start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("read _; kill -KILL -- -%1").arg(m_process->processId())});
    m_guard->waitForStarted(5000);
    // The server answers about 100 ms after it starts. Until then another listener may hold
    // the port (the server then fails to bind it and ends): only this run's answer counts.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (answersHere())
            return Launch::Started;
        // Sees the server's end too (no event loop runs here).
        if (m_process->waitForFinished(20) || m_process->state() != QProcess::Running) {
            const bool taken = log().mid(logFrom).contains(QLatin1String("Address already in use"));
            kill();
            return taken ? Launch::PortTaken : Launch::Failed;
        }
    }
    kill();
    return Launch::Failed;
}

bool KamailioServer::answersHere() const
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    if (!probe.waitForConnected(200))
        return false;
    probe.write("GET /started HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    QByteArray answer;
    const QDeadlineTimer deadline(1000);
    while (!answer.contains(m_startToken.toLatin1()) && !deadline.hasExpired()
           && probe.state() == QAbstractSocket::ConnectedState) {
        if (probe.waitForReadyRead(int(deadline.remainingTime())))
            answer += probe.readAll();
    }
    probe.abort();
    return answer.contains(m_startToken.toLatin1());
}

void KamailioServer::kill()
{
    if (!m_process)
        return;
    // The main process takes its workers down with it on SIGTERM; SIGKILL would leave
    // them holding the port. The group gets both: a worker the main process left behind
    // (it was still forking, or its shutdown outlasted the wait) goes too.
    const auto group = pid_t(m_process->processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    else
        m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        if (group > 0)
            ::kill(-group, SIGKILL);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
    if (group > 0) {
        ::kill(-group, SIGKILL);
        // Gone only once no member holds the port any more.
        QDeadlineTimer deadline(5000);
        while (::kill(-group, 0) == 0 && !deadline.hasExpired())
            QThread::msleep(10);
    }
    if (m_guard) {
        // Not by closing its stdin: the group's id may belong to another process by then.
        m_guard->kill();
        m_guard->waitForFinished(2000);
        m_guard.reset();
    }
}

bool KamailioServer::restart()
{
    kill();
    return launch() == Launch::Started;
}

void KamailioServer::stop() { kill(); }

} // namespace quorvex::sipserver
