#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace quorvex::rest {

// One value as one path segment: everything but the unreserved characters is
// percent-encoded, and a segment of only dots is double-encoded, so an id holding "/",
// "?", "#" or ".." can never reach another endpoint.
QString pathSegment(const QString& value);

// One query value (or key): "+" becomes %2B, space %20, and so on.
QString queryValue(const QString& value);

using Query = QList<QPair<QString, QString>>;

// Only the digits of typed text (codes, numbers).
QString digitsOnly(const QString& text);

// base + path (already made of encoded segments) + query, with nothing re-decoded.
QUrl url(const QUrl& base, const QString& encodedPath, const Query& query = {});

} // namespace quorvex::rest
