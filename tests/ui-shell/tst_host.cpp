// The host's desktop channel: "bringToFront" answers true before the window work runs, which
// then restores and raises the windows; other methods are not implemented. And the program
// quits when its last window closes (checked in a child process running the real entry).

#include "app_entry.h"
#include "desktop_host.h"
#include "fake_workspace_controller.h"
#include "qml_harness.h"
#include "test_main.h"

#include <QCoroQml>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QTest>
#include <QTimer>

#include <cstring>

using namespace quorvex;

// The channel tests call desktopChannelHandler directly and watch a minimized window or a counter
// while the event loop runs, which tells the immediate answer apart from the deferred work. One
// test builds AppEntry in this process. The quit test starts this same executable again with an
// extra argument, and main passes that run to runHostChild, which reports back through its exit
// code and output. It needs a process of its own because quitting would end the application the
// other tests run in.
class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bringToFrontAnswersBeforeTheWindowWork_data()
    {
        QTest::addColumn<QVariant>("arguments");
        QTest::newRow("no arguments") << QVariant();
        QTest::newRow("with arguments") << QVariant(QVariantMap{{QStringLiteral("x"), 1}});
    }
    void bringToFrontAnswersBeforeTheWindowWork()
    {
        QFETCH(QVariant, arguments);
        QWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        // The window system may apply the state later, so this polls. The later checks mean
        // nothing unless the window really starts out minimized.
        QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);

        const DesktopChannelAnswer answer = desktopChannelHandler(QStringLiteral("bringToFront"), arguments);
        QVERIFY(answer.implemented);
        QCOMPARE(answer.value, QVariant(true));
        // The answer is out; the window work has not run yet.
        QVERIFY(window.windowStates() & Qt::WindowMinimized);
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowMinimized));
        QVERIFY(window.isVisible());
    }

    void otherMethodsAreNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("other") << "openSettings";
        QTest::newRow("letter case") << "BringToFront";
        QTest::newRow("empty") << "";
    }
    void otherMethodsAreNotImplemented()
    {
        QFETCH(QString, method);
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);
        const DesktopChannelAnswer answer = desktopChannelHandler(method);
        QVERIFY(!answer.implemented);
        // A check made at once would pass even for a method that restores the window, since that
        // work is deferred. Running the event loop for 50 ms gives any such work time to show.
        QTest::qWait(50);
        QVERIFY(window.windowStates() & Qt::WindowMinimized);
    }

    void attentionIsRequested()
    {
        int requests = 0;
        setAttentionRequest([&] { ++requests; });
        desktopChannelHandler(QStringLiteral("bringToFront"));
        QTRY_COMPARE(requests, 1);
        // The callback holds a reference to the local counter, so it is replaced before the
        // counter goes out of scope.
        setAttentionRequest({});
    }

    void entryShowsTheWindowAndStartsTheController()
    {
        QCoro::Qml::registerTypes();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // Declared before the entry, so it is destroyed after it and the pointer the entry was
        // given stays valid for the entry's whole life.
        testing::FakeWorkspaceController controller;
        AppEntry entry(&controller, nullptr);
        QVERIFY(entry.start());
        QCOMPARE(controller.initializeCalls, 1);
        QVERIFY(entry.window());
        QCOMPARE(entry.window()->title(), QStringLiteral("Quorvex"));
        QVERIFY(testing::findItem(entry.window(), QStringLiteral("startupLoader")));
    }

    void quitsWhenTheLastWindowCloses()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--host-child")});
        QVERIFY(child.waitForStarted());
        // The result is kept, not checked at once, so that the child's output can be read first
        // and shown in the failure message. The 20 s limit is longer than the child's own 15 s
        // guard, so a child that hangs normally ends itself with code 2.
        const bool finished = child.waitForFinished(20000);
        const QByteArray out = child.readAll();
        QVERIFY2(finished, out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
        // Exit code 0 alone would not show why the child ended; this line of output ties the exit
        // to the window being closed.
        QVERIFY2(out.contains("closing the window"), out.constData());
    }
};

// The child: the real entry with a controller stand-in; closes its window after the first
// frame and returns what the event loop returns.
static int runHostChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QCoro::Qml::registerTypes();
    testing::FakeWorkspaceController controller;
    controller.booting = false;
    AppEntry entry(&controller, nullptr);
    if (!entry.start())
        return 3;
    QQuickWindow* window = entry.window();
    // The connection fires once, so later frames do not close the window again. The zero timer
    // moves the close out of the signal and into a later pass of the event loop.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        QTimer::singleShot(0, window, [window] {
            printf("closing the window\n");
            fflush(stdout);
            window->close();
        });
    }, Qt::SingleShotConnection);
    // Guard: a program that does not quit fails the test.
    QTimer::singleShot(15000, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}

int main(int argc, char** argv)
{
    // This comes before any application object is made, because a process can hold only one and
    // runHostChild makes its own.
    if (argc > 1 && std::strcmp(argv[1], "--host-child") == 0)
        return runHostChild(argc, argv);
    quorvex::testing::isolateHome();
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("QuorvexTests"));
    app.setApplicationName(QStringLiteral("TestHost"));
    QStandardPaths::setTestModeEnabled(true);
    TestHost tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_host.moc"
