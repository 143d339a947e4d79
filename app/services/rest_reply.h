#pragma once

// The one REST reply path of the controller and the REST clients: build the request, send
// it within the operation's own time-out, then read a list, read one record or take a
// write's result. Every failure writes one log line (class and operation, the reason,
// never the body). An answer that arrives for an earlier session, or after its owner is
// gone, is dropped: the readers give nothing, a write gives no text, and the operation
// returns its neutral result and changes nothing.

#include "models/json.h"
#include "services/http_types.h"
#include "services/worker_pool.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>
#include <type_traits>

namespace quorvex {

class SessionClient;

// The session a request starts in. An answer belongs to it while the owner lives and the
// owner's session counter still holds the value it had when the request started.
class SessionGuard {
public:
    // Guards nothing: every answer belongs (a caller without sessions).
    SessionGuard() = default;
    // The owner alone: its answers belong while it lives, whatever the session.
    explicit SessionGuard(const QObject* owner);
    // The owner and its session counter, which is read only while the owner lives.
    SessionGuard(const QObject* owner, const quint64* sessionCounter);

    bool holds() const;
    // The session counter's value when the request started (0 without a counter).
    quint64 startedIn() const { return m_startedIn; }

private:
    bool m_guarded = false;
    QPointer<const QObject> m_owner;
    const quint64* m_counter = nullptr;
    quint64 m_startedIn = 0;
};

// Where and as whom requests go: the session client, the headers and the session they
// belong to. A missing client reads as a transport failure.
struct RestSession {
    SessionClient* client = nullptr;
    HttpHeaders headers;
    SessionGuard guard{};
};

namespace rest {

// One operation: who asks (for the log line "Owner.name failed: reason"), its own
// time-out, scaled by the timing table, and the largest answer it reads (an operation that
// fetches audio may allow more than a JSON answer needs).
struct Operation {
    const char* owner;
    const char* name;
    std::chrono::milliseconds timeout;
    qint64 maxAnswerBytes = kMaxAnswerBytes;
};

// An answer, or why there is none.
struct Reply {
    HttpResponse response;
    bool dropped = false; // it came for an earlier session, or its owner is gone
    // The session it belongs to, for a reader that waits again before taking it (`readBuilt`).
    SessionGuard guard{};

