#pragma once

// The workspace shell in an offscreen window over the real controller and the fake
// service, signed in as an administrator or an agent, driven by objectName.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

namespace quorvex::testing {

inline Json userWithRole(const QString& role)
{
    Json user = sampleUser(QStringLiteral("agent@sample.test"), role);
    user["extension_number"] = "1001";
    user["logo_url"] = ""; // no lookup of a host that is not there
    return user;
}

class ShellHarness {
public:
    ControllerFixture& f;
    std::unique_ptr<QQmlEngine> engine = makeQmlEngine();
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* shell = nullptr;

    explicit ShellHarness(ControllerFixture& fixture)
        : f(fixture)
    {
    }
    ~ShellHarness() { close(); }

    // Signs in with the role ("agent", "tenant_admin" ...) and shows the shell.
    bool signInAndShow(const QString& role, int width = 1200, int height = 800)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithRole(role));
        if (!f.controller->user())
            return false;
        f.settleRefreshReads();
        return show(width, height);
    }

    bool show(int width = 1200, int height = 800)
    {
        close();
        QObject* object = createQml(*engine,
                                    "ApplicationWindow { id: w; visible: true; required property QuorvexController controller\n"
                                    "  QuorvexWorkspaceShell { objectName: \"shellUnderTest\"; anchors.fill: parent; controller: w.controller } }",
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(f.controller)},
                                     {QStringLiteral("width"), width},
                                     {QStringLiteral("height"), height}});
        window.reset(qobject_cast<QQuickWindow*>(object));
        if (!window || !showAndWait(window.get()))
            return false;
        window->requestActivate();
        shell = findItem(window.get(), QStringLiteral("shellUnderTest"));
        // Home starts a full refresh as it shows: tests start once it has ended.
        return shell && QTest::qWaitFor([this] {
                   QQuickItem* home = item(QStringLiteral("dashboardTab"));
                   QObject* state = home ? home->property("dashboard").value<QObject*>() : nullptr;
                   return !state || !state->property("loading").toBool();
               }, 10000);
    }

    void close()
    {
        window.reset();
        shell = nullptr;
    }

    QQuickItem* item(const QString& name) const { return findItem(window.get(), name); }
    QList<QQuickItem*> items(const QString& name) const { return findItems(window.get(), name); }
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
    QString textOf(const QString& name) const { return itemText(window.get(), name); }
    // A text inside another named item (the labels of one navigation item).
    static QString textIn(QQuickItem* scope, const QString& name)
    {
        for (QQuickItem* child : scope->childItems()) {
            if (child->objectName() == name)
                return child->property("text").toString();
            const QString inner = textIn(child, name);
            if (!inner.isNull())
                return inner;
        }
        return {};
    }
    static QQuickItem* childNamed(QQuickItem* scope, const QString& name) { return findChildItem(scope, name); }

    // The navigation shown now (the rail or the bottom bar).
    QQuickItem* navigation() const
    {
        QQuickItem* rail = item(QStringLiteral("navigationRail"));
        return rail && rail->isVisible() ? rail : item(QStringLiteral("bottomNavigationBar"));
    }
    // The labels of the navigation items shown, in their order on screen.
    QStringList navLabels() const
    {
        QList<std::pair<qreal, QString>> placed;
        QQuickItem* nav = navigation();
        for (int tab = 0; nav && tab < 13; ++tab)
            if (QQuickItem* i = childNamed(nav, QStringLiteral("navItem%1").arg(tab)))
                placed.append({i->x() + i->y(), textIn(i, QStringLiteral("navLabel"))});
        std::sort(placed.begin(), placed.end());
        QStringList labels;
        for (const auto& [position, label] : placed)
            labels << label;
        return labels;
    }
    QQuickItem* navItem(int tab) const
    {
        QQuickItem* nav = navigation();
        return nav ? childNamed(nav, QStringLiteral("navItem%1").arg(tab)) : nullptr;
    }
    // The tab whose navigation item is highlighted, or -1.
    int highlightedTab() const
    {
        for (int tab = 0; tab < 13; ++tab)
            if (QQuickItem* i = navItem(tab); i && i->property("selected").toBool())
                return tab;
        return -1;
    }
    QQuickItem* currentPage() const { return qvariant_cast<QQuickItem*>(shell->property("currentPage")); }
    QString pageTitle() const
    {
        QQuickItem* page = currentPage();
        return page ? page->property("title").toString() : QString();
    }
    int selectedTab() const { return f.controller->selectedTab(); }

    bool click(const QString& name) { return clickItem(window.get(), item(name)); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }
    // Enter in a text field of the kit (its input is "<name>Input").
    void pressEnterIn(const QString& field)
    {
        if (QQuickItem* input = item(field + QStringLiteral("Input"))) {
            input->forceActiveFocus();
            QTest::keyClick(window.get(), Qt::Key_Return);
        }
    }
    // Resizes the window; true once the layout followed.
    bool resize(int width)
    {
        window->setWidth(width);
        return waitForLayout(window.get());
    }
};

} // namespace quorvex::testing
