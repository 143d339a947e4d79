// quorvex-sample-pbx: the sample tenant's SIP server for the README's run command. Starts a
// Kamailio (as the calling user, from a temporary folder, on a free port) that knows the
// sample users' extensions and the echo-test extension, says where it runs, starts the
// echo-test extension, and stops both when it is told to end (SIGTERM, SIGINT, SIGHUP).

#include "sample-service/sample_pbx.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorvex;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvex sample PBX"));
    parser.addHelpOption();
    QCommandLineOption announceOption(QStringLiteral("announce"),
                                      QStringLiteral("Write where the server runs to this file once it accepts."),
                                      QStringLiteral("file"));
    QCommandLineOption echoOption(QStringLiteral("echo-extension"),
                                  QStringLiteral("The echo-test extension program to start."), QStringLiteral("program"));
    parser.addOption(announceOption);
    parser.addOption(echoOption);
    parser.process(app);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier stopNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, onSignal);

    if (!sipserver::KamailioServer::available()) {
        QTextStream(stderr) << "quorvex-sample-pbx: kamailio (with its websocket module) is not installed\n";
        return 1;
    }
    sipserver::KamailioServer server(sample::samplePbxOptions());
    if (!server.start()) {
        QTextStream(stderr) << "quorvex-sample-pbx: the SIP server did not start\n" << server.log();
        return 1;
    }

    if (parser.isSet(announceOption)) {
        // Written whole at once: the sample service reads it at any moment.
        QSaveFile file(parser.value(announceOption));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(json::dump(Json{{"wss_url", server.wsUrl().toStdString()},
                                       {"stun_url", server.stunUrl().toStdString()},
                                       {"rpc_url", server.rpcUrl().toStdString()}}));
            file.commit();
        }
    }
    QTextStream(stdout) << "listening " << server.wsUrl() << ' ' << server.stunUrl() << Qt::endl;

    QProcess echo;
    if (parser.isSet(echoOption)) {
        const sample::EchoTestAccount account = sample::echoTestAccount();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEX_SIP_PASSWORD"), account.password); // kept off the command line
        echo.setProcessEnvironment(env);
        echo.setProcessChannelMode(QProcess::ForwardedChannels);
        echo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        echo.start(parser.value(echoOption),
                   {QStringLiteral("--server"), server.wsUrl(), QStringLiteral("--stun"), server.stunUrl(),
                    QStringLiteral("--domain"), account.domain, QStringLiteral("--extension"), account.extension,
                    QStringLiteral("--name"), account.displayName, QStringLiteral("--delay-ms"),
                    QString::number(account.delayMs)});
    }

    const int code = app.exec();
    if (echo.state() != QProcess::NotRunning) {
        echo.terminate();
        if (!echo.waitForFinished(3000))
            echo.kill();
    }
    server.stop();
    return code;
}
