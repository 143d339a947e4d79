#pragma once

// One operations page shown on its own over the real controller (the fake service behind
// it), found and pressed by objectName as a user would: its items, texts, popups and the
// floating notice it shows.

#include "controller/controller_fixture.h"
#include "screens/shell/shell_harness.h"
#include "support/qml_harness.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

namespace quorvex::testing {

struct OpsPageHarness {
    ControllerFixture& f;
    std::unique_ptr<QQmlEngine> engine = makeQmlEngine();
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;

    explicit OpsPageHarness(ControllerFixture& fixture)
        : f(fixture)
    {
    }
    ~OpsPageHarness() { close(); }

    void signIn(const QString& role)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithRole(role));
        f.settleRefreshReads();
    }
    // The page of `file` (under screens/), whose root is named `name`.
    bool show(const QString& file, const QString& name, int width = 900, int height = 1400)
    {
        close();
        window = showInLoader(*engine, file, f.controller, width, height);
        if (!window)
            return false;
        window->requestActivate();
        page = findItem(window, name);
        return page != nullptr;
    }
    void close()
    {
        delete window;
        window = nullptr;
        page = nullptr;
    }

    QQuickItem* item(const QString& name) const { return findItem(window, name); }
    QString text(const QString& name) const { return itemText(window, name); }
    QQuickItem* childIn(const QString& scope, const QString& name) const
    {
        QQuickItem* s = item(scope);
        return s ? findChildItem(s, name) : nullptr;
    }
    QString textIn(const QString& scope, const QString& name) const
    {
        QQuickItem* i = childIn(scope, name);
        return i ? i->property("text").toString() : QStringLiteral("<missing %1 in %2>").arg(name, scope);
    }
    bool click(QQuickItem* i) const
    {
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        clickItem(window, i);
        return true;
    }
    bool click(const QString& name) const { return click(item(name)); }
    // A popup the page made (a sheet or a dialog), while it exists.
    QObject* popup(const QString& name) const { return page->findChild<QObject*>(name); }
    bool popupOpen(const QString& name) const
    {
        QObject* p = popup(name);
        return p && p->property("opened").toBool();
    }
    // The text of the floating notice on screen, or "".
    QString noticeShown() const
    {
        for (QQuickItem* i : findItems(window, QStringLiteral("floatingNoticeText")))
            if (i->isVisible())
                return i->property("text").toString();
        return QString();
    }
    // The shown items of that name, top to bottom (not those a list keeps for reuse, which
    // take no presses). Asking about a name no item has during the test fails it
    // (checkShownNames).
    QList<QQuickItem*> shown(const QString& name) const
    {
        QList<QQuickItem*> out;
        const QList<QQuickItem*> named = findItems(window, name);
        noteShownName(name, !named.isEmpty());
        for (QQuickItem* i : named)
            if (i->isVisible() && i->isEnabled())
                out << i;
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return out;
    }
    // No item of that name is made, or none is shown (asks for no such item, unlike `shown`).
    bool absent(const QString& name) const
    {
        if (!declaredObjectName(name))
            return false;
        for (QQuickItem* i : findItems(window, name))
            if (i->isVisible())
                return false;
        return true;
    }
    // The body of the last request sent there, as sent.
    QByteArray lastBody(const QByteArray& method, const QString& path) const
    {
        const auto sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? QByteArray() : sent.last().body;
    }
};

} // namespace quorvex::testing
