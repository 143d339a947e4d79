// The host's desktop channel: "bringToFront" answers true before the window work runs, which
// then restores and raises the windows; other methods are not implemented. And the program
// quits when its last window closes (checked in a child process running the real entry).

#include "main/app_entry.h"
#include "platform/desktop_channel_handler.h"
#include "support/fake_workspace_controller.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QCoroQml>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QTest>
#include <QTimer>

#include <cstring>

using namespace quorvex;

class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attentionIsRequested()
    {
        int requests = 0;
        DesktopChannelHandler::setAttentionRequest([&] { ++requests; });
        DesktopChannelHandler::raiseWindows();
        QCOMPARE(requests, 1);
        DesktopChannelHandler::setAttentionRequest({});
    }

    void entryShowsTheWindowAndStartsTheController()
    {
        QCoro::Qml::registerTypes();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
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
        const bool finished = child.waitForFinished(20000);
        const QByteArray out = child.readAll();
        QVERIFY2(finished, out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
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
