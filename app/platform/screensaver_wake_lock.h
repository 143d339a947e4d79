#pragma once

#include "platform/display_wake_lock.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace quorvex {

// The display wake lock through org.freedesktop.ScreenSaver's Inhibit and UnInhibit on the
// session bus (UI thread). Requests go out without blocking; at most one Inhibit is in
// flight, and a release asked for meanwhile is sent once its cookie arrives. The server
// drops an inhibit of ours by itself when our bus connection ends.
class ScreenSaverWakeLock : public QObject, public DisplayWakeLock {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit ScreenSaverWakeLock(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ScreenSaverWakeLock() override;

    void enable() override;
    void disable() override;

    // The screen saver's cookie while it holds our inhibit.
    std::optional<uint> cookie() const { return m_cookie; }

private:
    void apply();
    void release();

    QDBusConnection m_connection;
    bool m_wanted = false;
    bool m_inhibiting = false; // an Inhibit is in flight
    bool m_saidUnavailable = false;
    std::optional<uint> m_cookie;
};

} // namespace quorvex
