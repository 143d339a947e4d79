#pragma once

// The one table of the kit's line icons: names to SVG path data on a 24-unit grid, drawn
// as 2-unit strokes by QuorvexIcon. So no icon font is needed. A name ending "_filled" is the
// selected form of another icon: QuorvexIcon fills its shapes as well.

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
    // Drawn filled: the selected form of an outlined icon.
    Q_INVOKABLE static bool filled(const QString& name) { return name.endsWith(QLatin1String("_filled")); }
    static QStringList names();
};

} // namespace quorvex
