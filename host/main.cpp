// The Quorvex program: owns the application and its main window, loads the App library's
// QML root, registers the platform layers and answers the desktop channel.

#include "controller/api_service.h"
#include "controller/controller_factory.h"
#include "main/app_entry.h"
#include "platform/app_links.h"
#include "config/app_config.h"
#include "platform/desktop_channel_handler.h"
#include "platform/scene_renderer.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

#ifdef Q_OS_MACOS
extern "C" void quorvexMacActivate();
extern "C" void quorvexMacRequestCriticalAttention();
#endif

namespace {

// The platform layers that need the application object join here.
void registerPlatformLayers()
{
#ifdef Q_OS_MACOS
    quorvex::DesktopChannelHandler::setActivation(&quorvexMacActivate);
    quorvex::DesktopChannelHandler::setAttentionRequest(&quorvexMacRequestCriticalAttention);
#endif
}

// The desktop channel ("io.lumidex.quorvex/desktop"): "bringToFront" is answered true at
// once and the window work is queued; every other method is not implemented.
void installDesktopChannel() { quorvex::DesktopChannelHandler::install(); }

} // namespace

int main(int argc, char* argv[])
{
    // The scene graph's atlas for small images (the controls' check marks and arrows) is
    // as large as the window rounded up to powers of two by default, 2048 x 1024 (8 MiB)
    // for the first screen's few icons; 256 x 256 (256 KiB) holds them, and larger images
    // get textures of their own.
    if (qEnvironmentVariableIsEmpty("QSG_ATLAS_WIDTH") && qEnvironmentVariableIsEmpty("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "256");
        qputenv("QSG_ATLAS_HEIGHT", "256");
    }
    if (quorvex::chooseSceneRenderer() == quorvex::SceneRenderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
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
    if (quorvex::AppLinks::handOver(links.serverName(), launchLinks)) {
        std::fprintf(stderr, "Quorvex is already running for this user: its window comes to the front.\n");
        return 0;
    }
    links.setLaunchLinks(launchLinks);

    registerPlatformLayers();
    installDesktopChannel();

    quorvex::QuorvexController* controller = quorvex::createWorkspaceController(&app);
    quorvex::AppEntry entry(controller, &links);
    if (!entry.start())
        return 1;
    return app.exec();
}
