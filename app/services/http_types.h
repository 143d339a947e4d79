#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace quorvex {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The largest answer body read by default; a larger one is refused as it arrives.
inline constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// A request built as a value, then sent.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // The session that sends it, handed back with a 401; never sent.
    quint64 sessionTag = 0;
    // Answers with a longer body are refused (`Failure::TooLarge`).
    qint64 maxAnswerBytes = kMaxAnswerBytes;

    bool hasHeader(QByteArrayView name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void setHeader(const QByteArray& name, const QByteArray& value)
    {
        for (auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
                h.second = value;
                return;
            }
        headers.append({name, value});
    }
};

// What came back: a status and body as received, or a failure to get any answer.
struct HttpResponse {
    enum class Failure { None, Timeout, Network, TooLarge };

    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    Failure failure = Failure::None;
    QString errorString;

    bool ok() const { return failure == Failure::None; }
    bool isSuccess() const { return ok() && status >= 200 && status < 300; }
    QByteArray header(QByteArrayView name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

} // namespace quorvex
