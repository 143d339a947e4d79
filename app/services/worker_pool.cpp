/*
 * Makes the shared pool on first use and never deletes it, so no static destructor waits for its
 * threads.
 */
#include "services/worker_pool.h"

namespace quorvex::worker {

QThreadPool& pool()
{
    static QThreadPool* const threads = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        made->setObjectName(QStringLiteral("quorvex.worker"));
        return made;
    }();
    return *threads;
}

} // namespace quorvex::worker
