// quorvex-sample-service: serves the sample tenant on 127.0.0.1 for the README's run command.

#include "sample-service/sample_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace quorvex;

// Installs the routes first and listens last, so no request can arrive before its route is in
// place. Returns 1 when the port cannot be taken.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvex sample service"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    // The default is read from a fresh SampleState, so the help text and the service agree without
    // a second copy of the number.
    QCommandLineOption tokenOption(QStringLiteral("token-seconds"),
                                   QStringLiteral("Lifetime of access tokens in seconds."), QStringLiteral("seconds"),
                                   QString::number(sample::SampleState().accessTokenSeconds));
    QCommandLineOption sipServerOption(QStringLiteral("sip-server"),
                                       QStringLiteral("The file in which the sample PBX says where it runs."),
                                       QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(tokenOption);
    parser.addOption(sipServerOption);
    parser.process(app);

    testing::FakeService service;
    // The areas are all given this one object, and the admin routes keep a reference to it, so it
    // has to exist for as long as requests are served.
    sample::SampleState state;
    state.accessTokenSeconds = parser.value(tokenOption).toInt();
    state.sipServerFile = parser.value(sipServerOption);
    for (const auto& [name, install] : sample::areas())
        install(service, state);

    // With port 0 the system picks a free port, and baseUrl then carries the real one into the
    // line below.
    if (!service.start(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "quorvex-sample-service: cannot listen\n";
        return 1;
    }
    // The run script reads this line to learn the address.
    QTextStream(stdout) << "listening " << service.baseUrl().toString() << Qt::endl;
    return app.exec();
}
