// The host's desktop channel: "bringToFront" answers true before the window work runs, which
// then restores and raises the windows; other methods are not implemented. And the program
// quits when its last window closes (checked in a child process running the real entry).

#include "controller/controller_factory.h"
#include "controller/controller_fixture.h"
#include "main/app_entry.h"
#include "platform/desktop_channel_handler.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>

using namespace quorvex;
using namespace std::chrono_literals;

class TestHost : public QObject {
    Q_OBJECT
    testing::ControllerFixture f;

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void attentionIsRequested()
    {
        int requests = 0;
        DesktopChannelHandler::setAttentionRequest([&] { ++requests; });
        DesktopChannelHandler::raiseWindows();
        QCOMPARE(requests, 1);
        DesktopChannelHandler::setAttentionRequest({});
    }

    // The application is activated first; then minimised windows come back and rise; then
    // the attention request.
    void activationComesBeforeTheWindowsRise()
    {
        QWindow window;
        window.resize(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowStates(Qt::WindowMinimized);
        QStringList order;
        DesktopChannelHandler::setActivation([&] {
            order << (window.windowStates().testFlag(Qt::WindowMinimized) ? QStringLiteral("activate, still minimised")
                                                                          : QStringLiteral("activate, already raised"));
        });
        DesktopChannelHandler::setAttentionRequest([&] { order << QStringLiteral("attention"); });
        DesktopChannelHandler::raiseWindows();
        DesktopChannelHandler::setActivation({});
        DesktopChannelHandler::setAttentionRequest({});
        QCOMPARE(order, (QStringList{QStringLiteral("activate, still minimised"), QStringLiteral("attention")}));
        QVERIFY(!window.windowStates().testFlag(Qt::WindowMinimized));
    }

    void entryShowsTheWindowAndStartsTheController()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        Timing::set(Delay::SplashMinimum, 200ms);
        AppEntry entry(f.controller, nullptr);
        QVERIFY(entry.start());
        QVERIFY(entry.window());
        QCOMPARE(entry.window()->title(), QStringLiteral("Quorvex"));
        QVERIFY(testing::findItem(entry.window(), QStringLiteral("startupLoader")));
        // The controller's start-up runs: it ends by itself and the sign-in screen follows.
        QVERIFY(f.controller->booting());
        QTRY_VERIFY(!f.controller->booting());
        QTRY_VERIFY(testing::findItem(entry.window(), QStringLiteral("authScreen")));
        entry.window()->hide();
    }

    // The frame has one locale, English as used in the United States, whatever the system's.
    void theLocaleIsUnitedStatesEnglish()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppEntry entry(f.controller, nullptr);
        QVERIFY(entry.start());
        QCOMPARE(entry.window()->property("locale").value<QLocale>().name(), QStringLiteral("en_US"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        entry.window()->hide();
        QLocale::setDefault(before);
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

// The child: the real entry with the program's own controller, against a fake service of
// its own; closes its window after the first frame and returns what the event loop returns.
static int runHostChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    testing::FakeService service;
    if (!service.start())
        return 4;
    service.on("GET", QStringLiteral("/api/health"), testing::Reply::json(Json{{"status", "ok"}}));
    qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
    AppEntry entry(createWorkspaceController(&app), nullptr);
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
