// Application links: which arguments are links, a later start of the program handing its
// link to the running one over the local socket, and the listener delivering launch and
// later links to the real controller.

#include "controller/controller_fixture.h"
#include "main/deep_link_service.h"
#include "platform/app_links.h"
#include "support/test_main.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvex;
using quorvex::testing::ControllerFixture;

// Follows application links from the command line or the local socket to the controller. AppLinks
// picks links out of the arguments, listens on the socket and announces what arrives, while
// DeepLinkService passes launch links and later ones on to the controller. One test starts the
// real program as a second process; the others hand links over within this one. The tests share
// one socket path, and each builds its own AppLinks, which is gone before the next test listens
// there.
class TestLinks : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;
    ControllerFixture f;
    // The file name is not free to choose: the second process works out its own path from
    // XDG_RUNTIME_DIR and has to arrive at this one.
    QString serverName() const { return runtime.filePath(QStringLiteral("quorvex-links")); }
    // Turns "nothing pending" into an empty string, so the tests can compare plain text.
    QString pendingDial() const { return f.controller->pendingDial().value_or(QString()); }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void linksFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("none") << QStringList{"Quorvex"} << QStringList{};
        QTest::newRow("tel") << QStringList{"Quorvex", "tel:+15551234"} << QStringList{"tel:+15551234"};
        QTest::newRow("schemes in any case") << QStringList{"Quorvex", "SIP:1001@pbx.test", "sips:1002@pbx.test", "quorvex://dial?number=1003"}
                                              << QStringList{"SIP:1001@pbx.test", "sips:1002@pbx.test", "quorvex://dial?number=1003"};
        QTest::newRow("not links") << QStringList{"Quorvex", "--verbose", "https://x.test", "/tmp/file", "tel"} << QStringList{};
        QTest::newRow("program name is skipped") << QStringList{"tel:1"} << QStringList{};
    }
    void linksFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(AppLinks::linksFromArguments(arguments), links);
    }

    void secondStartOfTheProgramHandsItsLinkOver()
    {
        // The path of the built program comes from the environment, so the test fails here,
        // showing the path, if the variable is not set.
        const QString host = qEnvironmentVariable("QUORVEX_HOST_BINARY");
        QVERIFY2(QFile::exists(host), qPrintable(host));
        AppLinks links(serverName());
        // Must listen before the program starts, or there would be no running instance to take the
        // link.
        QVERIFY(links.listen());
        QSignalSpy received(&links, &AppLinks::linkReceived);
        QSignalSpy activated(&links, &AppLinks::activationRequested);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the second process at the test's directory, and so at the socket opened above.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(host, {QStringLiteral("tel:+15551234")});
        QVERIFY(second.waitForStarted());
        // A whole program has to start before the link can arrive, hence the long limit.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("tel:+15551234"));
        // The handover also asks for activation, once, so the running instance can bring itself
        // forward.
        QCOMPARE(activated.count(), 1);
        // It ends at once instead of opening a second window.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    // The result tells the caller that no instance took the links.
    void handOverWithoutARunningInstanceFails()
    {
        QVERIFY(!AppLinks::handOver(runtime.filePath(QStringLiteral("nobody")), {QStringLiteral("tel:1")}, 200));
    }

    void foreignTextAndOversizeAreDropped()
    {
        AppLinks links(serverName());
        QVERIFY(links.listen());
        QSignalSpy received(&links, &AppLinks::linkReceived);
        QLocalSocket socket;
        socket.connectToServer(serverName());
        QVERIFY(socket.waitForConnected(1000));
        // Three pieces split by newlines: a scheme that is not accepted, a good link, and a run of
        // kMaxMessage bytes. The good one stands in the middle to show that the piece before it
        // does not stop the reading.
        socket.write("javascript:alert(1)\nsip:1001@pbx.test\n" + QByteArray(AppLinks::kMaxMessage, 'x'));
        socket.flush();
        // Closing waits until pending data is written, so the long tail is not cut off on this
        // side.
        socket.disconnectFromServer();
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("sip:1001@pbx.test"));
    }

    // The inner block destroys the first listener, so the second one asks for a path that was used
    // before but has no one listening on it.
    void staleSocketIsReplaced()
    {
        {
            AppLinks first(serverName());
            QVERIFY(first.listen());
        }
        AppLinks again(serverName());
        QVERIFY(again.listen());
    }

    void listenerDeliversLaunchLinkOnceAndLaterOnes()
    {
        // Each dial link the controller takes notifies once and waits for the sign-in.
        QSignalSpy handled(f.controller, &QuorvexController::changed);
        AppLinks links(serverName());
        // Set before start(), which takes the launch links and delivers them.
        links.setLaunchLinks({QStringLiteral("quorvex://dial?number=1001")});
        DeepLinkService service(f.controller, &links);
        // Also starts the listening; the test does not call listen() itself, yet the handover
        // below succeeds.
        service.start();
        // Compared without polling, because launch links are delivered within start().
        QCOMPARE(handled.count(), 1);
        QCOMPARE(pendingDial(), QStringLiteral("1001"));
        // start() has taken the launch links out, so they cannot be delivered a second time.
        QVERIFY(links.takeLaunchLinks().isEmpty());

        QVERIFY(AppLinks::handOver(serverName(), {QStringLiteral("tel:+15550000")}));
        // Polling runs the event loop, in which the listener reads the socket. The new number then
        // replaces the 1001 that was still waiting.
        QTRY_COMPARE(handled.count(), 2);
        QCOMPARE(pendingDial(), QStringLiteral("+15550000"));

        // Disposed: the links still arrive, and the controller hears none of them.
        service.dispose();
        // Watches the links themselves. Once this spy has seen the third link, the unchanged count
        // of 2 means that the controller was not told, not that the link is still on its way.
        QSignalSpy received(&links, &AppLinks::linkReceived);
        QVERIFY(AppLinks::handOver(serverName(), {QStringLiteral("tel:+15559999")}));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(handled.count(), 2);
        QCOMPARE(pendingDial(), QStringLiteral("+15550000"));
        // A dial link only fills the number: no call starts.
        QVERIFY(!f.controller->call()->activeCall());
    }

    void unavailableLinksAreLogged()
    {
        // The directory does not exist, so the socket cannot be created there.
        AppLinks links(runtime.filePath(QStringLiteral("missing-dir/quorvex-links")));
        links.setLaunchLinks({QStringLiteral("tel:1")});
        DeepLinkService service(f.controller, &links);
        // Must come before start(), which logs the message. The test fails if the message does not
        // appear, and the pattern demands some reason between the brackets.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^DeepLinkService: links unavailable \\(.+\\)$")));
        service.start();
        // The launch link needs no socket, so it still arrives when listening fails.
        QCOMPARE(pendingDial(), QStringLiteral("1"));
    }
};

QUORVEX_TEST_MAIN(TestLinks)
#include "tst_links.moc"
