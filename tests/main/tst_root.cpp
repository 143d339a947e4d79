// The root follows the real controller through its phases, cross-fades only when the phase
// changes, forwards lifecycle changes, and its lock gate withholds the workspace, popups
// included, until the biometric unlock succeeds.

#include "config/timing.h"
#include "controller/controller_fixture.h"
#include "main/lifecycle_forwarder.h"
#include "main/root_phase.h"
#include "platform/desktop_appearance.h"
#include "services/preferences.h"
#include "theme/app_theme.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

class TestRoot : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;
    QQuickWindow* w = nullptr;

    bool open(const QByteArray& extra = {})
    {
        window.reset(testing::createQml(*engine,
            "ApplicationWindow { id: win; width: 800; height: 600; required property QuorvexController controller\n"
            "QuorvexApp { objectName: \"root\"; anchors.fill: parent; controller: win.controller }\n" + extra + "\n}",
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(f.controller)}}));
        w = qobject_cast<QQuickWindow*>(window.get());
        return w && testing::showAndWait(w);
    }
    QQuickItem* item(const char* name) { return testing::findItem(w, QString::fromLatin1(name)); }
    QString currentScreen()
    {
        QQuickItem* stack = item("phaseSwitcher");
        auto* current = stack->property("currentItem").value<QQuickItem*>();
        return current ? current->objectName() : QString();
    }
    bool lockShown()
    {
        QQuickItem* title = item("lockTitle");
        return title && title->isVisible();
    }
    // Start-up to its end, without the splash's minimum.
    void boot()
    {
        Timing::set(Delay::SplashMinimum, 0ms);
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(!f.controller->booting());
    }
    int unlockPrompts() const
    {
        return int(f.auth->reasons.filter(QStringLiteral("Unlock Quorvex")).size());
    }
    bool QuorvexThemeIsDark() const
    {
        auto* theme = engine->singletonInstance<QuorvexTheme*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"));
        return theme && theme->isDark();
    }
    int logoutRequests() const { return f.service->countOf("POST", QStringLiteral("/api/auth/logout")); }

