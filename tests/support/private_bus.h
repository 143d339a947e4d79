#pragma once

// A private D-Bus daemon for one test process: a session-type bus listening in a temporary
// folder, so the platform layers talk to fake desktop services over a real bus without
// touching the user's session. The daemon goes with the test process however that ends.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvex::testing {

class PrivateBus {
public:
    ~PrivateBus();

    // Whether dbus-daemon is there at all (tests skip otherwise).
    static bool installed();
    // Starts the daemon and learns its address; false when it did not come up.
    bool start();
    void stop();

    QString address() const { return m_address; }
    // The bus's folder, for addresses that lead nowhere.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Waits until the bus answered a call sent now over `connection`: what the connection got
// before that answer (replies, signals) has been delivered by then, so a test sees that
// something it sent earlier had no effect.
bool roundTrip(const QDBusConnection& connection, int timeout = 5000);

} // namespace quorvex::testing
