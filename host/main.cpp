// The Quorvex program: owns the application and its window, loads the App library's QML root.

#include "config/app_config.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setOrganizationName(QStringLiteral("Quorvex"));
    app.setApplicationVersion(QStringLiteral(QUORVEX_APP_VERSION));

    // Also what ties the program to the App library (linked as needed).
    quorvex::AppConfig::setVersions(app.applicationVersion(), app.applicationVersion());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Quorvex/main/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
