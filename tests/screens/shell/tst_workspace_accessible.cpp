// The screens a staff member meets most, as a screen reader meets them, over the sample
// tenant signed in as its administrator: sign-in, Home, Calls, Voicemail, PBX, Me, the
// hub's Extensions and Queues, the extension and ring group sheets, a call ringing in and
// the call overlay in it, team chat's rooms and a room. Each is held to the rules of
// support/accessibility_walk.h, and what it shows is read: the call's party, timer,
// direction and quality, each message with its sender and time in the order shown, the
// rooms' unread counts, the headings; notices and a ringing call are announced.

#include "controller/controller_fixture.h"
#include "sample-service/sample_service.h"
#include "support/accessibility_walk.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include "shell_harness.h"

#include <QScopeGuard>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestWorkspaceAccessible : public QObject {
    Q_OBJECT

    ControllerFixture f;
    sample::SampleState state;
    std::unique_ptr<ShellHarness> h;

    // What the window reads now: no problem, and (printed) what is shown but not read.
    bool readsWell(QQuickWindow* window, const char* where)
    {
        if (!waitForLayout(window))
            return false;
        const QStringList problems = accessibilityProblems(window);
        const QStringList unread = unreadTexts(window);
        if (!unread.isEmpty())
            qInfo().noquote() << where << "shows texts a screen reader does not reach:\n  " + unread.join(QStringLiteral("\n  "));
        if (!problems.isEmpty())
            qWarning().noquote() << where << "\n" + problems.join(QLatin1Char('\n')) + "\n\n" + describeTree(window);
        return problems.isEmpty();
    }
    // The names of the tree's nodes, in order.
    static QStringList names(QQuickWindow* window)
    {
        QStringList out;
        for (const AccessibleNode& node : accessibleTree(window))
            out << node.iface->text(QAccessible::Name);
        return out;
    }
    static bool reads(QQuickWindow* window, const QString& text)
    {
        const QStringList all = names(window);
        return std::any_of(all.begin(), all.end(), [&](const QString& n) { return n.contains(text); });
    }
    bool showTab(int tab)
    {
        f.controller->setSelectedTab(tab);
        return waitForLayout(h->window.get());
    }

