#pragma once

// What the benchmarks that drive real calls share.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace quorvex::bench {

// Runs the event loop until `done` or `ms` pass; it sleeps between events (a 5 ms
// wake-up checks the condition), so waiting costs no CPU of its own.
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
    }
    return true;
}

} // namespace quorvex::bench