private Q_SLOTS:
    void initTestCase() { engine = testing::makeQmlEngine(); }
    void init()
    {
        f.setUp(this);
        Timing::set(Delay::RootCrossFade, 40ms);
    }
    void cleanup()
    {
        window.reset();
        // A prompt still up ends now, while the controller is there to hear it.
        while (f.auth->answerPrompt(false)) {
        }
        f.tearDown();
    }

    void phaseRules()
    {
        QCOMPARE(RootPhase::phaseOf(true, true), QStringLiteral("starting"));
        QCOMPARE(RootPhase::phaseOf(false, false), QStringLiteral("signedOut"));
        QCOMPARE(RootPhase::phaseOf(false, true), QStringLiteral("workspace"));
        QVERIFY(!RootPhase::isLocked(true, true, true));
        QVERIFY(!RootPhase::isLocked(false, false, true));
        QVERIFY(RootPhase::isLocked(false, true, true));
        QVERIFY(RootPhase::isRightToLeft(QStringLiteral("ar")) && RootPhase::isRightToLeft(QStringLiteral("ur")));
        QVERIFY(!RootPhase::isRightToLeft(QStringLiteral("en")));
    }

    void phasesFollowTheController()
    {
        // The health check answers late, so the splash shows the stage it waits in.
        Reply health = Reply::json(Json{{"status", "ok"}});
        health.delayMs = 300;
        f.service->on("GET", QStringLiteral("/api/health"), health);
        Preferences::store().setValue(QStringLiteral("quorvex_remembered_company"), QStringLiteral("Acme Telecom"));
        Preferences::sync();
        QVERIFY(open());
        QCOMPARE(currentScreen(), QStringLiteral("startupLoader"));
        // The first phase makes its screen once: the splash is not made again beneath it.
        QCOMPARE(item("phaseSwitcher")->property("depth").toInt(), 1);
        QCOMPARE(testing::findItems(w, QStringLiteral("startupLoader")).size(), 1);
        f.controller->initialize(); // not awaited, as the entry starts it
        QTRY_COMPARE(item("splashStage")->property("text").toString(), QStringLiteral("Connecting to Quorvex…"));

        QTRY_COMPARE(currentScreen(), QStringLiteral("authScreen"));
        QQuickItem* authScreen = item("authScreen");
        QCOMPARE(item("brandCompany")->property("text").toString(), QStringLiteral("Acme Telecom"));
        // A notification that changes no phase keeps the same screen (no new cross-fade),
        // which reads the controller again.
        QCoro::waitFor(f.controller->setKeepSignedIn(false));
        QVERIFY(testing::waitAnimated(w, 2 * Timing::of(Delay::RootCrossFade)));
        QCOMPARE(item("authScreen"), authScreen);
        QCOMPARE(item("brandCompany")->property("text").toString(), QStringLiteral("Quorvex"));

        f.signIn(makeJwt(3600));
        QTRY_COMPARE(currentScreen(), QStringLiteral("workspaceShell"));
        QCOMPARE(item("appBarTenantName")->property("text").toString(), QStringLiteral("Northwind"));
        QTRY_VERIFY(!item("authScreen"));
        f.controller->logout(); // not awaited: the root leaves as soon as no one is signed in
        QVERIFY(!f.controller->user());
        QTRY_COMPARE(logoutRequests(), 1);
        QTRY_COMPARE(currentScreen(), QStringLiteral("authScreen"));
    }

    void themeModeAndDirectionFollowTheController()
    {
        boot();
        f.controller->setThemeMode(QStringLiteral("light"));
        QVERIFY(open("readonly property color page: QuorvexTheme.palette.background"));
        QCOMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#f8fafc"));
        f.controller->setThemeMode(QStringLiteral("dark"));
        f.controller->setAppLocale(QStringLiteral("ar"));
        // The new theme comes in under the capture of the old look (the cross-fade).
        QTRY_COMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#0b1120"));
        QQuickItem* root = item("root");
        QCOMPARE(root->property("localeCode").toString(), QStringLiteral("ar"));
    }

    // The drawn theme and the controller's dark flag have one source: the desktop setting the
    // controller follows, whatever the theme's own settings source says.
    void systemThemeFollowsTheControllersDesktopSetting()
    {
        boot();
        auto* theme = engine->singletonInstance<QuorvexTheme*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"));
        QVERIFY(theme);
        if (auto* own = theme->findChild<DesktopAppearance*>())
            own->setColorSchemePreference(false);
        f.appearance->setColorSchemePreference(true);
        QCOMPARE(f.controller->themeModeName(), QStringLiteral("system"));
        QVERIFY(open("readonly property color page: QuorvexTheme.palette.background"));
        QCOMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#0b1120"));
        QTRY_VERIFY(item("themeButton"));
        QVERIFY(item("themeButton")->property("dark").toBool());
        f.appearance->setColorSchemePreference(false);
        QTRY_COMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#f8fafc"));
        QVERIFY(!item("themeButton")->property("dark").toBool());
    }

    // A theme change cross-fades from the old look over 200 ms.
    void themeChangeCrossFades()
    {
        boot();
        f.controller->setThemeMode(QStringLiteral("light"));
        QVERIFY(open());
        QQuickItem* fade = item("themeCrossFade");
        QVERIFY(fade);
        QVERIFY(!fade->isVisible());
        QCOMPARE(fade->property("duration").toInt(), 200);
        f.controller->setThemeMode(QStringLiteral("dark"));
        QTRY_VERIFY(fade->isVisible() && fade->opacity() > 0);
        QTRY_VERIFY(!fade->isVisible());
        QTRY_VERIFY(QuorvexThemeIsDark());
    }

    void noLockScreenWhileSignedOutOrStarting()
    {
        f.auth->holdPrompts = true;
        QVERIFY(open());
        // Signed in and locked while start-up still runs: the splash stays unlocked.
        f.signIn(makeJwt(3600));
        f.controller->lockAppNow();
        QVERIFY(f.controller->booting() && f.controller->appLocked());
        QVERIFY(testing::waitForLayout(w));
        QVERIFY(!lockShown());
        // Signed out, the lock flag stays set: no lock screen over the sign-in screen.
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->appLocked());
        boot();
        QTRY_COMPARE(currentScreen(), QStringLiteral("authScreen"));
        QVERIFY(testing::waitForLayout(w));
        QVERIFY(!lockShown());
        // A sign-in that leaves the lock set brings the lock screen over the workspace.
        f.service->on("POST", QStringLiteral("/api/auth/qr-login"), Reply::json(sessionAnswer(makeJwt(3600), QStringLiteral("r2"))));
        const auto error = QCoro::waitFor(f.controller->loginWithQr(QStringLiteral("quorvex://qr?t=abcdefghijklmnopqrstuvwx&h=127.0.0.1")));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_VERIFY(lockShown());
        QTRY_COMPARE(unlockPrompts(), 1); // asked at once
    }

    void lockGateBlocksWorkspaceAndSheets()
    {
        boot();
        f.signIn(makeJwt(3600));
        f.auth->holdPrompts = true;
        QVERIFY(open("property int workspacePresses: 0\nproperty int sheetPresses: 0\nproperty int shortcuts: 0\n"
                     "Button { objectName: \"behind\"; parent: win.contentItem; x: 20; y: 20; width: 200; height: 60; text: \"Behind\"; onClicked: win.workspacePresses++ }\n"
                     "Shortcut { sequence: \"Ctrl+K\"; onActivated: win.shortcuts++ }\n"
                     "BottomSheet { id: sheet; objectName: \"sheet\"; Button { objectName: \"inSheet\"; width: 300; height: 60; text: \"In sheet\"; onClicked: win.sheetPresses++ } }\n"
                     "function openSheet() { sheet.open(); }"));
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Unlocked: everything answers.
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(window->property("shortcuts").toInt(), 1);
        QMetaObject::invokeMethod(window.get(), "openSheet");
        QQuickItem* inSheet = item("inSheet");
        QTRY_VERIFY(inSheet && inSheet->isVisible());
        QVERIFY(testing::clickItem(w, inSheet));
        QCOMPARE(window->property("sheetPresses").toInt(), 1);

        // Locked while the sheet is open.
        f.controller->lockAppNow();
        QTRY_VERIFY(lockShown());
        QVERIFY(testing::waitUntilSteady(w, item("lockTitle")));
        const QPointF sheetPoint = inSheet->mapToScene(QPointF(inSheet->width() / 2, inSheet->height() / 2));
        testing::clickAt(w, sheetPoint);
        testing::clickAt(w, QPointF(120, 50));
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(window->property("sheetPresses").toInt(), 1);
        QCOMPARE(window->property("workspacePresses").toInt(), 0);
        QCOMPARE(window->property("shortcuts").toInt(), 1);
        QVERIFY(!item("lockGuarded")->isEnabled());

        // The prompt was asked at once; a second press while it is up does nothing.
        QTRY_COMPARE(unlockPrompts(), 1);
        QQuickItem* unlock = item("lockUnlockButton");
        QCOMPARE(unlock->property("text").toString(), QStringLiteral("Verifying…"));
        QVERIFY(!unlock->isEnabled());
        testing::clickItem(w, unlock);
        QCOMPARE(unlockPrompts(), 1);

        // Cancelled: the message, and the button is back.
        QVERIFY(f.auth->answerPrompt(false));
        QTRY_VERIFY(item("lockMessage")->isVisible());
        QCOMPARE(item("lockMessage")->property("text").toString(),
                 QStringLiteral("Verification cancelled — tap Unlock to try Touch ID again."));
        QCOMPARE(unlock->property("text").toString(), QStringLiteral("Unlock with Touch ID"));
        QVERIFY(unlock->isEnabled());
        QCOMPARE(item("lockSignedInAs")->property("text").toString(), QStringLiteral("Signed in as agent@sample.test"));

        // Unlocked: the lock screen goes and the sheet answers again.
        testing::clickItem(w, unlock);
        QTRY_COMPARE(unlockPrompts(), 2);
        QVERIFY(f.auth->answerPrompt(true));
        QTRY_VERIFY(!lockShown());
        QVERIFY(!f.controller->appLocked());
        QVERIFY(testing::waitUntilSteady(w, inSheet));
        testing::clickAt(w, sheetPoint);
        QCOMPARE(window->property("sheetPresses").toInt(), 2);

        // Locked again: a fresh lock screen that asks at once.
        f.controller->lockAppNow();
        QTRY_VERIFY(lockShown());
        QTRY_COMPARE(unlockPrompts(), 3);
        QVERIFY(!item("lockMessage")->isVisible());
    }

    void switchAccountSignsOut()
    {
        boot();
        f.signIn(makeJwt(3600));
        f.auth->holdPrompts = true;
        f.controller->lockAppNow();
        QVERIFY(open());
        QTRY_VERIFY(lockShown());
        QTRY_COMPARE(unlockPrompts(), 1);
        QVERIFY(f.auth->answerPrompt(false));
        QTRY_VERIFY(item("lockSwitchAccount")->isEnabled());
        testing::clickItem(w, item("lockSwitchAccount"));
        QVERIFY(!f.controller->user());
        QTRY_COMPARE(logoutRequests(), 1);
        QTRY_VERIFY(!lockShown());
        QCOMPARE(f.controller->appLocked(), true); // sign-out leaves the flag alone
    }

    void lifecycleStates_data()
    {
        QTest::addColumn<int>("appState");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("state");
        QTest::newRow("active") << int(Qt::ApplicationActive) << int(QWindow::Windowed) << true << "resumed";
        QTest::newRow("inactive") << int(Qt::ApplicationInactive) << int(QWindow::Windowed) << true << "inactive";
        QTest::newRow("minimised") << int(Qt::ApplicationInactive) << int(QWindow::Minimized) << true << "hidden";
        QTest::newRow("window hidden") << int(Qt::ApplicationActive) << int(QWindow::Hidden) << false << "hidden";
        QTest::newRow("app hidden") << int(Qt::ApplicationHidden) << int(QWindow::Windowed) << true << "hidden";
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << int(QWindow::Windowed) << true << "paused";
    }
    void lifecycleStates()
    {
        QFETCH(int, appState);
        QFETCH(int, visibility);
        QFETCH(bool, visible);
        QFETCH(QString, state);
        QCOMPARE(LifecycleForwarder::stateName(Qt::ApplicationState(appState), QWindow::Visibility(visibility), visible), state);
    }

    void lifecycleChangesReachTheController()
    {
        boot();
        f.signIn(makeJwt(3600));
        QVERIFY(open());
        auto* forwarder = window->findChild<LifecycleForwarder*>();
        QVERIFY(forwarder);
        // Hidden: the controller notes when the user left.
        w->showMinimized();
        QTRY_COMPARE(forwarder->state(), QStringLiteral("hidden"));
        QTRY_VERIFY(f.controller->backgroundedAt().has_value());
        // Back: the controller hears the return and forgets the time.
        w->showNormal();
        w->requestActivate();
        QTRY_COMPARE(forwarder->state(), QStringLiteral("resumed"));
        QTRY_VERIFY(!f.controller->backgroundedAt().has_value());
    }
};

QUORVEX_TEST_MAIN(TestRoot)
#include "tst_root.moc"