private Q_SLOTS:
    void initTestCase() { turnOnAccessibility(); }
    void cleanupTestCase() { turnOffAccessibility(); }
    void init()
    {
        f.setUp(this);
        state = sample::SampleState();
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.service->clearRoutes(); // the routes hold `state`
        f.tearDown();
    }

    void signIn()
    {
        std::unique_ptr<QQuickWindow> window(showInLoader(*h->engine, QStringLiteral("screens/auth/AuthScreen.qml"), f.controller, 1200, 800));
        QVERIFY(window);
        QVERIFY(readsWell(window.get(), "sign-in"));
        QVERIFY(typeInto(window.get(), findItem(window.get(), QStringLiteral("passwordFieldInput")), QStringLiteral("sample-admin-1")));
        QVERIFY(readsWell(window.get(), "sign-in, a password typed"));
    }

    void workspacePages()
    {
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("admin@sample.quorvex.test"), QStringLiteral("sample-admin-1"), true)));
        QVERIFY(h->show());
        QQuickWindow* w = h->window.get();
        struct Page {
            int tab;
            const char* name;
        };
        for (const Page& page : {Page{0, "Home"}, Page{1, "Calls"}, Page{2, "Voicemail"}, Page{8, "PBX"}, Page{7, "Me"},
                                 Page{5, "Extensions"}, Page{11, "Queues and groups"}}) {
            QVERIFY(showTab(page.tab));
            QVERIFY2(readsWell(w, page.name), page.name);
        }
        // Home's headings read with their text.
        QVERIFY(showTab(0));
        QVERIFY(reads(w, QStringLiteral("Recent calls")));
    }

    void adminSheets()
    {
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("admin@sample.quorvex.test"), QStringLiteral("sample-admin-1"), true)));
        QVERIFY(h->show());
        QQuickWindow* w = h->window.get();
        QVERIFY(showTab(5));
        QTRY_VERIFY(h->item(QStringLiteral("pbxHubRow_ext_1002Tap")));
        QVERIFY(h->click(QStringLiteral("pbxHubRow_ext_1002Tap")));
        QTRY_VERIFY(h->shown(QStringLiteral("ext_password")));
        QVERIFY(waitUntilSteady(w, h->item(QStringLiteral("ext_password"))));
        QVERIFY(readsWell(w, "extension sheet"));
        // The stored password is in no text item before it is shown.
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), QString());
        QVERIFY(h->click(QStringLiteral("sheetHeaderClose")));
        QTRY_VERIFY(!h->shown(QStringLiteral("ext_password")));

        // A ring group's sheet; saving it is announced.
        QVERIFY(showTab(11));
        QTRY_VERIFY(h->shown(QStringLiteral("pbxHubChip_rg")));
        QVERIFY(h->click(QStringLiteral("pbxHubChip_rg")));
        QTRY_VERIFY(h->item(QStringLiteral("pbxHubRow_rg_reception_downtownTap")));
        QVERIFY(h->click(QStringLiteral("pbxHubRow_rg_reception_downtownTap")));
        QTRY_VERIFY(h->shown(QStringLiteral("formSheetSubmit")));
        QVERIFY(waitUntilSteady(w, h->item(QStringLiteral("formSheetSubmit"))));
        QVERIFY(readsWell(w, "ring group sheet"));
        AccessibilityEvents events;
        QVERIFY(h->click(QStringLiteral("formSheetSubmit")));
        // One copy of the list: begin and end of two calls would walk two lists.
        const auto savingAnnounced = [&events] {
            const QStringList announced = events.announced();
            return std::any_of(announced.cbegin(), announced.cend(),
                               [](const QString& a) { return a.startsWith(QLatin1String("Updated Ring Group")); });
        };
        QTRY_VERIFY2(savingAnnounced(), qPrintable(events.announced().join(QLatin1Char('\n'))));
    }

    // A call rings in and is announced; in the call, the overlay reads who, how long, which
    // way and how well.
    void aCall()
    {
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("admin@sample.quorvex.test"), QStringLiteral("sample-admin-1"), true)));
        QVERIFY(h->show());
        QQuickWindow* w = h->window.get();
        AccessibilityEvents events;
        std::unique_ptr<FakeSipCall> call = f.ringIn(QStringLiteral("call-9196"), QStringLiteral("9196"));
        QTRY_VERIFY(h->shown(QStringLiteral("incomingCallCard")));
        QTRY_VERIFY2(events.announced().contains(QStringLiteral("Incoming call from Caller, 9196")),
                     qPrintable(events.announced().join(QLatin1Char('\n'))));
        QVERIFY(readsWell(w, "a call ringing in"));

        f.controller->answerIncomingCall(false);
        QTRY_VERIFY(h->shown(QStringLiteral("activeCallOverlay")));
        f.controller->call()->setCallQualitySample(qualitySample(4.3, 0, 3));
        QVERIFY(waitUntilSteady(w, h->item(QStringLiteral("hangupButton"))));
        QVERIFY(readsWell(w, "the call overlay"));
        // The overlay is a modal dialog named after the call, and the workspace beneath it (the
        // navigation, the page) is out of the tree while it shows.
        QAccessibleInterface* overlay = QAccessible::queryAccessibleInterface(h->item(QStringLiteral("activeCallOverlay")));
        QCOMPARE(overlay->role(), QAccessible::Dialog);
        QVERIFY(overlay->state().modal);
        QVERIFY2(overlay->text(QAccessible::Name).startsWith(QLatin1String("Call with ")), qPrintable(overlay->text(QAccessible::Name)));
        const auto navigationInTree = [w] {
            const QList<AccessibleNode> tree = accessibleTree(w);
            return std::any_of(tree.begin(), tree.end(), [](const AccessibleNode& node) {
                return node.iface->object() && node.iface->object()->objectName().startsWith(QLatin1String("navItem"));
            });
        };
        QVERIFY(!navigationInTree());
        for (const char* shown : {"callNumber", "callStatusPill", "directionPill", "qualityPill"}) {
            QQuickItem* item = h->item(QString::fromLatin1(shown));
            const QString text = item->property(item->property("label").isValid() ? "label" : "text").toString();
            QVERIFY2(!text.isEmpty() && reads(w, text), shown);
        }
        // The toggles say whether they are on.
        QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(h->item(QStringLiteral("muteTile")));
        QVERIFY(mute->state().checkable);
        QVERIFY(!mute->state().checked);
        QVERIFY(h->click(QStringLiteral("muteTile")));
        QTRY_VERIFY(mute->state().checked && mute->state().pressed);

        // Minimised, the workspace is back in the tree.
        QVERIFY(h->click(QStringLiteral("minimizeButton")));
        QTRY_VERIFY(!h->shown(QStringLiteral("activeCallOverlay")));
        QVERIFY(navigationInTree());
    }

    // Team chat: the rooms with their unread counts, a room's messages with sender and
    // time, in the order they are shown.
    void teamChat()
    {
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("admin@sample.quorvex.test"), QStringLiteral("sample-admin-1"), true)));
        QVERIFY(h->show());
        QQuickWindow* w = h->window.get();
        QVERIFY(showTab(0));
        QTRY_VERIFY(h->shown(QStringLiteral("shortcutChat")));
        QVERIFY(h->click(QStringLiteral("shortcutChat")));
        QTRY_VERIFY(h->item(QStringLiteral("teamChatRoomRowTap")));
        QVERIFY(readsWell(w, "team chat's rooms"));
        bool unreadSaid = false;
        for (QQuickItem* row : h->items(QStringLiteral("teamChatRoomRowTap"))) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(row);
            const int unread = row->parentItem()->property("unread").toInt();
            if (unread > 0) {
                QVERIFY2(i->text(QAccessible::Description).startsWith(QStringLiteral("%1 unread").arg(unread)),
                         qPrintable(i->text(QAccessible::Description)));
                unreadSaid = true;
            }
        }
        QVERIFY(unreadSaid);

        QVERIFY(h->click(QStringLiteral("teamChatRoomRowTap")));
        QTRY_VERIFY(h->item(QStringLiteral("teamChatBubbleTap")));
        QVERIFY(waitForLayout(w));
        QVERIFY(readsWell(w, "a team chat room"));
        // The messages read in the order they stand, each with its sender and time.
        QList<qreal> order;
        for (const AccessibleNode& node : accessibleTree(w)) {
            auto* item = qobject_cast<QQuickItem*>(node.iface->object());
            if (!item || item->objectName() != QLatin1String("teamChatBubbleTap"))
                continue;
            order << item->mapToScene(QPointF(0, 0)).y();
            QVERIFY2(node.iface->text(QAccessible::Name).contains(QLatin1String(": ")), qPrintable(node.iface->text(QAccessible::Name)));
        }
        QVERIFY(order.size() >= 2);
        QVERIFY(std::is_sorted(order.begin(), order.end()));
    }
};

QUORVEX_TEST_MAIN(TestWorkspaceAccessible)
#include "tst_workspace_accessible.moc"
