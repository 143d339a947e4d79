// The workspace shell over the real controller and the fake service: the navigation each
// role sees, sub-pages and their back bar, the fallback of a tab the user may not open, the
// rail and the bottom bar at the breakpoints, the keyboard, the badges, the pages' lifetime
// and the one-shot error as a floating message.

#include "controller/billing_area.h"
#include "screens/calling/calling_host.h"
#include "screens/calling/crm_caller_sheet_state.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "screens/shell/workspace_shell_state.h"
#include "services/sip_engine.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"
#include "theme/pbx_palette.h"
#include "widgets/sheet_catalog.h"

#include <QColor>
#include <QPointer>
#include <QJSValue>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestWorkspaceShell : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;

    // A call that rings in through the scripted agent and is answered: the overlay shows it.
    std::unique_ptr<FakeSipCall> answered(const QString& id)
    {
        std::unique_ptr<FakeSipCall> call = f.ringIn(id, QStringLiteral("1002"));
        if (!QTest::qWaitFor([this] { return f.controller->call()->incomingCallAlert().has_value(); }, 5000))
            return nullptr;
        f.controller->answerIncomingCall(false);
        return call;
    }
    // The far end hangs up.
    void end(FakeSipCall* call)
    {
        sip::SipCallEvent event;
        event.state = sip::SipCallState::Ended;
        event.originator = sip::SipOriginator::Remote;
        f.sipUa->listener->callStateChanged(call, event);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    void navigationItemsFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("labels");
        const QStringList admin{"Home", "Calls", "Voicemail", "PBX", "Me"};
        QTest::newRow("tenant administrator") << "tenant_admin" << admin;
        QTest::newRow("super administrator") << "super_admin" << admin;
        QTest::newRow("agent") << "agent" << QStringList{"Home", "Calls", "Voicemail", "Me"};
    }
    void navigationItemsFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, labels);
        QVERIFY(h->signInAndShow(role));
        QCOMPARE(h->navLabels(), labels);
        // The same items in the bottom bar.
        h->resize(600);
        QTRY_VERIFY(h->shown(QStringLiteral("bottomNavigationBar")));
        QCOMPARE(h->navLabels(), labels);
        QCOMPARE(h->highlightedTab(), 0);
        QCOMPARE(h->pageTitle(), QStringLiteral("Home"));
    }

    // Where a stored tab lands: the page shown, the item highlighted, the back bar, and
    // where the back bar and the back action (Escape) go.
    void storedTabs_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("highlighted"); // the tab of the highlighted item
        QTest::addColumn<QString>("backParent"); // empty: no back bar
        QTest::addColumn<int>("backGoesTo");     // -1: the back action selects nothing
        QTest::newRow("admin on call routing") << "tenant_admin" << 10 << "Call routing" << 8 << "PBX" << 8;
        QTest::newRow("admin on reports") << "tenant_admin" << 6 << "Reports" << 8 << "PBX" << 8;
        QTest::newRow("admin on billing") << "reseller_admin" << 4 << "Billing" << 8 << "PBX" << 8;
        QTest::newRow("admin on more") << "tenant_admin" << 12 << "More" << 8 << "PBX" << 8;
        QTest::newRow("agent on my activity") << "agent" << 6 << "My activity" << 0 << "Home" << 0;
        QTest::newRow("agent on live calls falls back") << "agent" << 3 << "Home" << 0 << "" << -1;
        QTest::newRow("agent on PBX falls back") << "agent" << 8 << "Home" << 0 << "" << -1;
        QTest::newRow("index past the table") << "tenant_admin" << 13 << "Home" << 0 << "" << -1;
        QTest::newRow("negative index") << "tenant_admin" << -1 << "Home" << 0 << "" << -1;
        QTest::newRow("admin on PBX") << "tenant_admin" << 8 << "PBX" << 8 << "" << 0;
        QTest::newRow("agent on calls") << "agent" << 1 << "Calls" << 1 << "" << 0;
        QTest::newRow("agent on voicemail") << "agent" << 2 << "Voicemail" << 2 << "" << 0;
        QTest::newRow("agent on me") << "agent" << 7 << "Me" << 7 << "" << 0;
        QTest::newRow("admin on home") << "tenant_admin" << 0 << "Home" << 0 << "" << -1;
    }
    void storedTabs()
    {
        QFETCH(QString, role);
        QFETCH(int, stored);
        QFETCH(QString, title);
        QFETCH(int, highlighted);
        QFETCH(QString, backParent);
        QFETCH(int, backGoesTo);
        QVERIFY(h->signInAndShow(role));
        QSignalSpy drawn(h->window.get(), &QQuickWindow::frameSwapped);
        f.controller->setSelectedTab(stored);
        QTRY_COMPARE(h->pageTitle(), title);
        QCOMPARE(h->highlightedTab(), highlighted);
        QCOMPARE(h->shown(QStringLiteral("backBar")), !backParent.isEmpty());
        if (!backParent.isEmpty()) {
            // The back bar is in its place once a frame with the new page is drawn (a page
            // that takes a while to make leaves the column unplaced until then).
            QTRY_VERIFY(!drawn.isEmpty());
            QCOMPARE(h->textOf(QStringLiteral("backBarParent")), backParent);
            QCOMPARE(h->textOf(QStringLiteral("backBarTitle")), title);
            h->click(QStringLiteral("backBar"));
            QCOMPARE(h->selectedTab(), backGoesTo);
            f.controller->setSelectedTab(stored);
        }
        // The stored value is never changed by showing another page for it.
        QCOMPARE(h->selectedTab(), stored);
        h->key(Qt::Key_Escape);
        QCOMPARE(h->selectedTab(), backGoesTo < 0 ? stored : backGoesTo);
    }

    void theAvatarSelectsMe()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QCOMPARE(h->textOf(QStringLiteral("appBarAvatarLetter")), QStringLiteral("S"));
        h->click(QStringLiteral("appBarAvatar"));
        QCOMPARE(h->selectedTab(), 7);
        QTRY_COMPARE(h->pageTitle(), QStringLiteral("Me"));
        QCOMPARE(h->highlightedTab(), 7);
        // The Me tab itself, handed the shell's forwarding action.
        QTRY_VERIFY(h->item(QStringLiteral("settingsTab")));
        QTRY_VERIFY(h->item(QStringLiteral("forwardingRow")));
        h->click(QStringLiteral("forwardingRow"));
        QTRY_VERIFY(h->window->findChild<QObject*>(QStringLiteral("callForwardingSheet")));
    }

    void theAppBarShowsTheTenantAndThePhoneStatus()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QCOMPARE(h->textOf(QStringLiteral("appBarTenantName")), QStringLiteral("Northwind"));
        f.controller->setRegisteredExtension(QStringLiteral("1001"));
        const QString word = WorkspaceShellState::phoneStatusWordOf(f.controller->sipStatusName());
        QTRY_COMPARE(h->textOf(QStringLiteral("appBarPhoneStatusLine")), QStringLiteral("Ext 1001 · ") + word);
    }

    // The chip shows the controller's do-not-disturb and toggles it; a refusal turns it
    // back, and the controller's text floats up once.
    void theDndChipTogglesThroughTheController()
    {
        Json own{{"id", "ext_1001"}, {"extension_number", "1001"}, {"dnd_enabled", false}, {"call_waiting", true}};
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(Json::array({own})));
        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001/features"), Reply::json(own));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QCOMPARE(h->textOf(QStringLiteral("dndChipLabel")), QStringLiteral("Available"));
        QCOMPARE(h->item(QStringLiteral("dndChipIcon"))->property("name").toString(), QStringLiteral("check_circle"));
        h->click(QStringLiteral("dndChip"));
        QVERIFY(f.controller->dndEnabled()); // shown at once
        QCOMPARE(h->textOf(QStringLiteral("dndChipLabel")), QStringLiteral("DND"));
        QCOMPARE(h->item(QStringLiteral("dndChipIcon"))->property("name").toString(), QStringLiteral("do_not_disturb"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/extensions/ext_1001/features")), 1);
        const Json sent = f.service->requestsTo("PUT", QStringLiteral("/api/extensions/ext_1001/features")).last().json();
        QCOMPARE(sent.value("dnd_enabled", false), true);

        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001/features"), Reply::text(500, "{}"));
        h->click(QStringLiteral("dndChip"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/extensions/ext_1001/features")), 2);
        QTRY_COMPARE(h->textOf(QStringLiteral("dndChipLabel")), QStringLiteral("DND"));
        QTRY_COMPARE(h->textOf(QStringLiteral("floatingNoticeText")),
                     QStringLiteral("Could not save call settings. Nothing was changed."));
    }

    // The Me badge counts unread messages and unread staff chat together.
    void theMeBadgeSumsMessagesAndStaffChat()
    {
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        const Json threads = Json::array({Json{{"id", "t1"}, {"unread_count", 2}}, Json{{"id", "t2"}, {"unread_count", 1}}});
        f.service->on("GET", QStringLiteral("/api/messages/threads"), Reply::json(Json{{"threads", threads}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 3);
        QTRY_COMPARE(f.controller->unreadMessagesCount(), 3);
        QTRY_COMPARE(ShellHarness::textIn(h->navItem(7), QStringLiteral("navBadgeText")), QStringLiteral("6"));
        // Read elsewhere: the badge follows.
        f.service->on("GET", QStringLiteral("/api/messages/threads"), Reply::json(Json{{"threads", Json::array()}}));
        QCoro::waitFor(f.controller->fetchMessageThreads());
        QTRY_COMPARE(ShellHarness::textIn(h->navItem(7), QStringLiteral("navBadgeText")), QStringLiteral("3"));
    }

    // The rail from 840 wide (labels beside the icons from 1180), the bottom bar below it,
    // following the window as it is resized.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("mode");
        QTest::newRow("839") << 839 << "bar";
        QTest::newRow("840") << 840 << "compact";
        QTest::newRow("1179") << 1179 << "compact";
        QTest::newRow("1180") << 1180 << "extended";
        QTest::newRow("420") << 420 << "bar";
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, mode);
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin"), 1000));
        h->resize(width);
        QTRY_COMPARE(h->shell->property("navigationMode").toString(), mode);
        const bool bar = mode == QLatin1String("bar");
        QCOMPARE(h->shown(QStringLiteral("bottomNavigationBar")), bar);
        QCOMPARE(h->shown(QStringLiteral("navigationRail")), !bar);
        QCOMPARE(h->shown(QStringLiteral("navigationRailDivider")), !bar);
        QQuickItem* body = h->item(QStringLiteral("workspaceBody"));
        QQuickItem* nav = h->navigation();
        if (bar) {
            QCOMPARE(nav->height(), 66.0);
            QCOMPARE(body->x(), 0.0);
            // The body ends where the bar begins.
            QCOMPARE(body->mapToScene({0, body->height()}).y(), nav->mapToScene({0, 0}).y());
        } else {
            QCOMPARE(body->x(), nav->width() + 1);
            QCOMPARE(body->width(), qreal(width) - nav->width() - 1);
        }
        // The page stays the same through the change of layout.
        QCOMPARE(h->pageTitle(), QStringLiteral("Home"));
        QCOMPARE(h->items(QStringLiteral("workspacePage")).size(), 1);
    }

    void keyboardSelectsNavigationItems()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        // Ctrl+1 to Ctrl+4 are the four items; Ctrl+5 has none.
        h->key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 7);
        h->key(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 1);
        h->key(Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 1);
        h->key(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 0);

        // Tab reaches the items; the arrows move between them (round the ends); Enter and
        // Space select.
        QQuickItem* home = h->navItem(0);
        bool reached = false;
        for (int i = 0; i < 20 && !reached; ++i) {
            h->key(Qt::Key_Tab);
            reached = home->hasActiveFocus();
        }
        QVERIFY2(reached, "Tab never reached the first navigation item");
        h->key(Qt::Key_Down);
        QVERIFY(h->navItem(1)->hasActiveFocus());
        h->key(Qt::Key_Up);
        h->key(Qt::Key_Up);
        QVERIFY(h->navItem(7)->hasActiveFocus());
        h->key(Qt::Key_Return);
        QCOMPARE(h->selectedTab(), 7);
        h->key(Qt::Key_Down);
        QVERIFY(home->hasActiveFocus());
        h->key(Qt::Key_Right);
        h->key(Qt::Key_Space);
        QCOMPARE(h->selectedTab(), 1);
        QCOMPARE(h->selectedTab(), 1);

        // A click selects without keeping the keys: the dialer it opens takes the digits.
        clickItem(h->window.get(), h->navItem(0));
        QCOMPARE(h->selectedTab(), 0);
        QTRY_VERIFY(!h->window->findChild<DialerTabState*>()); // the last one has faded out
        clickItem(h->window.get(), h->navItem(1));
        QCOMPARE(h->selectedTab(), 1);
        DialerTabState* dialer = nullptr;
        QTRY_VERIFY((dialer = h->window->findChild<DialerTabState*>()));
        QTest::keyClick(h->window.get(), '5');
        QTest::keyClick(h->window.get(), '0');
        QTRY_COMPARE(dialer->dialed(), QStringLiteral("50"));

        // An administrator's fourth item is PBX.
        h->close();
        QCoro::waitFor(f.controller->logout());
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin")));
        h->key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 8);
        h->key(Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(h->selectedTab(), 7);
    }

    // A page lives while its tab is selected: a notification keeps it, another tab replaces
    // it (the old one goes after the cross-fade).
    void aPageLivesWhileItsTabIsSelected()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin")));
        QPointer<QQuickItem> home = h->currentPage();
        QVERIFY(home);
        f.controller->toggleThemeMode(); // a notification of another area
        f.controller->setSelectedTab(0); // the same tab stored again
        QCOMPARE(h->currentPage(), home.data());
        f.controller->setSelectedTab(12);
        QPointer<QQuickItem> more = h->currentPage();
        QVERIFY(more && more != home);
        QCOMPARE(h->pageTitle(), QStringLiteral("More"));
        QTRY_VERIFY(!home);
        QCOMPARE(h->items(QStringLiteral("workspacePage")).size(), 1);
        QTRY_VERIFY(h->item(QStringLiteral("pbxMoreTab")));
        f.controller->setSelectedTab(1);
        QCOMPARE(h->pageTitle(), QStringLiteral("Calls"));
        QTRY_VERIFY(!more);
        QTRY_VERIFY(h->item(QStringLiteral("dialerTab")));
    }

    void badgesShowCountsAboveZero()
    {
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        f.service->on("GET", QStringLiteral("/api/voicemails"),
                      Reply::json(Json::array({Json{{"id", "v1"}, {"is_read", false}}, Json{{"id", "v2"}, {"is_read", true}}})));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 3);
        QTRY_COMPARE(f.controller->billing()->unreadVoicemailCount(), 1);
        QTRY_VERIFY(ShellHarness::childNamed(h->navItem(7), QStringLiteral("navBadge"))->isVisible());
        QCOMPARE(ShellHarness::textIn(h->navItem(7), QStringLiteral("navBadgeText")), QStringLiteral("3"));
        QVERIFY(ShellHarness::childNamed(h->navItem(2), QStringLiteral("navBadge"))->isVisible());
        QCOMPARE(ShellHarness::textIn(h->navItem(2), QStringLiteral("navBadgeText")), QStringLiteral("1"));
        // A count of 0 shows no badge.
        QVERIFY(!ShellHarness::childNamed(h->navItem(1), QStringLiteral("navBadge"))->isVisible());
        QVERIFY(!ShellHarness::childNamed(h->navItem(0), QStringLiteral("navBadge"))->isVisible());
    }

    // A two-digit count keeps clear of its item's label in every layout of the navigation.
    void aTwoDigitBadgeKeepsClearOfTheLabel_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("extended rail") << 1200;
        QTest::newRow("compact rail") << 900;
        QTest::newRow("bottom bar") << 420;
    }
    void aTwoDigitBadgeKeepsClearOfTheLabel()
    {
        QFETCH(int, width);
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 12}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent"), width, 800));
        QTRY_COMPARE(ShellHarness::textIn(h->navItem(7), QStringLiteral("navBadgeText")), QStringLiteral("12"));
        QQuickItem* badge = ShellHarness::childNamed(h->navItem(7), QStringLiteral("navBadge"));
        QQuickItem* label = ShellHarness::childNamed(h->navItem(7), QStringLiteral("navLabel"));
        QVERIFY(badge && label && badge->isVisible());
        // The label's text as drawn: centred under the icon, or from the start beside it.
        const qreal textWidth = std::min(label->property("implicitWidth").toReal(), label->width());
        const bool centred = label->property("horizontalAlignment").toInt() == Qt::AlignHCenter;
        const qreal textX = centred ? (label->width() - textWidth) / 2 : 0;
        const QRectF text = label->mapRectToScene(QRectF(textX, 0, textWidth, label->height()));
        const QRectF bubble = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
        QVERIFY2(!text.adjusted(-2, -2, 2, 2).intersects(bubble), qPrintable(QStringLiteral("badge %1,%2 %3x%4 on label %5,%6 %7x%8")
                                                                     .arg(bubble.x()).arg(bubble.y()).arg(bubble.width()).arg(bubble.height())
                                                                     .arg(text.x()).arg(text.y()).arg(text.width()).arg(text.height())));
    }

    // The controller's one-shot error shows once as a floating message and is taken; a
    // second one replaces the first.
    void theLastActionErrorShowsOnce()
    {
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v1"), Reply::text(500, "{}"));
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v2"), Reply::json(500, Json{{"error", "Voicemail is locked"}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QCoro::waitFor(f.controller->billing()->deleteVoicemail(QStringLiteral("v1")));
        // Not during the controller's notification: a step later.
        QVERIFY(f.controller->lastActionError().has_value());
        QTRY_VERIFY(!f.controller->lastActionError().has_value());
        QTRY_COMPARE(h->textOf(QStringLiteral("floatingNoticeText")),
                     QStringLiteral("Could not delete this voicemail. It is still in your list."));
        // What was queued with it has run by the next frame drawn.
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(h->items(QStringLiteral("floatingNoticeText")).size(), 1);

        QCoro::waitFor(f.controller->billing()->deleteVoicemail(QStringLiteral("v2")));
        QTRY_COMPARE(h->textOf(QStringLiteral("floatingNoticeText")), QStringLiteral("Voicemail is locked"));
        QTRY_COMPARE(h->items(QStringLiteral("floatingNoticeText")).size(), 1);

        // Shown once: later notifications bring nothing back.
        f.controller->toggleThemeMode();
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(h->items(QStringLiteral("floatingNoticeText")).size(), 1);

        // On a narrow window it floats above the bottom bar, not over it.
        h->resize(600);
        QTRY_VERIFY(h->shown(QStringLiteral("bottomNavigationBar")));
        QQuickItem* text = h->item(QStringLiteral("floatingNoticeText"));
        QTRY_VERIFY(text->mapToScene({0, text->height()}).y()
                    < h->item(QStringLiteral("bottomNavigationBar"))->mapToScene({0, 0}).y());
    }

    // An error left while the shell is not on screen stays with the controller.
    void anErrorBeforeTheShellIsLeftAlone()
    {
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v1"), Reply::text(500, "{}"));
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithRole(QStringLiteral("agent")));
        f.settleRefreshReads();
        QCoro::waitFor(f.controller->billing()->deleteVoicemail(QStringLiteral("v1")));
        QVERIFY(f.roundTrip());
        QVERIFY(f.controller->lastActionError().has_value());
    }

    // A ringing call lies over the top of the page: the page stays where it was, under the
    // pointer, while the banner comes and goes.
    void aRingingCallDoesNotMoveThePage()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin")));
        QQuickItem* page = h->item(QStringLiteral("pageSwitcher"));
        QVERIFY(page);
        const QRectF before = page->mapRectToScene(page->boundingRect());
        f.controller->call()->setIncomingCallAlert(IncomingCallAlert{QStringLiteral("c2"), QStringLiteral("Ann"),
                                                                     QStringLiteral("1004"), QString()});
        QTRY_VERIFY(h->shown(QStringLiteral("incomingCallCard")));
        QQuickItem* card = h->item(QStringLiteral("incomingCallCard"));
        QCOMPARE(page->mapRectToScene(page->boundingRect()), before);
        // Over the page's top, not beside or below it.
        const QRectF over = card->mapRectToScene(card->boundingRect());
        QVERIFY2(before.intersects(over), "the banner lies over the page");
        f.controller->call()->setIncomingCallAlert(std::nullopt);
        QTRY_VERIFY(!h->shown(QStringLiteral("incomingCallCard")));
        QCOMPARE(page->mapRectToScene(page->boundingRect()), before);
    }

    // The banner follows the controller's network warning: hidden while "ok", red when
    // offline, amber when reconnecting or slow, with as many bars lit as the warning says.
    void networkBannerFollowsTheWarning_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<std::optional<CallQualitySample>>("quality");
        QTest::addColumn<QString>("title"); // empty: no banner
        QTest::addColumn<int>("bars");
        QTest::addColumn<QColor>("tone");
        QTest::addColumn<QString>("icon");
        const std::optional<CallQualitySample> none;
        QTest::newRow("ok") << false << false << std::optional(qualitySample(4.3, 0, 5, 40)) << "" << 4 << QColor() << "";
        QTest::newRow("offline") << true << false << none << "No Internet Connection" << 1 << StatusTone::critical()
                                 << "wifi_off";
        QTest::newRow("reconnecting") << false << true << none << "Reconnecting SIP Audio..." << 2
                                      << StatusTone::warning() << "network_check";
        QTest::newRow("slow") << false << false << std::optional(qualitySample(4.3, 2.5, 5, 40))
                              << "Slow Network (40ms • 2.5% loss)" << 2 << StatusTone::warning() << "network_check";
        QTest::newRow("slow, one bar") << false << false << std::optional(qualitySample(2.9, 12.3, 5, 40))
                                       << "Slow Network (40ms • 12.3% loss)" << 1 << StatusTone::warning() << "network_check";
    }
    void networkBannerFollowsTheWarning()
    {
        QFETCH(bool, offline);
        QFETCH(bool, connecting);
        QFETCH(std::optional<CallQualitySample>, quality);
        QFETCH(QString, title);
        QFETCH(int, bars);
        QFETCH(QColor, tone);
        QFETCH(QString, icon);
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin")));
        // Where the page starts before any warning: the banner must not move it.
        QQuickItem* page = h->item(QStringLiteral("pageSwitcher"));
        const qreal pageTop = page->mapToScene({0, 0}).y();
        f.connectivity->current = QList<ConnectivityKind>{ConnectivityKind::Wifi};
        f.controller->_startNetworkSwitchMonitor();
        QTRY_VERIFY(f.controller->connectivityKnown());
        if (offline)
            f.connectivity->change({ConnectivityKind::None});
        if (connecting) {
            f.startSipRegistration(QStringLiteral("1001"));
        } else if (f.controller->sipStatus() == SipRegStatus::connecting) {
            f.reportSipRegistered();
        }
        // A quality sample reaches the banner through the call's own notification.
        f.controller->call()->setCallQualitySample(quality);

        QTRY_COMPARE(h->shown(QStringLiteral("networkHealthBanner")), !title.isEmpty());
        if (title.isEmpty())
            return;
        QCOMPARE(h->textOf(QStringLiteral("networkHealthTitle")), title);
        QCOMPARE(h->textOf(QStringLiteral("networkHealthDetail")), f.controller->networkWarning().detail);
        QCOMPARE(h->item(QStringLiteral("networkHealthIcon"))->property("name").toString(), icon);
        QCOMPARE(h->item(QStringLiteral("networkHealthTitle"))->property("color").value<QColor>(), tone);
        int lit = 0;
        for (int i = 1; i <= 4; ++i)
            lit += h->item(QStringLiteral("signalBar%1").arg(i))->property("lit").toBool() ? 1 : 0;
        QCOMPARE(lit, bars);
        // It stands under the page: the page's top stays where it was, and the page ends
        // where the banner begins, once the layout placed it.
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(page->mapToScene({0, 0}).y(), pageTop);
        QQuickItem* banner = h->item(QStringLiteral("networkHealthBanner"));
        QTRY_COMPARE(banner->mapToScene({0, 0}).y(), page->mapToScene({0, page->height()}).y());
    }

    void nothingShowsWithoutAUser()
    {
        QVERIFY(h->show());
        QVERIFY(!h->shown(QStringLiteral("workspaceFrame")));
        QVERIFY(!h->currentPage());
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithRole(QStringLiteral("agent")));
        QTRY_VERIFY(h->shown(QStringLiteral("workspaceFrame")));
        QCOMPARE(h->navLabels().size(), 4);
        QTRY_COMPARE(h->pageTitle(), QStringLiteral("Home"));
        // Signed out: the page goes with the user.
        QCoro::waitFor(f.controller->logout());
        QTRY_VERIFY(!h->currentPage());
        QVERIFY(!h->shown(QStringLiteral("workspaceFrame")));
    }

    // A call in progress, by the keyboard alone: the overlay's security pill and CRM line
    // take the focus with their ring and open their sheets on Enter; minimised, the call
    // bar takes it and Enter expands the overlay again.
    void keyboardWorksTheCallControls()
    {
        f.service->on("GET", QStringLiteral("/api/mobile/crm/lookup"),
                      Reply::json(Json{{"number", "+15550100"}, {"matched", true}, {"contact_name", "Dana Cole"},
                                       {"company", "Acme Dental"}, {"notes", Json::array()}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QVERIFY(QTest::qWaitForWindowActive(h->window.get()));
        std::unique_ptr<FakeSipCall> sip = answeredCall(f, QStringLiteral("+15550100"));
        QVERIFY(sip);
        QTRY_VERIFY(h->shown(QStringLiteral("activeCallOverlay")));

        QQuickItem* pill = tabTo(h->window.get(), QStringLiteral("securityPillTap"), 40);
        QVERIFY(pill);
        QVERIFY(focusRingShown(pill));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_VERIFY(h->window->findChild<QObject*>(QStringLiteral("securityVerificationDialog")));
        pressKey(h->window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h->window->findChild<QObject*>(QStringLiteral("securityVerificationDialog")));

        // What the CRM knows of the caller shows as the overlay's CRM line.
        QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("+15550100")));
        QTRY_VERIFY(h->shown(QStringLiteral("crmLine")));
        QQuickItem* crm = tabTo(h->window.get(), QStringLiteral("crmLineTap"), 40);
        QVERIFY(crm);
        QVERIFY(focusRingShown(crm));
        pressKey(h->window.get(), Qt::Key_Space);
        CrmCallerSheetState* sheet = nullptr;
        QTRY_VERIFY((sheet = h->window->findChild<CrmCallerSheetState*>()));
        QCOMPARE(sheet->number(), QStringLiteral("+15550100"));
        pressKey(h->window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h->window->findChild<CrmCallerSheetState*>());

        QVERIFY(tabTo(h->window.get(), QStringLiteral("minimizeButton"), 40, true));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_VERIFY(h->shown(QStringLiteral("minimizedCallBar")));
        QTRY_VERIFY(!h->shown(QStringLiteral("activeCallOverlay")));
        QQuickItem* bar = tabTo(h->window.get(), QStringLiteral("minimizedCallBarTap"), 40);
        QVERIFY(bar);
        QVERIFY(focusRingShown(bar));
        pressKey(h->window.get(), Qt::Key_Enter);
        QTRY_VERIFY(h->shown(QStringLiteral("activeCallOverlay")));
    }

    // While the call overlay is up it holds the keyboard: it takes the focus, Tab and
    // Shift+Tab go round its own controls only (Mute, Hold and End among them), Escape
    // minimises it and leaves the page under it where it was, and the focus goes back.
    void theCallOverlayHoldsTheKeyboard()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        f.controller->setSelectedTab(1);
        QTRY_COMPARE(h->pageTitle(), QStringLiteral("Calls"));
        QQuickItem* overlay = h->item(QStringLiteral("activeCallOverlay"));
        QVERIFY(overlay);
        std::unique_ptr<FakeSipCall> sip = answered(QStringLiteral("call-1"));
        QVERIFY(sip);
        QTRY_VERIFY(overlay->isVisible());
        QTRY_COMPARE(h->window->activeFocusItem(), h->item(QStringLiteral("minimizeButton")));

        const auto inOverlay = [overlay](QQuickItem* item) {
            for (QQuickItem* i = item; i; i = i->parentItem())
                if (i == overlay)
                    return true;
            return false;
        };
        QStringList reached;
        for (int i = 0; i < 40; ++i) {
            h->key(Qt::Key_Tab);
            QQuickItem* focused = h->window->activeFocusItem();
            QVERIFY2(inOverlay(focused), qPrintable(QStringLiteral("Tab left the overlay for ") + (focused ? focused->objectName() : QStringLiteral("nothing"))));
            reached << focused->objectName();
        }
        for (const char* control : {"muteTile", "holdTile", "dtmfTile", "hangupButton", "minimizeButton", "securityPillTap"})
            QVERIFY2(reached.contains(QLatin1String(control)), control);
        // In reading order, and round: after End comes Minimize again, and back.
        const int end = reached.indexOf(QStringLiteral("hangupButton"));
        QCOMPARE(reached.value(end + 1), QStringLiteral("minimizeButton"));
        QVERIFY(reached.indexOf(QStringLiteral("muteTile")) < reached.indexOf(QStringLiteral("holdTile")));
        QTRY_COMPARE(h->window->activeFocusItem()->objectName(), reached.last());
        while (h->window->activeFocusItem() != h->item(QStringLiteral("minimizeButton")))
            h->key(Qt::Key_Tab);
        h->key(Qt::Key_Backtab);
        QCOMPARE(h->window->activeFocusItem(), h->item(QStringLiteral("hangupButton")));

        // Space on a focused tile works it.
        while (h->window->activeFocusItem() != h->item(QStringLiteral("muteTile")))
            h->key(Qt::Key_Tab);
        h->key(Qt::Key_Space);
        QVERIFY(f.controller->call()->activeCall()->isMuted);

        // Escape minimises the overlay; the page under it stays.
        h->key(Qt::Key_Escape);
        QVERIFY(!f.controller->call()->callOverlayExpanded());
        QVERIFY(f.controller->call()->activeCall());
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(h->selectedTab(), 1);
        QVERIFY(!inOverlay(h->window->activeFocusItem()));
        // With the overlay gone, Escape is the back action again.
        h->key(Qt::Key_Escape);
        QCOMPARE(h->selectedTab(), 0);
    }

    // What changes during a call moves no control: a highlighted tile whose label wraps,
    // the first tone sent, and the first quality sample leave every tile where it was; on a
    // narrow window 11 tiles make rows of 4, 4 and 3.
    void theControlsStayPut()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent"), 420, 1400));
        std::unique_ptr<FakeSipCall> sip = answered(QStringLiteral("call-1"));
        QVERIFY(sip);
        QQuickItem* overlay = h->item(QStringLiteral("activeCallOverlay"));
        QTRY_VERIFY(overlay->isVisible());
        const QStringList tiles{QStringLiteral("muteTile"), QStringLiteral("holdTile"), QStringLiteral("transferTile"),
                                QStringLiteral("recordTile"), QStringLiteral("dtmfTile"), QStringLiteral("crmNoteTile")};
        const auto places = [this, &tiles] {
            h->window->grabWindow(); // laid out
            QList<QPointF> out;
            for (const QString& name : tiles)
                out << h->item(name)->mapToScene({0, 0});
            return out;
        };
        const QList<QPointF> before = places();
        // Rows of 4, 4 and 3: the CRM note is not alone on its row.
        QCOMPARE(h->item(QStringLiteral("crmNoteTile"))->mapToScene({0, 0}).y(),
                 h->item(QStringLiteral("dtmfTile"))->mapToScene({0, 0}).y());
        QVERIFY(h->item(QStringLiteral("transferTile"))->mapToScene({0, 0}).y() > before.first().y());

        QQuickItem* transfer = h->item(QStringLiteral("transferTile"));
        clickItem(h->window.get(), transfer);
        QTRY_VERIFY(transfer->property("active").toBool());
        f.controller->sendDtmf(QStringLiteral("5"));
        QTRY_VERIFY(h->shown(QStringLiteral("dtmfRecord")));
        f.controller->call()->setCallQualitySample(qualitySample(4.4, 0, 5, 40));
        QTRY_VERIFY(h->shown(QStringLiteral("qualityPill")));
        QCOMPARE(places(), before);
    }

    // A new call's overlay starts at the top, whatever the last one was scrolled to.
    void aNewCallStartsAtTheTop()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent"), 1200, 500));
        std::unique_ptr<FakeSipCall> first = answered(QStringLiteral("call-1"));
        QVERIFY(first);
        QQuickItem* scroller = h->item(QStringLiteral("overlayScroller"));
        QTRY_VERIFY(scroller->isVisible());
        QTRY_VERIFY(scroller->property("contentHeight").toDouble() > scroller->height() + 200);
        scroller->setProperty("contentY", 200);
        end(first.get());
        QTRY_VERIFY(!f.controller->call()->activeCall());
        std::unique_ptr<FakeSipCall> second = answered(QStringLiteral("call-2"));
        QVERIFY(second);
        QTRY_VERIFY(scroller->isVisible());
        QCOMPARE(scroller->property("contentY").toDouble(), 0.0);
    }

    // A slot's request for another subsystem's sheet opens it over the shell.
    void theCallOverlayAsksForOtherSheets()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QQuickItem* overlay = h->item(QStringLiteral("activeCallOverlay"));
        QVERIFY(overlay);
        const QVariantMap args{{QStringLiteral("number"), QStringLiteral("+15550100")}, {QStringLiteral("callUuid"), QStringLiteral("c-1")}};
        QVERIFY(QMetaObject::invokeMethod(overlay, "sheetRequested", Q_ARG(int, SheetCatalog::CrmCaller), Q_ARG(QVariant, args)));
        CrmCallerSheetState* crm = nullptr;
        QTRY_VERIFY((crm = h->window->findChild<CrmCallerSheetState*>()));
        QCOMPARE(crm->number(), QStringLiteral("+15550100"));
        QCOMPARE(crm->callUuid(), QStringLiteral("c-1"));
    }
};

QUORVEX_TEST_MAIN(TestWorkspaceShell)
#include "tst_workspace_shell.moc"
