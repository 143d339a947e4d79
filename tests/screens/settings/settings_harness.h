#pragma once

// A window over the real controller holding one piece of the Me tab (the page, a sheet
// or a dialog), driven through its controls by objectName as a user would.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace quorvex::testing {

class SettingsHarness {
public:
    std::unique_ptr<QQmlEngine> engine = makeQmlEngine();
    std::unique_ptr<QQuickWindow> window;

    // `body` is QML inside a Window whose `controller` is given; `w` is the window's id.
    bool show(QuorvexController* controller, const QByteArray& body, int width = 900, int height = 1000)
    {
        close();
        QObject* object = createQml(*engine,
                                    "Window { id: w; visible: true; required property QuorvexController controller\n"
                                        + body + "\n}",
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
                                     {QStringLiteral("width"), width},
                                     {QStringLiteral("height"), height}});
        window.reset(qobject_cast<QQuickWindow*>(object));
        return window && showAndWait(window.get());
    }

    void close() { window.reset(); }
    // Waits until what the window shows is laid out (a list's rows made and placed).
    bool laidOut() const { return waitForLayout(window.get()); }

    QQuickItem* item(const QString& name) const { return findItem(window.get(), name); }
    // The first item with this objectName under `parent`.
    static QQuickItem* within(QQuickItem* parent, const QString& name) { return findChildItem(parent, name); }
    // Notices the window kept (its `notices` list).
    QStringList notices() const { return window->property("notices").toStringList(); }
    // The item is there and would be seen: it and every item above it are visible. Asking
    // about a name no item has during the test fails it (checkShownNames). `absent`: no such
    // item made, or it is not seen.
    bool shown(const QString& name) const
    {
        const QQuickItem* i = item(name);
        noteShownName(name, i);
        return seen(i);
    }
    bool absent(const QString& name) const { return declaredObjectName(name) && !seen(item(name)); }
    static bool seen(const QQuickItem* i) { return i && i->isVisible() && i->width() > 0 && i->height() > 0; }
    QString text(const QString& name) const { return itemText(window.get(), name); }
    bool enabled(const QString& name) const
    {
        const QQuickItem* i = item(name);
        return i && i->isEnabled();
    }

    // Clicks the middle of a shown, enabled control; false when it cannot be clicked.
    bool click(const QString& name) { return click(item(name)); }
    bool click(QQuickItem* i)
    {
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        // Brought into view when it sits in a scrolled list, once it holds its place (a sheet
        // that still rises, a list that still grows).
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!waitForLayout(window.get()))
                return false;
            ensureVisible(i);
            if (!waitUntilSteady(window.get(), i)) {
                qWarning() << "never held its place:" << i->objectName() << sceneRect(i);
                return false;
            }
            if (inWindow(i))
                break;
        }
        if (!inWindow(i)) {
            qWarning() << "not in the window:" << i->objectName() << sceneRect(i);
            return false;
        }
        return clickItem(window.get(), i);
    }

    // Types into a LabeledTextField by the field's objectName (after emptying it).
    bool type(const QString& field, const QString& text)
    {
        return typeInto(window.get(), item(field + QStringLiteral("Input")), text);
    }
    QString fieldText(const QString& field) const { return text(field + QStringLiteral("Input")); }

    // The state object (`form`) of the item with this objectName.
    QObject* form(const QString& name) const
    {
        const QQuickItem* i = item(name);
        return i ? qvariant_cast<QObject*>(i->property("form")) : nullptr;
    }

private:
    static QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    bool inWindow(QQuickItem* i) const
    {
        const QRectF r = sceneRect(i);
        return QRectF(0, 0, window->width(), window->height()).contains(r.adjusted(1, 1, -1, -1));
    }
    static void ensureVisible(QQuickItem* i)
    {
        for (QQuickItem* p = i->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            QQuickItem* content = p->property("contentItem").value<QQuickItem*>();
            if (!content)
                continue;
            const QPointF at = i->mapToItem(content, QPointF(0, 0));
            const qreal view = p->height();
            qreal y = p->property("contentY").toReal();
            if (at.y() < y || at.y() + i->height() > y + view) {
                const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - view);
                y = std::clamp<qreal>(at.y() - view / 3, 0, maxY);
                p->setProperty("contentY", y);
            }
        }
    }
};

} // namespace quorvex::testing
