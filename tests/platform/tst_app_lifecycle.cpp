// The platform's application and window states as the four lifecycle states, and the
// observer that reports their changes.

#include "platform/app_lifecycle.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QWindow>

using namespace quorvex;

// Lets a QVariant hold the state, which the spy's value<AppLifecycleState>() calls need. The macro
// has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(quorvex::AppLifecycleState)

class TestAppLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The platform enums travel as ints, so they need no meta type declaration of their own, and
    // mapping() casts them back.
    void mapping_data()
    {
        QTest::addColumn<int>("application");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("state");
        QTest::newRow("active window") << int(Qt::ApplicationActive) << int(QWindow::Windowed) << true << "resumed";
        QTest::newRow("active full screen") << int(Qt::ApplicationActive) << int(QWindow::FullScreen) << true << "resumed";
        QTest::newRow("other app in front") << int(Qt::ApplicationInactive) << int(QWindow::Maximized) << true << "inactive";
        QTest::newRow("minimised, inactive") << int(Qt::ApplicationInactive) << int(QWindow::Minimized) << true << "hidden";
        // A minimised window counts as hidden even while the application is still active; the
        // window's state outweighs the application's here.
        QTest::newRow("minimised, still active") << int(Qt::ApplicationActive) << int(QWindow::Minimized) << true << "hidden";
        QTest::newRow("window hidden") << int(Qt::ApplicationInactive) << int(QWindow::Hidden) << false << "hidden";
        // The visible flag is enough by itself: false gives "hidden" although the visibility says
        // Windowed.
        QTest::newRow("window not visible") << int(Qt::ApplicationActive) << int(QWindow::Windowed) << false << "hidden";
        QTest::newRow("application hidden") << int(Qt::ApplicationHidden) << int(QWindow::Windowed) << true << "hidden";
        // Suspension comes before the window tests: this window is both minimised and not visible,
        // yet the result is "paused" and not "hidden".
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << int(QWindow::Minimized) << false << "paused";
    }
    void mapping()
    {
        QFETCH(int, application);
        QFETCH(int, visibility);
        QFETCH(bool, visible);
        QFETCH(QString, state);
        const AppLifecycleState mapped = appLifecycleStateOf(Qt::ApplicationState(application),
                                                             QWindow::Visibility(visibility), visible);
        QCOMPARE(appLifecycleStateName(mapped), state);
        // Turning the name back into a state checks that both directions agree for each state the
        // table reaches.
        QCOMPARE(appLifecycleStateFromName(state), std::optional<AppLifecycleState>(mapped));
    }

    // Includes "detached", which no row of the mapping table produces.
    void names()
    {
        for (const char* name : {"resumed", "inactive", "hidden", "paused", "detached"}) {
            const auto state = appLifecycleStateFromName(QString::fromLatin1(name));
            QVERIFY(state);
            QCOMPARE(appLifecycleStateName(*state), QString::fromLatin1(name));
        }
        // Names are matched with their exact case, and an unknown or empty name gives an empty
        // optional instead of a default state.
        QVERIFY(!appLifecycleStateFromName(QStringLiteral("Resumed")));
        QVERIFY(!appLifecycleStateFromName(QString()));
    }

    void observerReportsWindowChanges()
    {
        qRegisterMetaType<quorvex::AppLifecycleState>();
        QWindow window;
        window.resize(200, 120);
        window.show();
        // The observer is attached only after the window is really on screen, so that its first
        // appearance is not counted as a change.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AppLifecycleObserver observer;
        observer.setWindow(&window);
        // Whether the window receives the focus depends on the desktop running the test, so both
        // states are accepted and the one found is kept for the later comparison.
        const AppLifecycleState start = observer.state();
        QVERIFY(start == AppLifecycleState::resumed || start == AppLifecycleState::inactive);
        QSignalSpy spy(&observer, &AppLifecycleObserver::stateChanged);

        window.hide();
        // Window changes arrive through the event loop. QTRY_COMPARE keeps it running until the
        // count is reached or the time is up, where a plain comparison could look too early.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<AppLifecycleState>(), AppLifecycleState::hidden);
        QCOMPARE(observer.state(), AppLifecycleState::hidden);

        window.show();
        QTRY_COMPARE(spy.count(), 2);
        // Showing the window again must lead back to the state found at the start, whichever of
        // the two it was.
        QCOMPARE(spy.at(1).at(0).value<AppLifecycleState>(), start);

        // Nothing is reported once the window is gone: a second observer still watching
        // hears the same change, after which the first would have reported too.
        observer.setWindow(nullptr);
        AppLifecycleObserver witness;
        // Attached while the window is still shown, so the hide below is a change for this
        // observer.
        witness.setWindow(&window);
        QSignalSpy witnessed(&witness, &AppLifecycleObserver::stateChanged);
        window.hide();
        QTRY_COMPARE(witnessed.count(), 1);
        // The count stays at the two changes reported before the first observer let go of the
        // window.
        QCOMPARE(spy.count(), 2);
    }
};

QUORVEX_TEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
