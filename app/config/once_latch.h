#pragma once

#include <QCoreApplication>
#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace quorvex {

// Relays only the first of several events, so a coroutine can await "whichever comes
// first" safely. QCoro's signal awaiter queues every emission; a second emission queued
// before the first is handled reaches an awaiter that is already gone. Await `fired`
// on a latch instead of awaiting a signal that may fire more than once.
class OnceLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void fire(bool value)
    {
        if (m_fired)
            return;
        m_fired = true;
        // Each waiter resumes on a later turn, held by nothing of the latch, which may be
        // gone by then.
        for (std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); },
                                      Qt::QueuedConnection);
        Q_EMIT fired(value);
    }
    bool hasFired() const { return m_fired; }

    // For waiters that outlive the owner's hold on the latch: QCoro's signal awaiter resumes
    // through an event addressed to the latch, and a latch deleted first (a test's qWait
    // flushes deferred deletes) resumes nobody. Await it as a named local:
    // `OnceLatch::Wait wait = latch->wait();`.
    struct Wait {
        OnceLatch* latch;
        bool await_ready() const { return latch->m_fired; }
        void await_suspend(std::coroutine_handle<> waiting) { latch->m_waiting.push_back(waiting); }
        void await_resume() const {}
    };
    Wait wait() { return Wait{this}; }

Q_SIGNALS:
    void fired(bool value);

private:
    bool m_fired = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// Owns a latch and deletes it through the event loop: the latch may be the receiver of
// the very event that resumed the coroutine holding it.
struct OnceLatchDeleter {
    void operator()(OnceLatch* latch) const { latch->deleteLater(); }
};
using OnceLatchPtr = std::unique_ptr<OnceLatch, OnceLatchDeleter>;

} // namespace quorvex
