#pragma once

// A table of controller operations checked one way: the request (method, path, query,
// body keys in order, the bearer token), the answer read on success and on refusal, and
// the operation's own time-out (without an answer it gives up no sooner, and an answer half
// as late again counts as unreachable). Each operation's result is written as a text by its
// runner. Answers are read under long time-outs, the time-out itself checked under short ones.

#include "controller/controller_fixture.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <functional>
#include <type_traits>
#include <vector>

namespace quorvex::testing {

struct OperationCase {
    // Kept in the table for the whole run, so the coroutine's closure outlives it.
    using Runner = std::function<QCoro::Task<QString>(QuorvexController&)>;

    const char* name;
    QByteArray method;
    QString path;        // as the service sees it, decoded
    QString query;       // as sent, encoded
    QStringList bodyKeys; // in order; empty for no body or {}
    int timeoutSeconds;
    int okStatus;
    QByteArray okAnswer;
    QString okResult;
    int refusedStatus;
    QByteArray refusedAnswer;
    QString refusedResult;
    QString offlineResult;
    Runner run;
};

// The scale the table runs under: its named delays, and the operations' time-outs where the
// table waits for one, become 5 % of themselves (answers are read under the fixture's
// longer time-outs).
constexpr double kOperationTableScale = 0.05;

inline QStringList bodyKeysOf(const QByteArray& body)
{
    QStringList keys;
    const std::optional<Json> parsed = json::parse(body);
    if (parsed && parsed->is_object())
        for (auto it = parsed->begin(); it != parsed->end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    return keys;
}

inline QString runOperation(ControllerFixture& f, const OperationCase& c)
{
    return QCoro::waitFor(c.run(*f.controller));
}

// Answers `method` on `path` with `status` and `body` (JSON text) after `delayMs`.
inline void answerWith(ControllerFixture& f, const QByteArray& method, const QString& path, int status,
                       const QByteArray& body, int delayMs = 0)
{
    Reply reply = Reply::text(status, body, "application/json");
    reply.delayMs = delayMs;
    f.service->on(method, path, reply);
}

inline void checkOperationCase(ControllerFixture& f, const OperationCase& c, const QByteArray& bearer)
{
    f.service->clearRequests();
    answerWith(f, c.method, c.path, c.okStatus, c.okAnswer);
    QCOMPARE(runOperation(f, c), c.okResult);
    const QList<RecordedRequest> sent = f.service->requestsTo(c.method, c.path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].rawQuery, c.query);
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer ") + bearer);
    QCOMPARE(bodyKeysOf(sent[0].body), c.bodyKeys);

    answerWith(f, c.method, c.path, c.refusedStatus, c.refusedAnswer);
    QCOMPARE(runOperation(f, c), c.refusedResult);

    // The time-out, shortened; the session client's own bound must not cut the longest
    // operation short.
    const auto restore = qScopeGuard([] { Timing::setScale(ControllerFixture::kOperationScale); });
    Timing::setScale(kOperationTableScale);
    Timing::set(Delay::HttpSend, std::chrono::seconds(60));
    const double limitMs = c.timeoutSeconds * 1000 * kOperationTableScale;
    // No answer: the operation gives up, and not before its time-out (a timer never fires
    // early by more than the 5 % of a coarse timer; a busy machine only makes it later).
    f.service->on(c.method, c.path, Reply::silence());
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(runOperation(f, c), c.offlineResult);
    QVERIFY2(waited.elapsed() >= limitMs * 0.9, qPrintable(QStringLiteral("gave up after %1 ms").arg(waited.elapsed())));
    // An answer well after the time-out is not read.
    answerWith(f, c.method, c.path, c.okStatus, c.okAnswer, int(limitMs * 1.5));
    QCOMPARE(runOperation(f, c), c.offlineResult);
}

// A row whose service stays silent, under the table's scale instead of the fixture's: the
// requests `start` sends at once get 5 % of the operation's own `timeout` (those it sends
// later, after an answer, keep the fixture's longer one, so the answer is read in time), and
// the operation must not give up sooner than that. Returns what the operation returned.
template <typename Start>
auto untilTimedOut(std::chrono::milliseconds timeout, Start start)
{
    Timing::setScale(kOperationTableScale);
    QElapsedTimer waited;
    waited.start();
    auto task = start();
    Timing::setScale(ControllerFixture::kOperationScale);
    const auto checkWaited = [&waited, timeout] {
        // A coarse timer fires at most 5 % early; a busy machine only makes it later.
        const double limitMs = double(timeout.count()) * kOperationTableScale;
        if (waited.elapsed() < limitMs * 0.9)
            QTest::qFail(qPrintable(QStringLiteral("gave up after %1 ms, before its time-out of %2 ms")
                                        .arg(waited.elapsed())
                                        .arg(limitMs)),
                         __FILE__, __LINE__);
    };
    if constexpr (std::is_void_v<typename decltype(task)::value_type>) {
        QCoro::waitFor(std::move(task));
        checkWaited();
    } else {
        auto result = QCoro::waitFor(std::move(task));
        checkWaited();
        return result;
    }
}

// The rows of `cases`, by name, for a `_data()` function; the test fetches "index".
inline void addOperationRows(const std::vector<OperationCase>& cases)
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << int(i);
}

} // namespace quorvex::testing
