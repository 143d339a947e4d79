#pragma once

#include <QObject>

#include <memory>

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
        Q_EMIT fired(value);
    }
    bool hasFired() const { return m_fired; }

Q_SIGNALS:
    void fired(bool value);

private:
    bool m_fired = false;
};

// Owns a latch and deletes it through the event loop: the latch may be the receiver of
// the very event that resumed the coroutine holding it.
struct OnceLatchDeleter {
    void operator()(OnceLatch* latch) const { latch->deleteLater(); }
};
using OnceLatchPtr = std::unique_ptr<OnceLatch, OnceLatchDeleter>;

} // namespace quorvex
