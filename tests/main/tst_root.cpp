// The root follows the controller through its phases, cross-fades only when the phase
// changes, forwards lifecycle changes, and its lock gate withholds the workspace, popups
// included, until the biometric unlock succeeds.

#include "config/timing.h"
#include "support/fake_workspace_controller.h"
#include "main/lifecycle_forwarder.h"
#include "support/qml_harness.h"
#include "main/root_phase.h"
#include "support/test_main.h"

#include <QCoroQml>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;
using quorvex::testing::FakeWorkspaceController;

class TestRoot : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<FakeWorkspaceController> controller;
    std::unique_ptr<QObject> window;
    QQuickWindow* w = nullptr;

    bool open(const QByteArray& extra = {})
    {
        window.reset(testing::createQml(*engine,
            "ApplicationWindow { id: win; width: 800; height: 600; property QtObject controller\n"
            "QuorvexApp { objectName: \"root\"; anchors.fill: parent; controller: win.controller }\n" + extra + "\n}",
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())}}));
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

private Q_SLOTS:
    void initTestCase()
    {
        QCoro::Qml::registerTypes();
        engine = testing::makeQmlEngine();
    }
    void init()
    {
        Timing::reset();
        Timing::set(Delay::RootCrossFade, 40ms);
        controller = std::make_unique<FakeWorkspaceController>();
    }
    void cleanup()
    {
        window.reset();
        controller.reset();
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
        QVERIFY(open());
        QCOMPARE(currentScreen(), QStringLiteral("startupLoader"));
        controller->startupStage = QStringLiteral("Restoring your session…");
        Q_EMIT controller->changed();
        QTRY_COMPARE(item("splashStage")->property("text").toString(), QStringLiteral("Restoring your session…"));

        controller->booting = false;
        Q_EMIT controller->changed();
        QTRY_COMPARE(currentScreen(), QStringLiteral("authScreen"));
        QQuickItem* authScreen = item("authScreen");
        // A notification that changes no phase keeps the same screen (no new cross-fade).
        controller->rememberedCompany = QStringLiteral("Acme Telecom");
        Q_EMIT controller->changed();
        QTest::qWait(80);
        QCOMPARE(item("authScreen"), authScreen);
        QCOMPARE(item("brandCompany")->property("text").toString(), QStringLiteral("Acme Telecom"));

        controller->signIn();
        QTRY_COMPARE(currentScreen(), QStringLiteral("workspaceShell"));
        QCOMPARE(item("workspaceUserRow")->property("title").toString(), QStringLiteral("Ada Lovelace"));
        QTRY_VERIFY(!item("authScreen"));
        testing::clickItem(w, item("workspaceSignOut"));
        QCOMPARE(controller->logoutCalls, 1);
        QTRY_COMPARE(currentScreen(), QStringLiteral("authScreen"));
    }

    void themeModeAndDirectionFollowTheController()
    {
        controller->booting = false;
        QVERIFY(open("readonly property color page: QuorvexTheme.palette.background"));
        QCOMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#f8fafc"));
        controller->themeMode = QStringLiteral("dark");
        controller->appLocale = QStringLiteral("ar");
        Q_EMIT controller->changed();
        QCOMPARE(window->property("page").value<QColor>().name(), QStringLiteral("#0b1120"));
        QQuickItem* root = item("root");
        QCOMPARE(root->property("localeCode").toString(), QStringLiteral("ar"));
    }

    void noLockScreenWhileSignedOutOrStarting()
    {
        controller->appLocked = true;
        QVERIFY(open());
        QTest::qWait(50);
        QVERIFY(!lockShown());
        controller->booting = false;
        Q_EMIT controller->changed();
        QTest::qWait(50);
        QVERIFY(!lockShown());
        // Signing in that leaves the lock set brings the lock screen over the workspace.
        controller->signIn();
        QTRY_VERIFY(lockShown());
        QTRY_COMPARE(controller->unlockCalls, 1); // asked at once
    }

    void lockGateBlocksWorkspaceAndSheets()
    {
        controller->booting = false;
        controller->signIn();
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
        QTest::qWait(300);
        testing::clickItem(w, inSheet);
        QCOMPARE(window->property("sheetPresses").toInt(), 1);

        // Locked while the sheet is open.
        controller->appLocked = true;
        Q_EMIT controller->changed();
        QTRY_VERIFY(lockShown());
        QTest::qWait(50);
        const QPointF sheetPoint = inSheet->mapToScene(QPointF(inSheet->width() / 2, inSheet->height() / 2));
        testing::clickAt(w, sheetPoint);
        testing::clickAt(w, QPointF(120, 50));
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(window->property("sheetPresses").toInt(), 1);
        QCOMPARE(window->property("workspacePresses").toInt(), 0);
        QCOMPARE(window->property("shortcuts").toInt(), 1);
        QVERIFY(!item("lockGuarded")->isEnabled());

        // The prompt was asked at once; a second press while it is up does nothing.
        QTRY_COMPARE(controller->unlockCalls, 1);
        QQuickItem* unlock = item("lockUnlockButton");
        QCOMPARE(unlock->property("text").toString(), QStringLiteral("Verifying…"));
        QVERIFY(!unlock->isEnabled());
        testing::clickItem(w, unlock);
        QCOMPARE(controller->unlockCalls, 1);

        // Cancelled: the message, and the button is back.
        controller->answerUnlock(false);
        QTRY_VERIFY(item("lockMessage")->isVisible());
        QCOMPARE(item("lockMessage")->property("text").toString(),
                 QStringLiteral("Verification cancelled — tap Unlock to try Touch ID again."));
        QCOMPARE(unlock->property("text").toString(), QStringLiteral("Unlock with Touch ID"));
        QVERIFY(unlock->isEnabled());
        QCOMPARE(item("lockSignedInAs")->property("text").toString(), QStringLiteral("Signed in as ada@acme.test"));

        // Unlocked: the lock screen goes and the sheet answers again.
        testing::clickItem(w, unlock);
        QCOMPARE(controller->unlockCalls, 2);
        controller->answerUnlock(true);
        QTRY_VERIFY(!lockShown());
        QTest::qWait(50);
        testing::clickAt(w, sheetPoint);
        QCOMPARE(window->property("sheetPresses").toInt(), 2);
    }

    void switchAccountSignsOut()
    {
        controller->booting = false;
        controller->appLocked = true;
        controller->signIn();
        QVERIFY(open());
        QTRY_VERIFY(lockShown());
        QTRY_COMPARE(controller->unlockCalls, 1);
        controller->answerUnlock(false);
        QTRY_VERIFY(item("lockSwitchAccount")->isEnabled());
        testing::clickItem(w, item("lockSwitchAccount"));
        QCOMPARE(controller->logoutCalls, 1);
        QTRY_VERIFY(!lockShown());
        QCOMPARE(controller->appLocked, true); // sign-out leaves the flag alone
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
        controller->booting = false;
        QVERIFY(open());
        w->showMinimized();
        QTRY_VERIFY(controller->lifecycleStates.contains(QStringLiteral("hidden")));
        w->showNormal();
        QTRY_VERIFY(controller->lifecycleStates.constLast() != QStringLiteral("hidden"));
    }
};

QUORVEX_TEST_MAIN(TestRoot)
#include "tst_root.moc"
