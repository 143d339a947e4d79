#pragma once

// The dialer tab in an offscreen window, driven through its controls by keyboard and mouse,
// over the real controller and the fake service.

#include "controller/controller_fixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace quorvex::testing {

class DialerHarness {
public:
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    QQuickItem* tab = nullptr;

    bool show(QuorvexController* controller, int width = 900, int height = 900)
    {
        close();
        if (!engine) {
            engine = new QQmlEngine;
            engine->addImportPath(QStringLiteral("qrc:/"));
        }
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Quorvex\n"
                          "Window { id: w; visible: true; required property QuorvexController controller\n"
                          "  property bool shown: true\n"
                          "  Loader { id: page; anchors.fill: parent; active: w.shown\n"
                          "    onActiveChanged: if (active) load()\n"
                          "    Component.onCompleted: load()\n"
                          "    function load() { setSource(\"qrc:/Quorvex/screens/dialer/DialerTab.qml\", { controller: w.controller }) } } }",
                          QUrl(QStringLiteral("qrc:/tests/DialerHarness.qml")));
        QObject* object = component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
             {QStringLiteral("width"), width},
             {QStringLiteral("height"), height}});
        if (!object) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        window = qobject_cast<QQuickWindow*>(object);
        if (!window)
            return false;
        window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        return findTab();
    }

    bool findTab()
    {
        tab = findItem(window->contentItem(), QStringLiteral("dialerTab"));
        return tab != nullptr;
    }

    // Takes the page away and builds it again, as the shell does when tabs change.
    void setShown(bool shown)
    {
        window->setProperty("shown", shown);
        QCoreApplication::processEvents();
        if (shown)
            findTab();
        else
            tab = nullptr;
    }

    void close()
    {
        delete window;
        window = nullptr;
        tab = nullptr;
    }

    ~DialerHarness()
    {
        close();
        delete engine;
    }

    static QQuickItem* findItem(QQuickItem* from, const QString& name)
    {
        if (!from)
            return nullptr;
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    static QList<QQuickItem*> findAll(QQuickItem* from, const QString& name)
    {
        QList<QQuickItem*> out;
        if (!from)
            return out;
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out << child;
            out << findAll(child, name);
        }
        return out;
    }
    // Items of the tab, then of the popups in the window's overlay.
    QQuickItem* item(const QString& name) const
    {
        if (QQuickItem* found = findItem(tab, name))
            return found;
        return findItem(window->contentItem(), name);
    }
    QList<QQuickItem*> all(const QString& name) const { return findAll(window->contentItem(), name); }
    QObject* state() const { return qvariant_cast<QObject*>(tab->property("dialer")); }
    QString textOf(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->height() > 0;
    }
    bool click(QQuickItem* i)
    {
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        const QPointF centre = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    bool click(const QString& name) { return click(item(name)); }
    // A sheet or dialog the page opened (a popup, made as the page's child), once opened.
    QObject* popup(const QString& name) const { return tab ? tab->findChild<QObject*>(name) : nullptr; }
    bool popupOpened(const QString& name) const
    {
        QObject* p = popup(name);
        return p && p->property("opened").toBool();
    }
    QString dialed() const { return state()->property("dialed").toString(); }
};

} // namespace quorvex::testing
