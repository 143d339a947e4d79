/*
 * Collects application links from three sources: the program's arguments, later starts of the
 * program and file-open events. A later start calls handOver, which writes its links to a local
 * socket, one per line, and closes it; the running instance, having called listen, reads them in
 * acceptConnection. Links from the socket and from events come out through linkReceived, launch
 * links through takeLaunchLinks.
 */
#include "platform/app_links.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace quorvex {

AppLinks::AppLinks(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
    // File-open events are delivered to the application object, so the filter has to sit there.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

AppLinks::~AppLinks()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QString AppLinks::defaultServerName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return QStringLiteral("quorvex-links");
    return dir + QStringLiteral("/quorvex-links");
}

bool AppLinks::isAppLink(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // Rejects text without a colon as well as text that starts with one; the scheme is compared in
    // lower case, so "TEL:123" is a link.
    if (colon <= 0)
        return false;
    const QString scheme = text.left(colon).toLower();
    return scheme == QLatin1String("quorvex") || scheme == QLatin1String("tel") || scheme == QLatin1String("sip")
        || scheme == QLatin1String("sips");
}

QStringList AppLinks::linksFromArguments(const QStringList& arguments)
{
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString arg = arguments[i].trimmed();
        if (isAppLink(arg))
            links << arg;
    }
    return links;
}

bool AppLinks::handOver(const QString& serverName, const QStringList& links, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = links.join(QLatin1Char('\n')).toUtf8();
    if (message.size() > kMaxMessage)
        message.truncate(kMaxMessage);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The receiver handles the message only when the connection closes. The wait is skipped if it
    // has closed already.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool AppLinks::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Access options take effect when the socket is created, so they must be set before
        // listen().
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &AppLinks::acceptConnection);
    }
    if (m_server->listen(m_serverName))
        return true;
    // A socket left by a program that ended without cleaning up; a running one answered
    // the hand-over before we got here.
    QLocalServer::removeServer(m_serverName);
    if (m_server->listen(m_serverName))
        return true;
    m_error = m_server->errorString();
    return false;
}

bool AppLinks::isListening() const { return m_server && m_server->isListening(); }

QStringList AppLinks::takeLaunchLinks() { return std::exchange(m_launch, {}); }

void AppLinks::acceptConnection()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Shared by the two handlers below, and freed with the last of them.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        // A start that connects and says nothing is dropped after a while.
        QTimer::singleShot(5000, socket, [guard] {
            if (guard)
                guard->abort();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessage) {
                buffer->truncate(kMaxMessage);
                socket->abort();
            }
        });
        // The text is parsed only at the end because a link may arrive split over several reads.
        // Activation is signalled before the links, and also when none came.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Bytes that came in with the close may not have been read yet. This can exceed the
            // limit again, hence the cut below.
            buffer->append(socket->readAll());
            socket->deleteLater();
            Q_EMIT activationRequested();
            const QStringList lines = QString::fromUtf8(buffer->left(kMaxMessage)).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                const QString link = line.trimmed();
                if (isAppLink(link))
                    Q_EMIT linkReceived(link);
            }
        });
    }
}

bool AppLinks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        const QString text = url.toString();
        if (isAppLink(text)) {
            Q_EMIT linkReceived(text);
            // Consumes the event; a file-open event that is no link goes on to normal handling.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvex
