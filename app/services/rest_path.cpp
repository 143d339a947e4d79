#include "services/rest_path.h"

namespace quorvex::rest {

QString pathSegment(const QString& value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArray(), QByteArray());
    // "." and ".." would be resolved as relative segments on the way (URL handling decodes
    // %2E), so such an id travels double-encoded: it reaches no other endpoint, only a 404.
    if (!encoded.isEmpty() && encoded.count('.') == encoded.size())
        encoded.replace(".", "%252E");
    return QString::fromLatin1(encoded);
}

QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl url(const QUrl& base, const QString& encodedPath, const Query& query)
{
    QString text = base.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    text += encodedPath;
    if (!query.isEmpty()) {
        QStringList parts;
        for (const auto& [k, v] : query)
            parts.append(queryValue(k) + QLatin1Char('=') + queryValue(v));
        text += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    }
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

} // namespace quorvex::rest
