// quorvex-echo-extension: the sample tenant's echo-test extension. Registers through our own
// SIP engine, answers every call and plays back what the caller says after a short delay.
// The SIP password comes from QUORVEX_SIP_PASSWORD, so it never shows in a process list.

#include "echo-extension/echo_extension.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace quorvex;

// Builds the account from the command line and the environment, checks it and the GStreamer
// elements before anything registers, then lets the event loop run the extension. Exit code 2
// stands for missing settings and 1 for missing elements, so a caller can tell the two apart.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvex echo-test extension"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The SIP server's WebSocket URL."),
                                    QStringLiteral("url"));
    const QCommandLineOption stun(QStringLiteral("stun"), QStringLiteral("A STUN server for ICE."), QStringLiteral("url"));
    const QCommandLineOption domain(QStringLiteral("domain"), QStringLiteral("The SIP domain."), QStringLiteral("domain"));
    const QCommandLineOption extension(QStringLiteral("extension"), QStringLiteral("The extension to register."),
                                       QStringLiteral("number"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("The display name."), QStringLiteral("name"),
                                  QStringLiteral("Echo Test"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("How long before the caller hears itself."),
                                   QStringLiteral("ms"), QStringLiteral("700"));
    parser.addOptions({server, stun, domain, extension, name, delay});
    // Prints and ends the process itself on --help or an unknown option, so the lines below see
    // valid options only.
    parser.process(app);

    echo::EchoAccount account;
    account.wssUrl = parser.value(server);
    account.domain = parser.value(domain);
    account.extension = parser.value(extension);
    account.displayName = parser.value(name);
    account.password = qEnvironmentVariable("QUORVEX_SIP_PASSWORD");
    if (parser.isSet(stun))
        account.iceServers.append({{QStringLiteral("urls"), parser.value(stun)}});
    // An option that was neither given nor has a default reads as empty. The domain is not checked
    // here, so the program also starts without one.
    if (account.wssUrl.isEmpty() || account.extension.isEmpty() || account.password.isEmpty()) {
        QTextStream(stderr) << "quorvex-echo-extension: --server, --extension and QUORVEX_SIP_PASSWORD are needed\n";
        return 2;
    }
    if (!echo::EchoMediaFactory::available()) {
        QTextStream(stderr) << "quorvex-echo-extension: GStreamer's inter elements (gstreamer1.0-plugins-bad) are missing\n";
        return 1;
    }

    // toInt gives 0 for text that is not a number: 700 becomes 700 ms, abc becomes 0 ms.
    echo::EchoExtension extensionService(account, std::chrono::milliseconds(parser.value(delay).toInt()));
    // Connected before start, so the first status change is printed too. The lambda refers to
    // account, which is declared before the extension and so is destroyed after it.
    QObject::connect(&extensionService, &echo::EchoExtension::registrationChanged,
                     [&account](SipRegStatus status, const QString& message) {
                         QTextStream(stdout) << "echo " << account.extension << ": " << sipRegStatusName(status)
                                             << (message.isEmpty() ? QString() : QStringLiteral(" (") + message + ')')
                                             << Qt::endl;
                     });
    extensionService.start();
    return app.exec();
}
