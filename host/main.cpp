// The Quorvex program: owns the application and its main window, loads the App library's
// QML root, registers the platform layers and answers the desktop channel.

#include "app_entry.h"
#include "app_links.h"
#include "config/app_config.h"
#include "desktop_host.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>

#ifdef Q_OS_MACOS
extern "C" void quorvexMacRequestCriticalAttention();
#endif

namespace {

// The platform layers that need the application object join here.
void registerPlatformLayers()
{
#ifdef Q_OS_MACOS
    quorvex::setAttentionRequest(&quorvexMacRequestCriticalAttention);
#endif
}

// The one place where the desktop channel ("io.lumidex.quorvex/desktop") gets its handler:
// quorvex::desktopChannelHandler answers "bringToFront" true at once and queues the window
// work; every other method is not implemented. The channel itself comes from the platform
// layer's method channels.
void installDesktopChannel(QQuickWindow* /*mainWindow*/) {}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setOrganizationName(QStringLiteral("Quorvex"));
    app.setApplicationVersion(QStringLiteral(QUORVEX_APP_VERSION));
    app.setDesktopFileName(QStringLiteral("io.lumidex.quorvex"));
    app.setQuitOnLastWindowClosed(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // One running instance: a later start hands its links over and ends.
    quorvex::AppLinks links;
    const QStringList launchLinks = quorvex::AppLinks::linksFromArguments(app.arguments());
    if (quorvex::AppLinks::handOver(links.serverName(), launchLinks))
        return 0;
    links.setLaunchLinks(launchLinks);

    registerPlatformLayers();

    QObject* controller = quorvex::createWorkspaceController(&app);
    quorvex::AppEntry entry(controller, &links);
    if (!entry.start())
        return 1;
    installDesktopChannel(entry.window());
    return app.exec();
}