    // An answer of this session, whatever its status.
    bool reached() const { return !dropped && response.ok(); }
};

// Sends `method` to `url` with the session's headers and `body`.
QCoro::Task<Reply> send(RestSession session, QByteArray method, QUrl url, Operation operation, QByteArray body = {});

// The success rules: a read counts status 200 alone, a write any status from 200 to 299.
bool readSucceeded(const HttpResponse& response);
bool writeSucceeded(const HttpResponse& response);

// The error-text rule: the body's "error" (even when empty) when the body is a JSON object
// whose "error" is present and not null; otherwise `fallback`. The service's text is shown
// bounded and without controls (shown_text::serviceText), a number or flag as its text form,
// and an object or a list, which has no text to show, as a plain sentence with the status.
QString errorText(const HttpResponse& response, const QString& fallback);
// The same rule for an "error" value read already: a text to show for the value.
QString errorTextOf(const Json& error, int status);

// What a failure log line says: the transport error, or the status with an optional
// note; never the body, which may echo what was sent.
QString failureReason(const HttpResponse& response, const char* what = nullptr);
void logFailure(const Operation& operation, const HttpResponse& response, const char* what = nullptr);

// A read's answer is there to be read (of this session, status 200); logs why not.
bool readable(const Reply& reply, const Operation& operation);

// The body of a read: status 200 and JSON text; nothing otherwise.
std::optional<Json> readJson(const Reply& reply, const Operation& operation);
// The same, when the body is a JSON object.
std::optional<Json> readObject(const Reply& reply, const Operation& operation);

namespace detail {
template <typename T>
std::optional<T> recordOf(const Json& item)
{
    auto record = T::fromJson(item);
    if constexpr (std::is_same_v<decltype(record), std::optional<T>>)
        return record;
    else
        return std::optional<T>(std::move(record));
}
} // namespace detail

// Answers from this size on are read on a worker thread by `readBuilt`: below it, reading
// takes less than a frame's time, and the answer is taken in the turn it came.
inline constexpr qsizetype kOffThreadBytes = 64 * 1024;

// Reads of one kind, numbered as their answers arrive: an answer is taken unless a later
// one was taken already (answers read on a worker can be ready out of order).
class NewestRead {
public:
    quint64 start() { return ++m_started; }
    bool take(quint64 read)
    {
        if (read < m_taken)
            return false;
        m_taken = read;
        return true;
    }

private:
    quint64 m_started = 0;
    quint64 m_taken = 0;
};

// What a list read (`readBuilt`) gives: the value, or why there is none that says so.
template <typename R>
struct Read {
    std::optional<R> value;
    // The answer passed the largest size read (`Operation::maxAnswerBytes`): it was not read,
    // and the screen showing the list says so.
    bool tooLarge = false;
};

namespace detail {
template <typename R>
struct Built {
    std::optional<R> value;
    bool json = true;
};
void logDropped(const Operation& operation);
} // namespace detail

// The body of a read (status 200, JSON text) made into a value by `build` (`std::optional<R>
// (Json body)`; none: nothing to take). A large answer is parsed and built on a worker thread
// (services/worker_pool.h), so `build` reads only its argument; the UI thread goes on meanwhile,
// and an answer whose session ended by the time the worker is done is dropped. With `order`,
// the answer is numbered as it arrives and dropped when a later one of that kind was taken
// first. No value when the read failed, the body is no JSON or `build` gave nothing.
template <typename R, typename Build>
QCoro::Task<Read<R>> readBuilt(Reply reply, Operation operation, Build build, NewestRead* order = nullptr)
{
    Read<R> read;
    read.tooLarge = !reply.dropped && reply.response.failure == HttpResponse::Failure::TooLarge;
    if (!readable(reply, operation))
        co_return read;
    const quint64 arrived = order ? order->start() : 0;
    auto work = [body = reply.response.body, build = std::move(build)]() mutable {
        detail::Built<R> built;
        std::optional<Json> parsed = json::parse(body);
        if (!parsed)
            built.json = false;
        else
            built.value = build(std::move(*parsed));
        return built;
    };
    detail::Built<R> built;
    if (reply.response.body.size() < kOffThreadBytes) {
        built = work();
    } else {
        QCoro::Task<detail::Built<R>> running = worker::run(std::move(work));
        detail::Built<R> offThread = co_await running;
        // The guard's owner outlives the order it keeps: both are checked in this order.
        if (!reply.guard.holds()) {
            detail::logDropped(operation);
            co_return read;
        }
        built = std::move(offThread);
    }
    if (!built.json)
        logFailure(operation, reply.response, "the answer is not JSON");
    if (order && built.value && !order->take(arrived))
        co_return read; // a later answer of this kind is shown already
    read.value = std::move(built.value);
    co_return read;
}

// The list of a list read: the body when it is a JSON array, else the first of an object's
// values that is one; nullptr when there is none.
Json* listIn(Json& body);
// The array under `key` of an object answer: nullptr when it is absent or null; none, with a
// log line, when the answer is no object or the value is of another kind.
std::optional<const Json*> listMember(const Json& body, std::string_view key, const Operation& operation,
                                      const HttpResponse& response);
inline const Json* listIn(const Json& body) { return listIn(const_cast<Json&>(body)); }

// The records of a read whose body is a JSON array, read on a worker thread when large;
// elements that are not objects are skipped; empty when any record cannot be read.
template <typename T>
QCoro::Task<QList<T>> readList(Reply reply, Operation operation)
{
    const auto recordsOf = [operation, response = reply.response](Json body) -> std::optional<QList<T>> {
        if (!body.is_array()) {
            logFailure(operation, response, "the answer is not a list");
            return std::nullopt;
        }
        QList<T> records;
        records.reserve(qsizetype(body.size()));
        for (const auto& item : body) {
            if (!item.is_object())
                continue;
            std::optional<T> record = detail::recordOf<T>(item);
            if (!record) {
                logFailure(operation, response, "a record could not be read");
                return std::nullopt;
            }
            records.append(std::move(*record));
        }
        return records;
    };
    Read<QList<T>> read = co_await readBuilt<QList<T>>(std::move(reply), operation, recordsOf);
    co_return read.value.value_or(QList<T>());
}

// The record of a read whose body is a JSON object.
template <typename T>
std::optional<T> readOne(const Reply& reply, const Operation& operation)
{
    const std::optional<Json> body = readObject(reply, operation);
    if (!body)
        return std::nullopt;
    std::optional<T> record = detail::recordOf<T>(*body);
    if (!record)
        logFailure(operation, reply.response, "the record could not be read");
    return record;
}

// How a write reads its answer.
struct WriteRule {
    QString refused;     // the operation's sentence when the service refuses without an "error"
    QString unreachable; // its offline sentence: time-out, transport failure, unreadable answer
    bool only200 = false; // success is status 200 alone
    enum class Body {
        Any,           // the error text comes from an object body when there is one
        ObjectOrEmpty, // a body that is neither empty nor a JSON object is unreadable; empty reads as {}
        Object,        // anything but a JSON object is unreadable
        RefusalObjectOrEmpty, // success counts by its status alone; a refusal's body as ObjectOrEmpty
    } body = Body::Any;
};

struct WriteOutcome {
    bool dropped = false;
    std::optional<QString> error; // none = done (or dropped)
    // The answer's JSON object, on success and refusal alike (an empty one for an empty
    // body under ObjectOrEmpty); nothing when there is none.
    std::optional<Json> body;

    bool done() const { return !dropped && !error; }
};

WriteOutcome write(const Reply& reply, const Operation& operation, const WriteRule& rule);

// A write that reports only its error text: none when done or dropped.
std::optional<QString> writeResult(const Reply& reply, const Operation& operation, const QString& refused,
                                   const QString& unreachable);

} // namespace rest
} // namespace quorvex
