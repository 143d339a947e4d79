#pragma once

// Small pieces of logic behind the shared widget kit, for QML.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class QQuickItem;

namespace quorvex {

class UiKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The address a tenant logo loads from: trimmed, well formed, http or https; else empty.
    Q_INVOKABLE static QString tenantLogoAddress(const QString& logoUrl);
    // "Delete this queue?"
    Q_INVOKABLE static QString confirmDeleteTitle(const QString& action, const QString& what);
    // Puts plain text on the system clipboard; false (and no write) for empty text.
    Q_INVOKABLE static bool copyText(const QString& text);
    Q_INVOKABLE static QString clipboardText();

    // Scrolls every interactive Flickable that holds `item` so that the item, with
    // `margin` around it, is in view: a control the keyboard reached is never off screen.
    // Flickables that do not scroll by themselves (a PageList's view) are left to their
    // owner.
    Q_INVOKABLE static void reveal(QQuickItem* item, qreal margin = 12);
    // Restacks `parent`'s children in the order they are laid out (top to bottom, then left
    // to right), which is the order Tab visits them: a list view reuses delegates in
    // whatever order it made them.
    Q_INVOKABLE static void orderByPosition(QQuickItem* parent);
    // Called by a control as Tab or Backtab leaves it: every list view it stands in lays
    // out what it still has to (the rows a scroll brought in) and puts its rows in order,
    // so the key goes to the neighbouring row. Qt works out the next control from the
    // focused one itself, before any parent sees the key.
    Q_INVOKABLE static void prepareTab(QQuickItem* item);
    // Deletes a popup a page made, once it has closed; nothing when it went already (with
    // the page that made it).
    Q_INVOKABLE static void release(QObject* popup);
    // The weight of the application font's face that a request for `weight` draws with:
    // the nearest weight the family has, as the font matcher picks it. Texts ask for this
    // instead of the bare weight so that the scene graph keeps one glyph cache per face
    // drawn, not one per weight asked for (it keys its caches by the weight asked for).
    // A request is kept as it is where snapping would cross the line at which a missing
    // bold face is emboldened.
    Q_INVOKABLE static int faceWeight(int weight);
    // The same for a list of the family's face weights (for tests).
    static int nearestFaceWeight(int weight, const QList<int>& faces);
};

// The numbers the start-up splash draws each frame from its three clocks.
class SplashMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static qreal progress(qreal progressClock, bool reduced) { return reduced ? 1.0 : progressClock; }
    // The feature shown: 0 until a quarter of the run, then 1, 2, 3.
    Q_INVOKABLE static int featureIndex(qreal p);
    // 1 to 100, never 0.
    Q_INVOKABLE static int percent(qreal p);
    Q_INVOKABLE static qreal bob(qreal pulse, bool reduced);
    Q_INVOKABLE static qreal driftX(qreal pulse, bool reduced);
    Q_INVOKABLE static qreal driftY(qreal pulse, bool reduced);
    // The mark's drawing progress: the intro clock eased out, 1 when reduced.
    Q_INVOKABLE static qreal markProgress(qreal intro, bool reduced);
    // Text block opacity: invisible for the first quarter of the intro, then eased in.
    Q_INVOKABLE static qreal textOpacity(qreal intro);
    Q_INVOKABLE static qreal ringSide(qreal phase) { return 112 + 108 * phase; }
    Q_INVOKABLE static qreal ringOpacity(qreal phase, qreal strength);
    Q_INVOKABLE static qreal wrapPhase(qreal phase);
    Q_INVOKABLE static qreal easeOutCubic(qreal x);
};

} // namespace quorvex
