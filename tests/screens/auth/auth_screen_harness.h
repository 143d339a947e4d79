#pragma once

// The sign-in screen in an offscreen window, driven through its controls by keyboard and
// mouse, over the real controller and the fake service.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace quorvex::testing {

class AuthScreenHarness {
public:
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    QQuickItem* screen = nullptr;

    // Shows a fresh screen for `controller` in a window of the given width.
    bool show(QuorvexController* controller, int width = 1100, int height = 1000)
    {
        close();
        if (!engine) {
            engine = new QQmlEngine;
            engine->addImportPath(QStringLiteral("qrc:/"));
        }
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Quorvex\n"
                          "Window { id: w; visible: true; required property QuorvexController controller\n"
                          "  AuthScreen { objectName: \"screen\"; anchors.fill: parent; controller: w.controller } }",
                          QUrl(QStringLiteral("qrc:/tests/AuthHarness.qml")));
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
        if (!showAndWait(window))
            return false;
        screen = window->findChild<QQuickItem*>(QStringLiteral("screen"));
        if (!screen)
            screen = window->contentItem()->findChild<QQuickItem*>(QStringLiteral("screen"));
        return screen != nullptr;
    }

    void close()
    {
        delete window;
        window = nullptr;
        screen = nullptr;
    }

    ~AuthScreenHarness()
    {
        close();
        delete engine;
    }

    template <typename T = QObject>
    T* find(const QString& name) const
    {
        if (!screen)
            return nullptr;
        if (T* found = screen->findChild<T*>(name)) {
            noteShownName(name, true);
            return found;
        }
        // Repeater delegates are found through the item tree only.
        return qobject_cast<T*>(findItem(screen, name));
    }

    static QQuickItem* findItem(QQuickItem* from, const QString& name)
    {
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name) {
                noteShownName(name, true);
                return child;
            }
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* item(const QString& name) const { return find<QQuickItem>(name); }

    QObject* form() const { return qvariant_cast<QObject*>(screen->property("form")); }

    QString textOf(const QString& name) const
    {
        QObject* o = find(name);
        return o ? o->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // An item of that name is there and visible; asking about a name no item has during the
    // test fails it (checkShownNames). `absent`: no such item made, or it is hidden.
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        noteShownName(name, i);
        return seen(i);
    }
    bool absent(const QString& name) const { return declaredObjectName(name) && !seen(item(name)); }
    static bool seen(const QQuickItem* i) { return i && i->isVisible(); }

    // Clicks the middle of a control, as a user would.
    bool click(const QString& name)
    {
        QQuickItem* i = item(name);
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        return clickItem(window, i);
    }

    // Focuses a field's input and types into it (after clearing it).
    bool type(const QString& field, const QString& text)
    {
        return typeInto(window, item(field + QStringLiteral("Input")), text);
    }

    void pressEnter() { QTest::keyClick(window, Qt::Key_Return); }

    QString fieldText(const QString& field) const { return textOf(field + QStringLiteral("Input")); }
    QString fieldError(const QString& field) const
    {
        // The company fields are made only for a sign-up.
        const QString error = field + QStringLiteral("Error");
        return absent(error) ? QString() : textOf(error);
    }
    QString banner(const QString& name) const
    {
        return shown(name) ? textOf(name + QStringLiteral("Text")) : QString();
    }
    bool busy() const { return form()->property("busy").toBool(); }
    bool dialogOpen(const QString& name) const
    {
        QObject* d = find(name);
        return d && d->property("opened").toBool();
    }
};

} // namespace quorvex::testing
