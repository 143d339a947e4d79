/*
 * Builds requests for REST clients, sends them through a borrowed session client and words their
 * failures for the log; nothing here keeps state between calls.
 */
#include "services/service_request.h"

#include "config/timing.h"
#include "services/session_client.h"

namespace quorvex {

HttpRequest makeServiceRequest(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}

QCoro::Task<HttpResponse> sendServiceRequest(SessionClient* client, HttpRequest request,
                                             std::chrono::milliseconds timeout)
{
    // A null client yields an ordinary response with a Network failure, so callers handle it on
    // the same path as a lost connection.
    if (!client) {
        HttpResponse none;
        none.failure = HttpResponse::Failure::Network;
        none.errorString = QStringLiteral("no session client");
        co_return none;
    }
    const auto limit = Timing::scaled(timeout);
    HttpResponse response = co_await client->send(std::move(request), limit);
    co_return response;
}

QString failureReason(const HttpResponse& response, const char* what)
{
    // An answer with status 401 still counts as ok(), so it reads "status 401", or "renewal
    // (status 401)" with a note.
    if (!response.ok())
        return response.errorString;
    if (what)
        return QString::fromLatin1(what) + QStringLiteral(" (status %1)").arg(response.status);
    return QStringLiteral("status %1").arg(response.status);
}

} // namespace quorvex
