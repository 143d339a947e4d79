/*
 * Runs dbus-daemon as a child process on a configuration written into the object's temporary
 * folder, and reads the bus address from the daemon's standard output. A test calls start() first
 * and uses address() once that returned true; stop() may be repeated, as the destructor calls it
 * too. The round trip works on a connection alone, by waiting in the event loop for the bus's own
 * reply.
 */
#include "support/private_bus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace quorvex::testing {

namespace {
QString daemonProgram() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }
} // namespace

// Runs before the members are destroyed, so the daemon is stopped while its folder still exists.
PrivateBus::~PrivateBus() { stop(); }

bool PrivateBus::installed() { return !daemonProgram().isEmpty(); }

bool PrivateBus::start()
{
    if (!installed() || !m_dir.isValid())
        return false;
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    // With unix:dir the daemon picks the socket's name itself, so the full address is known only
    // once it is printed.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
                 "<listen>unix:dir=" + m_dir.path().toUtf8() + "</listen><auth>EXTERNAL</auth>"
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    // Set in the child before it turns into the daemon. --nofork below keeps the daemon in that
    // same process, so this signal and stop() both reach it.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(daemonProgram(), {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                     QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted())
        return false;
    // The first line it prints is the address.
    const QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

void PrivateBus::stop()
{
    // A daemon that was not started, or has ended already, is left alone, which makes a second
    // call harmless.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

bool roundTrip(const QDBusConnection& connection, int timeout)
{
    const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                            QStringLiteral("/org/freedesktop/DBus"),
                                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    QDBusPendingCallWatcher answer(connection.asyncCall(ask, timeout));
    QSignalSpy answered(&answer, &QDBusPendingCallWatcher::finished);
    return answered.wait(timeout) && !answer.isError();
}

} // namespace quorvex::testing
