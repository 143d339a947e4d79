// The helpers every area shares, over what the controller provides.

#include "controller/controller_context.h"

#include "services/rest_path.h"

namespace quorvex {

using namespace std::chrono_literals;

QUrl ControllerContext::serviceUrl(const QString& path) const { return rest::url(QUrl(baseUrl()), path); }

// Not a coroutine itself: the full address is built before this returns, so `path` need not
// outlive the call, while `method` and `body` are moved on into the request's task.
QCoro::Task<rest::Reply> ControllerContext::_send(QByteArray method, const QString& path,
                                                  const rest::Operation& operation, QByteArray body)
{
    return rest::send(restSession(), std::move(method), serviceUrl(path), operation, std::move(body));
}

HttpHeaders ControllerContext::_headers() const
{
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // With no user, or one with an empty token, the request goes out without an Authorization
    // header rather than with a bare "Bearer ".
    if (user() && !user()->token.isEmpty())
        headers.append({"Authorization", "Bearer " + user()->token.toUtf8()});
    return headers;
}

QString ControllerContext::_extractErrorMessage(const HttpResponse& response, const QString& fallback)
{
    return rest::errorText(response, fallback);
}

// `path` and `callback` are taken by value because the coroutine suspends before it uses the
// callback, and a caller's temporaries could be gone by then.
QCoro::Task<void> ControllerContext::_fetchListEndpoint(QString path,
                                                        std::function<void(const std::vector<Json>&)> callback,
                                                        bool allowEmpty)
{
    const rest::Operation operation{"QuorvexController", "_fetchListEndpoint", 6s};
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(path), operation);
    // Parsed and cut down to its objects on a worker when large; the callback runs here.
    const auto objectsOf = [allowEmpty](Json body) -> std::optional<std::vector<Json>> {
        Json* list = rest::listIn(body);
        // Emptiness is judged before non-objects are dropped: with `allowEmpty` false, [] gives no
        // value, but [1, 2] passes and hands the callback an empty vector.
        if (!list || (list->empty() && !allowEmpty))
            return std::nullopt;
        // Moved, not copied: a 5,000-row list would otherwise be copied once more.
        std::vector<Json> objects;
        objects.reserve(list->size());
        for (auto& item : *list)
            if (item.is_object())
                objects.push_back(std::move(item));
        return objects;
    };
    const rest::Read<std::vector<Json>> read = co_await rest::readBuilt<std::vector<Json>>(reply, operation, objectsOf);
    // An empty `std::function` would throw if called. When there is no value the task still ends
    // normally, so the awaiting caller learns of it only by the callback not having run.
    if (read.value && callback)
        callback(*read.value);
}

qint64 ControllerContext::_parseInt(const Json& value, qint64 fallback) { return _asInt(value, fallback); }

double ControllerContext::_parseDouble(const Json& value, double fallback) { return _asDouble(value, fallback); }

} // namespace quorvex
