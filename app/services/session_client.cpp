#include "services/session_client.h"

#include "config/once_latch.h"
#include "config/timing.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <limits>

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

    QNetworkReply* reply = m_inner.sendCustomRequest(netRequest, request.method, request.body);
    QPointer<QNetworkReply> guard(reply);
    // Why the transfer was cut short, if it was.
    HttpResponse::Failure cut = HttpResponse::Failure::None;
    const auto stop = [&cut, reply](HttpResponse::Failure why) {
        if (cut != HttpResponse::Failure::None)
            return;
        cut = why;
        reply->abort();
    };
    const qint64 maxBody = request.maxAnswerBytes;
    const auto tooLong = [maxBody](qint64 bytes) { return bytes > maxBody; };

    // The session's limit is on the answer's arrival: it ends when the head is in. The
    // caller's own limit covers the whole answer, body included.
    QTimer arrival;
    arrival.setSingleShot(true);
    QObject::connect(&arrival, &QTimer::timeout, reply, [&stop] { stop(HttpResponse::Failure::Timeout); });
    arrival.start(Timing::of(Delay::HttpSend));
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, reply, [&stop] { stop(HttpResponse::Failure::Timeout); });
    if (timeout.count() <= std::numeric_limits<int>::max())
        whole.start(timeout);

    // An answer above the limit is refused as it arrives: by its declared length, else
    // once what came in passes the limit.
    const QMetaObject::Connection headArrived =
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&arrival, &stop, &tooLong, reply] {
            arrival.stop();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && tooLong(length.toLongLong()))
                stop(HttpResponse::Failure::TooLarge);
        });
    const QMetaObject::Connection bodyArrived =
        QObject::connect(reply, &QIODevice::readyRead, reply, [&stop, &tooLong, reply] {
            if (tooLong(reply->bytesAvailable()))
                stop(HttpResponse::Failure::TooLarge);
        });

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
    arrival.stop();
    whole.stop();

    HttpResponse response;
    if (!guard) {
        response.failure = HttpResponse::Failure::Network;
        response.errorString = QStringLiteral("request dropped");
        co_return response;
    }
    QObject::disconnect(headArrived);
    QObject::disconnect(bodyArrived);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (cut == HttpResponse::Failure::Timeout) {
        response.failure = cut;
        response.errorString = QStringLiteral("timed out");
    } else if (cut == HttpResponse::Failure::TooLarge) {
        response.failure = cut;
        response.errorString = QStringLiteral("answer larger than %1 bytes").arg(maxBody);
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
        const quint64 session = request.sessionTag;
        QMetaObject::invokeMethod(
            this, [this, url, session] { m_onUnauthorized(url, session); }, Qt::QueuedConnection);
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
