#pragma once

// The one REST reply path of the controller and the REST clients: build the request, send
// it within the operation's own time-out, then read a list, read one record or take a
// write's result. Every failure writes one log line (class and operation, the reason,
// never the body). An answer that arrives for an earlier session, or after its owner is
// gone, is dropped: the readers give nothing, a write gives no text, and the operation
// returns its neutral result and changes nothing.

#include "models/json.h"
#include "services/http_types.h"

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

    // An answer of this session, whatever its status.
    bool reached() const { return !dropped && response.ok(); }
};

// Sends `method` to `url` with the session's headers and `body`.
QCoro::Task<Reply> send(RestSession session, QByteArray method, QUrl url, Operation operation, QByteArray body = {});

// The success rules: a read counts status 200 alone, a write any status from 200 to 299.
bool readSucceeded(const HttpResponse& response);
bool writeSucceeded(const HttpResponse& response);

// The error-text rule: the text form of the body's "error" (even when empty) when the body
// is a JSON object whose "error" is present and not null; otherwise `fallback`.
QString errorText(const QByteArray& body, const QString& fallback);

// What a failure log line says: the transport error, or the status with an optional
// note; never the body, which may echo what was sent.
QString failureReason(const HttpResponse& response, const char* what = nullptr);
void logFailure(const Operation& operation, const HttpResponse& response, const char* what = nullptr);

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

// The records of a read whose body is a JSON array; elements that are not objects are
// skipped; empty when any record cannot be read.
template <typename T>
QList<T> readList(const Reply& reply, const Operation& operation)
{
    const std::optional<Json> body = readJson(reply, operation);
    if (!body)
        return {};
    if (!body->is_array()) {
        logFailure(operation, reply.response, "the answer is not a list");
        return {};
    }
    QList<T> records;
    records.reserve(qsizetype(body->size()));
    for (const auto& item : *body) {
        if (!item.is_object())
            continue;
        std::optional<T> record = detail::recordOf<T>(item);
        if (!record) {
            logFailure(operation, reply.response, "a record could not be read");
            return {};
        }
        records.append(std::move(*record));
    }
    return records;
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
