#include "services/session_client.h"

#include "config/once_latch.h"
#include "config/timing.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRest, "quorvex.rest")

namespace quorvex {

namespace {

bool isExemptFromUnauthorized(const QString& path)
{
    return path.startsWith(QLatin1String("/api/auth/login")) || path.startsWith(QLatin1String("/api/auth/refresh"))
        || path.startsWith(QLatin1String("/api/auth/logout"));
}

} // namespace

SessionClient::SessionClient(UnauthorizedHandler onUnauthorized, QObject* parent)
    : QObject(parent)
    , m_onUnauthorized(std::move(onUnauthorized))
{
    // Answers are handed back as received; redirects are not followed behind the caller's back.
    m_inner.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<HttpResponse> SessionClient::send(HttpRequest request, std::chrono::milliseconds timeout)
{
    const bool authorised = request.hasHeader("Authorization");
    if (!request.hasHeader("X-Quorvex-Client"))
        request.setHeader("X-Quorvex-Client", "mobile");

    QNetworkRequest netRequest(request.url);
    for (const auto& h : request.headers)
        netRequest.setRawHeader(h.first, h.second);

    const auto sessionLimit = Timing::of(Delay::HttpSend);
    const auto limit = std::min(sessionLimit, timeout);

    QNetworkReply* reply = m_inner.sendCustomRequest(netRequest, request.method, request.body);
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(limit);

    // Finished, or destroyed unanswered (its manager goes with the client): either way the
    // request ends. A destroyed reply ends it from the event loop, once whatever
    // destroyed it is done, so no caller resumes inside a destructor.
    OnceLatchPtr ended(new OnceLatch);
    OnceLatch* latch = ended.get();
    QObject::connect(reply, &QNetworkReply::finished, latch, [latch] { latch->fire(true); });
    QObject::connect(reply, &QObject::destroyed, latch, [latch] {
        QMetaObject::invokeMethod(latch, [latch] { latch->fire(false); }, Qt::QueuedConnection);
    });
    co_await qCoro(latch, &OnceLatch::fired);
    timer.stop();

    HttpResponse response;
    if (!guard) {
        response.failure = HttpResponse::Failure::Network;
        response.errorString = QStringLiteral("request dropped");
        co_return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        response.failure = HttpResponse::Failure::Timeout;
        response.errorString = QStringLiteral("timed out");
    } else if (!status.isValid()) {
        response.failure = HttpResponse::Failure::Network;
        response.errorString = reply->errorString();
    } else {
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
    }
    reply->deleteLater();

    if (authorised && response.ok() && response.status == 401 && !isExemptFromUnauthorized(request.url.path())
        && m_onUnauthorized) {
        // The caller gets its 401 first; the owner's renewal or sign-out runs afterwards.
        const QUrl url = request.url;
        QMetaObject::invokeMethod(
            this, [this, url] { m_onUnauthorized(url); }, Qt::QueuedConnection);
    }
    co_return response;
}

QCoro::Task<HttpResponse> SessionClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    HttpRequest r{"GET", std::move(url), std::move(headers), {}};
    return send(std::move(r), timeout);
}

QCoro::Task<HttpResponse> SessionClient::post(QUrl url, HttpHeaders headers, QByteArray body,
                                              std::chrono::milliseconds timeout)
{
    HttpRequest r{"POST", std::move(url), std::move(headers), std::move(body)};
    return send(std::move(r), timeout);
}

QCoro::Task<HttpResponse> SessionClient::put(QUrl url, HttpHeaders headers, QByteArray body,
                                             std::chrono::milliseconds timeout)
{
    HttpRequest r{"PUT", std::move(url), std::move(headers), std::move(body)};
    return send(std::move(r), timeout);
}

QCoro::Task<HttpResponse> SessionClient::patch(QUrl url, HttpHeaders headers, QByteArray body,
                                               std::chrono::milliseconds timeout)
{
    HttpRequest r{"PATCH", std::move(url), std::move(headers), std::move(body)};
    return send(std::move(r), timeout);
}

QCoro::Task<HttpResponse> SessionClient::del(QUrl url, HttpHeaders headers, QByteArray body,
                                             std::chrono::milliseconds timeout)
{
    HttpRequest r{"DELETE", std::move(url), std::move(headers), std::move(body)};
    return send(std::move(r), timeout);
}

} // namespace quorvex
