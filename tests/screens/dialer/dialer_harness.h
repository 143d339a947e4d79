#pragma once

// The dialer tab in an offscreen window, loaded the way the shell loads a tab page and
// driven through its controls by keyboard and mouse, over the real controller and the
// fake service.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace quorvex::testing {

class DialerHarness {
public:
    std::unique_ptr<QQmlEngine> engine;
    QQuickWindow* window = nullptr;
    QQuickItem* tab = nullptr;

    bool show(QuorvexController* controller, int width = 900, int height = 900)
    {
        close();
        if (!engine)
            engine = makeQmlEngine();
        window = showInLoader(*engine, QStringLiteral("screens/dialer/DialerTab.qml"), controller, width, height);
        if (!window)
            return false;
        window->requestActivate();
        tab = findItem(window, QStringLiteral("dialerTab"));
        return tab != nullptr;
    }

    // The tab inside the page the shell makes for it, so the sheets it asks for open.
    bool showInPage(QuorvexController* controller, int width = 900, int height = 760)
    {
        close();
        if (!engine)
            engine = makeQmlEngine();
        QObject* object = createQml(*engine,
                                    "Window { id: w; visible: true; required property QuorvexController controller\n"
                                    "  WorkspacePage { anchors.fill: parent; controller: w.controller; tab: 1; isAdmin: false; actions: ({}) } }",
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
                                     {QStringLiteral("width"), width},
                                     {QStringLiteral("height"), height}});
        window = qobject_cast<QQuickWindow*>(object);
        if (!window || !showAndWait(window))
            return false;
        window->requestActivate();
        tab = findItem(window, QStringLiteral("dialerTab"));
        return tab != nullptr;
    }

    void close()
    {
        delete window;
        window = nullptr;
        tab = nullptr;
    }

    ~DialerHarness() { close(); }

    QQuickItem* item(const QString& name) const { return findItem(window, name); }
    // The shown ones, in the order of the item tree.
    QList<QQuickItem*> all(const QString& name) const
    {
        QList<QQuickItem*> out;
        for (QQuickItem* i : findItems(window, name))
            if (i->isVisible())
                out << i;
        return out;
    }
    QObject* state() const { return qvariant_cast<QObject*>(tab->property("dialer")); }
    QString textOf(const QString& name) const { return itemText(window, name); }
    // An item of that name is there and visible; asking about a name no item has during the
    // test fails it (checkShownNames). `absent`: no such item made, or it is hidden.
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        noteShownName(name, i);
        return seen(i);
    }
    bool absent(const QString& name) const { return declaredObjectName(name) && !seen(item(name)); }
    static bool seen(const QQuickItem* i) { return i && i->isVisible() && i->height() > 0; }
    bool click(QQuickItem* i)
    {
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        clickItem(window, i);
        return true;
    }
    bool click(const QString& name) { return click(item(name)); }
    // A sheet or dialog the page opened (a popup, made as the page's child).
    QObject* popup(const QString& name) const { return tab ? tab->findChild<QObject*>(name) : nullptr; }
    bool popupOpened(const QString& name) const
    {
        QObject* p = popup(name);
        return p && p->property("opened").toBool();
    }
    QString dialed() const { return state()->property("dialed").toString(); }
};

} // namespace quorvex::testing
