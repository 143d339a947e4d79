#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace quorvex::testing {

// Stands in for the system browser: keeps what the program asks it to open.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

} // namespace quorvex::testing
