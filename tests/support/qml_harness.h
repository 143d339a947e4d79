#pragma once

// Helpers for offscreen QML tests of the App module: an engine that finds the module,
// windows made from inline QML, and clicks and lookups by objectName.

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvex::testing {

// An engine with the module's import path and the Basic controls style, the module loaded.
std::unique_ptr<QQmlEngine> makeQmlEngine();

// Creates the object of `qml` (inline QML; "import QtQuick", "QtQuick.Controls" and "Quorvex"
// are added) with the given initial properties. Null (and a test warning) on error.
QObject* createQml(QQmlEngine& engine, const QByteArray& qml, const QVariantMap& initial = {});

// A window of `width` x `height` whose Loader loads the module's file (as "screens/dialer/
// DialerTab.qml") with the controller alone, as the shell loads its pages and slots; the
// window is shown and has drawn. Null (and a test warning) on error.
QQuickWindow* showInLoader(QQmlEngine& engine, const QString& moduleFile, QObject* controller, int width, int height);

// The first descendant item with this objectName (popups included: their items live in
// the window's overlay), or null.
QQuickItem* findItem(QQuickWindow* window, const QString& objectName);
QList<QQuickItem*> findItems(QQuickWindow* window, const QString& objectName);
// The first item with this objectName below `scope` (depth first), or null.
QQuickItem* findChildItem(QQuickItem* scope, const QString& objectName);
// The `text` of the window's item with this objectName; "<missing NAME>" when there is none,
// so that a comparison names what was not found.
QString itemText(QQuickWindow* window, const QString& objectName);
// A screen harness's `shown(name)` reads an item that is not there as not shown, so
// `QVERIFY(!shown("x"))` alone would pass for a misspelled or renamed item. Each harness tells
// `noteShownName` every name `shown` was asked about and whether an item had it; every look-up
// here that finds an item counts its name as known too. `checkShownNames`, at the controller
// fixture's tearDown, fails the test function for a name asked about that named no item at any
// time of it, and starts the next function afresh.
// An item a screen makes only when it needs it (a row not made, a channel not offered) is
// checked with a harness's `absent(name)` instead: no item has the name, or none is shown.
// That name must still be one the module's QML gives an item (`declaredObjectName`).
void noteShownName(const QString& name, bool found);
void checkShownNames();
// Whether the module's QML spells this objectName: as a string of its own, as a start it
// completes ("row_" + key) or as another name with an ending it adds (field.objectName +
// "Error"). A test warning names it when not.
bool declaredObjectName(const QString& name);
// A mouse click in the middle of the item (in window coordinates) once it holds its place
// (waitUntilSteady); false, with a test warning, when it never did.
bool clickItem(QQuickWindow* window, QQuickItem* item);
// A click at a window position.
void clickAt(QQuickWindow* window, QPointF pos);
// Empties a text input, focuses it and types `text` key by key (Latin-1); false when the
// input is hidden or takes no focus.
bool typeInto(QQuickWindow* window, QQuickItem* input, const QString& text);
// Shows the window and waits until it is exposed and laid out (waitForLayout).
bool showAndWait(QQuickWindow* window);

// Waits for the next frame the window draws (it is asked for one).
bool waitForFrame(QQuickWindow* window, int timeout = 5000);
// Waits until the window is laid out: no item waits for its polish any more (views have
// made and placed their delegates, layouts their children) and a frame was drawn after.
bool waitForLayout(QQuickWindow* window, int timeout = 5000);
// Waits until the window is laid out and `item` stays in one place over two ticks of the
// animations' clock: a sheet no longer rises into place, a list no longer scrolls.
bool waitUntilSteady(QQuickWindow* window, QQuickItem* item, int timeout = 5000);
// Waits until at least `span` has passed and a frame was drawn after it: the window's
// animations have run that long (what stays still meanwhile does not move).
bool waitAnimated(QQuickWindow* window, std::chrono::milliseconds span);

// The keyboard alone, as a user without a mouse works. `tabTo` presses Tab (or Shift+Tab)
// until the item with this objectName has the keyboard focus, letting the window settle
// between presses as it would between a user's keys; the item, or null after `limit`
// presses. `focusRingShown` tells whether the focused control draws its ring.
QQuickItem* tabTo(QQuickWindow* window, const QString& objectName, int limit = 120, bool backwards = false);
void pressKey(QQuickWindow* window, Qt::Key key);
bool focusRingShown(QQuickItem* control);

} // namespace quorvex::testing
