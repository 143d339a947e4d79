#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace quorvex {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A request built as a value, then sent.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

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
    enum class Failure { None, Timeout, Network };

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
