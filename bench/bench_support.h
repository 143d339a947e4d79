#pragma once

// What the benchmarks that drive real calls share.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace quorvex::bench {

// Runs the event loop until `done` or `ms` pass; it sleeps between events (a 5 ms
// wake-up checks the condition), so waiting costs no CPU of its own. Objects let go with
// deleteLater() are deleted as the program's own loop deletes them: a benchmark calls the
// program from outside any event loop, and what is let go there (a call ended by
// hangupCall(), the rows a list drops on the way) would otherwise never be deleted.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Points HOME and the XDG folders at `home` and puts the standard paths in test mode, so a
// bench that signs in stores nothing of the user's. Call before the application exists.
inline void usePrivateHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

inline QString privateHomeTemplate() { return QDir::tempPath() + QStringLiteral("/quorvex-bench-XXXXXX"); }

} // namespace quorvex::bench
