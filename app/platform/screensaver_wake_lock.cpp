/*
 * Keeps the display awake by holding one cookie of the desktop's screen saver service. enable and
 * disable record the wish in m_wanted, and apply compares it with the cookie and the in-flight
 * flag to decide what to send. The Inhibit reply stores the cookie, or gives it back at once if
 * the wish has changed meanwhile.
 */
#include "platform/screensaver_wake_lock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QPointer>

namespace quorvex {

namespace {

constexpr int kCallTimeoutMs = 5000;

} // namespace

ScreenSaverWakeLock::ScreenSaverWakeLock(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    m_wanted = false;
    release();
}

void ScreenSaverWakeLock::enable()
{
    m_wanted = true;
    apply();
}

void ScreenSaverWakeLock::disable()
{
    m_wanted = false;
    apply();
}

void ScreenSaverWakeLock::apply()
{
    if (!m_wanted) {
        release();
        return;
    }
    // A second Inhibit would bring a second cookie that overwrites the first, which could then no
    // longer be released. An enable, disable and enable during one pending request therefore share
    // its reply.
    if (m_cookie || m_inhibiting || !m_connection.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    message << QStringLiteral("Quorvex") << QStringLiteral("A call is in progress");
    m_inhibiting = true;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_inhibiting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // No screen saver on this desktop, or it refused: the call does not depend on it.
            // Said once: every call asks again.
            if (!m_saidUnavailable) {
                m_saidUnavailable = true;
                qDebug().noquote() << "Display wake lock unavailable:" << reply.error().name() << "(said once)";
            }
            return;
        }
        m_cookie = reply.value();
        if (!m_wanted)
            release(); // the call ended while we asked
    });
}

void ScreenSaverWakeLock::release()
{
    // Tests whether a cookie is present, not its value, so a cookie of 0 is released as well.
    if (!m_cookie)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    message << *m_cookie;
    // Forgotten without waiting for the answer, so the same cookie is not sent twice and a
    // following enable can ask for a new one at once.
    m_cookie.reset();
    // The answer tells nothing we could act on.
    m_connection.asyncCall(message, kCallTimeoutMs);
}

std::unique_ptr<DisplayWakeLock> DisplayWakeLock::platformDefault() { return std::make_unique<ScreenSaverWakeLock>(); }

} // namespace quorvex
