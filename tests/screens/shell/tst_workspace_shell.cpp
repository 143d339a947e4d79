// The workspace shell over the real controller and the fake service: the navigation each
// role sees, sub-pages and their back bar, the fallback of a tab the user may not open, the
// rail and the bottom bar at the breakpoints, the keyboard, the badges, the pages' lifetime
// and the one-shot error as a floating message.

#include "screens/dialer/dialer_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "screens/shell/workspace_shell_state.h"
#include "services/sip_engine.h"
#include "theme/pbx_palette.h"
#include "support/test_main.h"

#include <QColor>
#include <QPointer>
#include <QJSValue>
#include <QQuickItem>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestWorkspaceShell : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;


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
        f.controller->setSelectedTab(stored);
        QTRY_COMPARE(h->pageTitle(), title);
        QCOMPARE(h->highlightedTab(), highlighted);
        QCOMPARE(h->shown(QStringLiteral("backBar")), !backParent.isEmpty());
        if (!backParent.isEmpty()) {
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
        f.controller->setSelectedTab(2);
        QPointer<QQuickItem> voicemail = h->currentPage();
        QVERIFY(voicemail && voicemail != home);
        QCOMPARE(h->pageTitle(), QStringLiteral("Voicemail"));
        QTRY_VERIFY(!home);
        QCOMPARE(h->items(QStringLiteral("workspacePage")).size(), 1);
        // Its title, on an empty page, until the tab's page lands.
        QCOMPARE(h->textOf(QStringLiteral("workspacePageTitle")), QStringLiteral("Voicemail"));
        QVERIFY(h->shown(QStringLiteral("workspacePageTitle")));
        // A landed page replaces the title.
        f.controller->setSelectedTab(1);
        QCOMPARE(h->pageTitle(), QStringLiteral("Calls"));
        QTRY_VERIFY(!voicemail);
        QTRY_VERIFY(h->item(QStringLiteral("dialerTab")));
    }

    void badgesShowCountsAboveZero()
    {
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        f.service->on("GET", QStringLiteral("/api/voicemails"),
                      Reply::json(Json::array({Json{{"id", "v1"}, {"is_read", false}}, Json{{"id", "v2"}, {"is_read", true}}})));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 3);
        QTRY_COMPARE(f.controller->unreadVoicemailCount(), 1);
        QTRY_VERIFY(ShellHarness::childNamed(h->navItem(7), QStringLiteral("navBadge"))->isVisible());
        QCOMPARE(ShellHarness::textIn(h->navItem(7), QStringLiteral("navBadgeText")), QStringLiteral("3"));
        QVERIFY(ShellHarness::childNamed(h->navItem(2), QStringLiteral("navBadge"))->isVisible());
        QCOMPARE(ShellHarness::textIn(h->navItem(2), QStringLiteral("navBadgeText")), QStringLiteral("1"));
        // A count of 0 shows no badge.
        QVERIFY(!ShellHarness::childNamed(h->navItem(1), QStringLiteral("navBadge"))->isVisible());
        QVERIFY(!ShellHarness::childNamed(h->navItem(0), QStringLiteral("navBadge"))->isVisible());
    }

    // The controller's one-shot error shows once as a floating message and is taken; a
    // second one replaces the first.
    void theLastActionErrorShowsOnce()
    {
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v1"), Reply::text(500, "{}"));
        f.service->on("DELETE", QStringLiteral("/api/voicemails/v2"), Reply::json(500, Json{{"error", "Voicemail is locked"}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QCoro::waitFor(f.controller->deleteVoicemail(QStringLiteral("v1")));
        // Not during the controller's notification: a step later.
        QVERIFY(f.controller->lastActionError().has_value());
        QTRY_VERIFY(!f.controller->lastActionError().has_value());
        QTRY_COMPARE(h->textOf(QStringLiteral("floatingNoticeText")),
                     QStringLiteral("Could not delete this voicemail. It is still in your list."));
        // What was queued with it has run by the next frame drawn.
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(h->items(QStringLiteral("floatingNoticeText")).size(), 1);

        QCoro::waitFor(f.controller->deleteVoicemail(QStringLiteral("v2")));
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
        QCoro::waitFor(f.controller->deleteVoicemail(QStringLiteral("v1")));
        QVERIFY(f.roundTrip());
        QVERIFY(f.controller->lastActionError().has_value());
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
        // It stands above the page, under the app bar.
        QVERIFY(h->item(QStringLiteral("networkHealthBanner"))->mapToScene({0, 0}).y()
                >= h->item(QStringLiteral("workspaceAppBar"))->height());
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

    // The call overlay gets the sheets it opens from the shell; a tile without one is hidden.
    void theCallOverlayOpensTheCallSheets()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QQuickItem* overlay = h->item(QStringLiteral("activeCallOverlay"));
        QVERIFY(overlay);
        for (const char* action : {"openCrmNote", "openMeeting", "openQrShare", "openAudioOutput", "openAiCoach", "openSecurity"})
            QVERIFY2(overlay->property(action).value<QJSValue>().isCallable(), action);
        QVERIFY(!overlay->property("openMessages").value<QJSValue>().isCallable());
        // A sheet opens over the shell.
        QJSValue openMeeting = overlay->property("openMeeting").value<QJSValue>();
        QVERIFY(!openMeeting.call().isError());
        QTRY_VERIFY(h->window->findChild<QObject*>(QStringLiteral("agoraMeetingSheet")));
    }
};

QUORVEX_TEST_MAIN(TestWorkspaceShell)
#include "tst_workspace_shell.moc"
