#pragma once

// Every screen and sheet of the module, made in a window with real values for what its
// root requires: the real controller for `QuorvexController`, a real state object for a
// `...State` type, a sample record, text or number for the rest. What tst_screens_load
// and the accessibility walk create each QML file with.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvex::testing {

// The module's QML files, as resource paths; those that are components (no singletons).
QStringList moduleFiles();
QStringList componentFiles();
QString sourceOf(const QString& file);
// The required properties of the file's root object (type and name), in order.
QList<QPair<QString, QString>> rootRequiredProperties(const QString& source);

struct MadeScreen {
    std::unique_ptr<QObject> object;
    // Where it shows: the host, or the window the file is itself.
    QQuickWindow* window = nullptr;
};

// Creates `file`'s root: an item stands in `host` at its size, a popup opens in its
// overlay, a window stays its own (not shown yet). An error text when it could not be made
// (a required property with no sample: add one in screen_samples.cpp).
QString makeScreen(QQmlEngine& engine, QObject* controller, const QString& file, QQuickWindow* host, MadeScreen& made);

} // namespace quorvex::testing
