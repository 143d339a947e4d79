// The helpers every area shares, over what the controller provides.

#include "controller/controller_context.h"

#include "services/rest_path.h"

namespace quorvex {

using namespace std::chrono_literals;

QUrl ControllerContext::_url(const QString& path) const { return rest::url(QUrl(baseUrl()), path); }

QCoro::Task<rest::Reply> ControllerContext::_send(QByteArray method, const QString& path,
                                                  const rest::Operation& operation, QByteArray body)
{
    return rest::send(_session(), std::move(method), _url(path), operation, std::move(body));
}

HttpHeaders ControllerContext::_headers() const
{
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (user() && !user()->token.isEmpty())
        headers.append({"Authorization", "Bearer " + user()->token.toUtf8()});
    return headers;
}

QString ControllerContext::_extractErrorMessage(const HttpResponse& response, const QString& fallback)
{
    return rest::errorText(response.body, fallback);
}

QCoro::Task<void> ControllerContext::_fetchListEndpoint(QString path,
                                                        std::function<void(const std::vector<Json>&)> callback,
                                                        bool allowEmpty)
{
    const rest::Operation operation{"QuorvexController", "_fetchListEndpoint", 6s};
    const rest::Reply reply = co_await rest::send(_session(), "GET", _url(path), operation);
    std::optional<Json> decoded = rest::readJson(reply, operation);
    if (!decoded)
        co_return;
    Json* list = nullptr;
    if (decoded->is_array()) {
        list = &*decoded;
    } else if (decoded->is_object()) {
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            if (it->is_array()) {
                list = &*it;
                break;
            }
    }
    if (!list || (list->empty() && !allowEmpty))
        co_return;
    // Moved, not copied: a 5,000-row list would otherwise be copied once more.
    std::vector<Json> objects;
    objects.reserve(list->size());
    for (auto& item : *list)
        if (item.is_object())
            objects.push_back(std::move(item));
    if (callback)
        callback(objects);
}

qint64 ControllerContext::_parseInt(const Json& value, qint64 fallback) { return _asInt(value, fallback); }

double ControllerContext::_parseDouble(const Json& value, double fallback) { return _asDouble(value, fallback); }

} // namespace quorvex
