#pragma once

// A test's guard against a frozen UI thread: a timer on the UI thread beats, a thread of
// its own watches the beat, and a UI thread that has not turned for `limit` ends the test
// at once with a message, instead of leaving it hanging until its time-out.

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvex::testing {

class UiThreadWatch {
public:
    explicit UiThreadWatch(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        m_clock.start();
        QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeatMs = m_clock.elapsed(); });
        m_beat.start(50);
        m_watcher = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            while (!m_cond.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
                const qint64 still = m_clock.elapsed() - m_lastBeatMs.load();
                if (still > std::chrono::milliseconds(limit).count())
                    qFatal("the UI thread has not turned for %lld ms: frozen", still);
            }
        });
    }
    ~UiThreadWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cond.notify_all();
        m_watcher.join();
    }
    UiThreadWatch(const UiThreadWatch&) = delete;
    UiThreadWatch& operator=(const UiThreadWatch&) = delete;

private:
    QElapsedTimer m_clock;
    QTimer m_beat;
    std::atomic<qint64> m_lastBeatMs{0};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_stop = false;
    std::thread m_watcher;
};

} // namespace quorvex::testing
