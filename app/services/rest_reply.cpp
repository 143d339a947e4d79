/*
 * Sends REST requests for a session and turns each answer into a value, an error text or a dropped
 * result. `send` awaits the session client, then checks the guard once the answer is in and marks
 * the reply dropped if its session is over. Reads pass through `readable`, which lets through only
 * a kept answer with status 200, before the body is parsed; writes go through `write`, which sorts
 * the answer by a `WriteRule`. Both test `dropped` before they look at the response, since a
 * dropped reply still carries it. Failures are logged under the operation's owner and name.
 */
#include "services/rest_reply.h"

#include "config/timing.h"
#include "models/shown_text.h"
#include "services/session_client.h"

#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcRest) // "quorvex.rest", defined with the session client

namespace quorvex {

SessionGuard::SessionGuard(const QObject* owner)
    : m_guarded(true)
    , m_owner(owner)
{
}

// Keeps the pointer and a snapshot of its value, so a later change of the counter shows. The
// counter is not owned here and must stay valid for as long as the owner lives.
SessionGuard::SessionGuard(const QObject* owner, const quint64* sessionCounter)
    : m_guarded(true)
    , m_owner(owner)
    , m_counter(sessionCounter)
    , m_startedIn(sessionCounter ? *sessionCounter : 0)
{
}

bool SessionGuard::holds() const
{
    if (!m_guarded)
        return true;
    // Must come before the counter is dereferenced: the QPointer turns null when the owner is
    // destroyed, and the counter may have gone with it.
    if (!m_owner)
        return false;
    // Started at 4 with the counter now at 5, the answer belongs to an earlier session and this is
    // false; without a counter, a living owner is enough.
    return !m_counter || *m_counter == m_startedIn;
}

namespace rest {

namespace {

QString operationName(const Operation& operation)
{
    return QLatin1String(operation.owner) + QLatin1Char('.') + QLatin1String(operation.name);
}

} // namespace

// The parameters are taken by value because the coroutine suspends at the await, and references to
// a caller's temporaries could dangle by then.
QCoro::Task<Reply> send(RestSession session, QByteArray method, QUrl url, Operation operation, QByteArray body)
{
    Reply reply;
    if (!session.client) {
        reply.response.failure = HttpResponse::Failure::Network;
        reply.response.errorString = QStringLiteral("no session client");
        co_return reply;
    }
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(session.headers);
    request.body = std::move(body);
    request.sessionTag = session.guard.startedIn();
    request.maxAnswerBytes = operation.maxAnswerBytes;
    const auto limit = Timing::scaled(operation.timeout);
    reply.response = co_await session.client->send(std::move(request), limit);
    // Handed on so that `readBuilt` can test the session again after its own wait for a worker.
    reply.guard = session.guard;
    if (!session.guard.holds()) {
        reply.dropped = true;
        detail::logDropped(operation);
    }
    co_return reply;
}

bool readSucceeded(const HttpResponse& response) { return response.ok() && response.status == 200; }

bool writeSucceeded(const HttpResponse& response)
{
    return response.ok() && response.status >= 200 && response.status <= 299;
}

QString errorText(const HttpResponse& response, const QString& fallback)
{
    const std::optional<Json> decoded = json::parse(response.body);
    if (!decoded || !decoded->is_object())
        return fallback;
    const Json* error = json::get(*decoded, "error");
    if (!error || error->is_null())
        return fallback;
    return errorTextOf(*error, response.status);
}

QString errorTextOf(const Json& error, int status)
{
    if (error.is_object() || error.is_array())
        return QStringLiteral("The server refused this request (status %1).").arg(status);
    if (error.is_string())
        return shown_text::serviceText(QString::fromStdString(error.get_ref<const std::string&>()));
    return json::textForm(error);
}

QString failureReason(const HttpResponse& response, const char* what)
{
    // Without an answer there is no status worth naming, so the transport error stands alone and
    // `what` is ignored.
    if (!response.ok())
        return response.errorString;
    // For example "the answer is not JSON (status 200)".
    if (what)
        return QString::fromLatin1(what) + QStringLiteral(" (status %1)").arg(response.status);
    return QStringLiteral("status %1").arg(response.status);
}

void logFailure(const Operation& operation, const HttpResponse& response, const char* what)
{
    qCDebug(lcRest).noquote() << operationName(operation) + QStringLiteral(" failed: ") + failureReason(response, what);
}

namespace {

// A read the service refuses this user (403: not for this role) is refused the same way at
// every refresh: said once, not every few seconds.
bool firstRefusal(const Operation& operation)
{
    // Lives until the process ends and has no lock; `readBuilt` calls `readable` before it hands
    // work to a worker, so the set is not touched there.
    static QSet<QString> refused; // the UI thread's alone
    const QString name = operationName(operation);
    if (refused.contains(name))
        return false;
    refused.insert(name);
    return true;
}

} // namespace

bool readable(const Reply& reply, const Operation& operation)
{
    if (reply.dropped)
        return false;
    if (!readSucceeded(reply.response)) {
        if (reply.response.ok() && reply.response.status == 403) {
            if (firstRefusal(operation))
                qCDebug(lcRest).noquote() << operationName(operation)
                        + QStringLiteral(" failed: status 403 (refused for this user; not logged again)");
        } else {
            logFailure(operation, reply.response);
        }
        return false;
    }
    return true;
}

namespace detail {

void logDropped(const Operation& operation)
{
    qCDebug(lcRest).noquote() << operationName(operation) + QStringLiteral(" dropped: the session it belonged to has ended");
}

} // namespace detail

// The result points into `body`, so it is valid only while `body` lives unchanged.
Json* listIn(Json& body)
{
    if (body.is_array())
        return &body;
    if (body.is_object())
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it->is_array())
                return &*it;
    return nullptr;
}

// Callers must test the optional before the pointer: an empty optional is an unreadable answer,
// already logged, while a held nullptr means the list is simply absent.
std::optional<const Json*> listMember(const Json& body, std::string_view key, const Operation& operation,
                                      const HttpResponse& response)
{
    if (!body.is_object()) {
        logFailure(operation, response, "the answer is not an object");
        return std::nullopt;
    }
    const Json* list = json::get(body, key);
    if (!list || list->is_null())
        return nullptr;
    if (!list->is_array()) {
        // A named string, so that the `c_str()` pointer stays valid through the log call.
        const std::string what = "\"" + std::string(key) + "\" is not a list";
        logFailure(operation, response, what.c_str());
        return std::nullopt;
    }
    return list;
}

std::optional<Json> readJson(const Reply& reply, const Operation& operation)
{
    if (!readable(reply, operation))
        return std::nullopt;
    std::optional<Json> body = json::parse(reply.response.body);
    if (!body)
        logFailure(operation, reply.response, "the answer is not JSON");
    return body;
}

std::optional<Json> readObject(const Reply& reply, const Operation& operation)
{
    std::optional<Json> body = readJson(reply, operation);
    // An empty `body` was already logged by `readJson`, so it passes through without a second
    // line.
    if (body && !body->is_object()) {
        logFailure(operation, reply.response, "the answer is not an object");
        return std::nullopt;
    }
    return body;
}

// Sorts an answer in a fixed order: dropped, no answer, unreadable body, success, refusal. The
// first that applies decides the outcome.
WriteOutcome write(const Reply& reply, const Operation& operation, const WriteRule& rule)
{
    WriteOutcome outcome;
    if (reply.dropped) {
        outcome.dropped = true;
        return outcome;
    }
    const HttpResponse& response = reply.response;
    if (!response.ok()) {
        logFailure(operation, response);
        outcome.error = rule.unreachable;
        return outcome;
    }
    const bool success = rule.only200 ? readSucceeded(response) : writeSucceeded(response);
    const bool emptyIsObject = rule.body == WriteRule::Body::ObjectOrEmpty
        || rule.body == WriteRule::Body::RefusalObjectOrEmpty;
    // Under RefusalObjectOrEmpty, a 200 with a plain text body is a success without a `body`,
    // while a 500 with the same text is unreadable.
    const bool needsObject = rule.body == WriteRule::Body::ObjectOrEmpty || rule.body == WriteRule::Body::Object
        || (rule.body == WriteRule::Body::RefusalObjectOrEmpty && !success);
    const std::optional<Json> decoded = json::parse(response.body);
    if (decoded && decoded->is_object())
        outcome.body = *decoded;
    else if (emptyIsObject && response.body.trimmed().isEmpty())
        outcome.body = Json::object();
    // Tested before `success`, so under Object even a 200 with an empty body ends with the
    // `unreachable` text.
    if (needsObject && !outcome.body) {
        logFailure(operation, response, "the answer is not an object");
        outcome.error = rule.unreachable;
        return outcome;
    }
    if (success)
        return outcome;
    logFailure(operation, response);
    outcome.error = errorText(response, rule.refused);
    return outcome;
}

std::optional<QString> writeResult(const Reply& reply, const Operation& operation, const QString& refused,
                                   const QString& unreachable)
{
    // The rule's defaults stay: any status from 200 to 299 is a success and the body may be
    // anything, so a 204 without a body gives no error.
    WriteRule rule;
    rule.refused = refused;
    rule.unreachable = unreachable;
    return write(reply, operation, rule).error;
}

} // namespace rest
} // namespace quorvex
