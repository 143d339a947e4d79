#pragma once

#include "services/http_types.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <functional>

namespace quorvex {

// The one HTTP client of a signed-in session (UI thread). Adds the client header,
// bounds the wait for an answer, refuses answers above the request's size limit and
// reports 401s on authorised requests to its owner. It never retries and never changes a
// response.
class SessionClient : public QObject {
    Q_OBJECT
public:
    // The request's URL and its `sessionTag`.
    using UnauthorizedHandler = std::function<void(const QUrl& url, quint64 sessionTag)>;

    explicit SessionClient(UnauthorizedHandler onUnauthorized, QObject* parent = nullptr);

    // Fails with Timeout when the answer's head has not arrived within the session limit
    // (20 s) or the whole answer not within the caller's `timeout`, and with TooLarge when
    // its body would pass `request.maxAnswerBytes`.
    QCoro::Task<HttpResponse> send(HttpRequest request,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers,
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    QCoro::Task<HttpResponse> post(QUrl url, HttpHeaders headers, QByteArray body,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    QCoro::Task<HttpResponse> put(QUrl url, HttpHeaders headers, QByteArray body,
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    QCoro::Task<HttpResponse> patch(QUrl url, HttpHeaders headers, QByteArray body,
                                    std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    QCoro::Task<HttpResponse> del(QUrl url, HttpHeaders headers, QByteArray body = {},
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

    QNetworkAccessManager* inner() { return &m_inner; }

private:
    QNetworkAccessManager m_inner;
    UnauthorizedHandler m_onUnauthorized;
};

} // namespace quorvex
