/*
 * Folds overlapping requests into the running read: later callers mark it stale and wait on its
 * latch, while the first caller reads again as long as a mark is set.
 */
#include "services/coalesced_read.h"

#include <QScopeGuard>

namespace quorvex {

QCoro::Task<void> CoalescedRead::run(QPointer<QObject> owner, std::function<QCoro::Task<void>()> read)
{
    if (OnceLatch* running = m_running.data()) {
        m_stale = true;
        OnceLatch::Wait ended = running->wait();
        co_await ended;
        co_return;
    }
    OnceLatchPtr done(new OnceLatch);
    OnceLatch* latch = done.get();
    m_running = latch;
    const auto settled = qScopeGuard([this, owner, latch] {
        // After reset a newer run may hold m_running, so a run clears it only while its own latch
        // is there.
        if (owner && m_running == latch)
            m_running = nullptr;
        latch->fire(true);
    });
    do {
        m_stale = false;
        QCoro::Task<void> once = read();
        co_await once;
        if (!owner || m_running != latch)
            co_return;
    } while (m_stale);
}

} // namespace quorvex
