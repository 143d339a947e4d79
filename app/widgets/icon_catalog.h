#pragma once

// The one table of the kit's line icons: names to SVG path data on a 24-unit grid, drawn
// as 2-unit strokes by QuorvexIcon. So no icon font is needed.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class IconCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The path data of an icon; empty for a name the table does not hold.
    Q_INVOKABLE static QString path(const QString& name);
    static QStringList names();
};

} // namespace quorvex
