#pragma once

// Work that would hold the UI thread too long (reading a large answer into records), done on
// a small pool of worker threads and awaited on the UI thread, which goes on with its events
// meanwhile. The work is handed everything it reads by value and touches nothing else: no
// QObject, no state of its caller. Whoever awaits it checks, once it is back, that what it
// was for still holds (the session, the request).

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace quorvex::worker {

// The pool: two threads, so a burst of large reads cannot take every core from the UI.
QThreadPool& pool();

// Runs `work` on the pool and gives its result. The result is handed over, never copied:
// a parsed document of many thousand rows would take as long to copy as to read.
// Await it as a named task: `QCoro::Task<R> running = worker::run(std::move(work));`.
template <class Work>
QCoro::Task<std::invoke_result_t<Work&>> run(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<std::shared_ptr<Result>>>();
    QFuture<std::shared_ptr<Result>> future = promise->future();
    promise->start();
    pool().start([promise, work = std::move(work)]() mutable {
        promise->addResult(std::make_shared<Result>(work()));
        promise->finish();
    });
    const std::shared_ptr<Result> done = co_await future;
    co_return std::move(*done);
}

// Lets go of `value` on the pool: a list of many thousand records replaced on the UI thread
// would take as long to free there as its successor took to read.
template <class T>
void release(T value)
{
    pool().start([held = std::move(value)]() mutable { T gone = std::move(held); });
}

} // namespace quorvex::worker
