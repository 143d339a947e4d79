#pragma once

// One read of a kind at a time (UI thread). Asked for while a read runs, it marks that read
// stale, so exactly one more read follows it, and the asker waits for both: a burst of
// events that each want the list again costs two reads, and the list shown is as new as the
// last event. The owner checks its own session after each read, as for any other.

#include "config/once_latch.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace quorvex {

class CoalescedRead {
public:
    // Runs `read` unless a read runs already; `owner` holds this object (checked after each
    // await: the owner may go while a read is out).
    QCoro::Task<void> run(QPointer<QObject> owner, std::function<QCoro::Task<void>()> read);
    bool running() const { return !m_running.isNull(); }
    // A session ended: a read still out ends by itself and starts no other.
    void reset()
    {
        m_running = nullptr;
        m_stale = false;
    }

private:
    QPointer<OnceLatch> m_running;
    bool m_stale = false;
};

} // namespace quorvex
