/*
 * Runs a real Kamailio SIP server on the loopback interface for tests that speak SIP over
 * WebSocket. `start` picks a port, writes a configuration with the test's users into the harness's
 * own directory and hands over to `launch`, which starts the process and polls the port until it
 * accepts. `restart` repeats only that last step, so port and configuration carry over. The
 * destructor stops the server too.
 */
#include "support/kamailio_harness.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace quorvex::testing {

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
    // The first directory holding `websocket.so` wins, as the configuration loads that module;
    // with none, `available` is false.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/kamailio/modules", "/usr/lib/aarch64-linux-gnu/kamailio/modules",
                            "/usr/lib/kamailio/modules", "/usr/local/lib64/kamailio/modules"})
        if (QFile::exists(QString::fromLatin1(dir) + QStringLiteral("/websocket.so")))
            return QString::fromLatin1(dir);
    return {};
}

int freePort()
{
    QTcpServer s;
    // Port 0 lets the system choose a free one. The listener closes on return, leaving the port to
    // Kamailio; a result of 0 makes `start` fail.
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

} // namespace

KamailioHarness::KamailioHarness(QMap<QString, QString> users, QString domain)
    : m_users(std::move(users))
    , m_domain(std::move(domain))
{
}

KamailioHarness::~KamailioHarness() { stop(); }

bool KamailioHarness::available() { return !findKamailio().isEmpty() && !modulePath().isEmpty(); }

QString KamailioHarness::wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(m_port); }

// Covers earlier launches too, as the file is appended to; empty when it cannot be opened, such as
// before the first launch.
QString KamailioHarness::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("kamailio.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool KamailioHarness::start()
{
    if (!m_dir.isValid() || !available())
        return false;
    m_port = freePort();
    if (m_port == 0)
        return false;
    QString passwords;
    // One line per user, for example `if ($fU == "alice") { $var(pass) = "secret"; }`. A sender
    // matching none keeps the empty password and only gets challenged.
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        passwords += QStringLiteral("    if ($fU == \"%1\") { $var(pass) = \"%2\"; }\n").arg(it.key(), it.value());
    // The port fills `%1` first; the second `arg` fills `%2` to `%5` in one pass, so a percent
    // sign in a password is not taken for a placeholder. `%5` is blank unless a nonce lifetime is
    // set. In the routing, a REGISTER that passes AUTH stores its contact, and other new requests
    // are relayed to the contact found for the callee. Requests with a To tag, and CANCEL, are
    // handled before AUTH and so are not challenged.
    const QString cfg = QStringLiteral(R"CFG(#!KAMAILIO
debug=2
log_stderror=yes
children=2
tcp_children=2
auto_aliases=no
listen=tcp:127.0.0.1:%1
alias="%2"
tcp_accept_no_cl=yes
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
modparam("usrloc", "db_mode", 0)
modparam("registrar", "received_avp", "$avp(RECEIVED)")
modparam("nathelper", "received_avp", "$avp(RECEIVED)")
modparam("tm", "fr_inv_timer", 120000)
%5
modparam("rr", "append_fromtag", 1)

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
    if (is_method("REGISTER")) { save("location"); exit; }
    if (is_method("INVITE|SUBSCRIBE|REFER")) { record_route(); }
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
    if ($hdr(Upgrade) =~ "websocket" && $hdr(Connection) =~ "Upgrade" && $rm =~ "GET") {
        if (ws_handle_handshake()) { exit; }
    }
    xhttp_reply("404", "Not Found", "", "");
}
)CFG")
                            .arg(m_port)
                            .arg(m_domain, modulePath(), passwords,
                                 m_nonceExpire > 0 ? QStringLiteral("modparam(\"auth\", \"nonce_expire\", %1)").arg(m_nonceExpire)
                                                   : QString());
    QFile f(m_dir.filePath(QStringLiteral("kamailio.cfg")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(cfg.toUtf8());
    // Closed before launching so that Kamailio reads the whole text.
    f.close();
    return launch();
}

bool KamailioHarness::launch()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The configuration logs to stderr, so the merged channels bring it into this file; appending
    // keeps the output from before a restart.
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("kamailio.log")), QIODevice::Append);
    // `-DD` keeps the main process in the foreground while it still forks workers, so `QProcess`
    // can end it. `-m` and `-M` set shared and private memory in megabytes.
    m_process->start(findKamailio(), {QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-f"),
                                      m_dir.filePath(QStringLiteral("kamailio.cfg")), QStringLiteral("-Y"), m_dir.path(),
                                      QStringLiteral("-w"), m_dir.path(), QStringLiteral("-m"), QStringLiteral("64"),
                                      QStringLiteral("-M"), QStringLiteral("8")});
    if (!m_process->waitForStarted(5000))
        return false;
    // The server accepts about 100 ms after it starts.
    QDeadlineTimer deadline(10000);
    // A refused connection returns quickly, so the pause below keeps the loop from spinning. On
    // timeout the process is left for `kill` to end.
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void KamailioHarness::kill()
{
    if (!m_process)
        return;
    // The main process takes its workers down with it on SIGTERM; SIGKILL would leave
    // them holding the port.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

bool KamailioHarness::restart()
{
    // Registrations live only in memory (`db_mode` 0), so clients must register again, at the same
    // URL.
    kill();
    return launch();
}

void KamailioHarness::stop() { kill(); }

} // namespace quorvex::testing
