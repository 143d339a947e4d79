// The administration sheets on a page of their own, over the program's controller signed in
// to the service at QUORVEX_SERVICE_URL (`scripts/run --pbx-sheets` starts the sample
// tenant and this): the form sheets open as the PBX hub will open them, until it does.
//   QUORVEX_HARNESS_EMAIL / QUORVEX_HARNESS_PASSWORD: the account (the sample administrator).

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/controller_factory.h"
#include "models/pbx_models.h"
#include "models/record_list_model.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

#include <cstdio>

using namespace quorvex;

namespace {

// The lists the page shows, each following the controller's reloads.
struct HarnessLists {
    RecordListModelOf<PbxExtension> extensions{"id"};
    RecordListModelOf<PbxIvr> menus{"id"};
    RecordListModelOf<PbxRingGroup> ringGroups{"id"};
    RecordListModelOf<PbxQueue> queues{"id"};
    RecordListModelOf<PbxDid> numbers{"id"};
    RecordListModelOf<PbxConference> conferences{"id"};
};

QCoro::Task<void> signInAndShow(QuorvexController* controller, QQmlApplicationEngine* engine, HarnessLists* lists)
{
    QCoro::Task<void> started = controller->initialize();
    co_await started;
    const QString email = qEnvironmentVariable("QUORVEX_HARNESS_EMAIL", QStringLiteral("admin@sample.quorvex.test"));
    const QString password = qEnvironmentVariable("QUORVEX_HARNESS_PASSWORD", QStringLiteral("sample-admin-1"));
    if (!controller->user()) {
        const std::optional<QString> error = co_await controller->login(email, password, false);
        if (error) {
            std::fprintf(stderr, "quorvex-sheet-harness: sign-in failed: %s\n", qPrintable(*error));
            QCoreApplication::exit(1);
            co_return;
        }
    }
    engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
                                  {QStringLiteral("extensions"), QVariant::fromValue<QObject*>(&lists->extensions)},
                                  {QStringLiteral("menus"), QVariant::fromValue<QObject*>(&lists->menus)},
                                  {QStringLiteral("ringGroups"), QVariant::fromValue<QObject*>(&lists->ringGroups)},
                                  {QStringLiteral("queues"), QVariant::fromValue<QObject*>(&lists->queues)},
                                  {QStringLiteral("numbers"), QVariant::fromValue<QObject*>(&lists->numbers)},
                                  {QStringLiteral("conferences"), QVariant::fromValue<QObject*>(&lists->conferences)}});
    engine->load(QUrl(QStringLiteral("qrc:/harness/PbxSheetHarness.qml")));
    if (engine->rootObjects().isEmpty())
        QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setOrganizationName(QStringLiteral("Quorvex"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QuorvexController* controller = createWorkspaceController(&app);
    HarnessLists lists;
    // The lists follow the controller's reloads after each write.
    QObject::connect(controller->admin(), &AdminArea::changed, &app, [&] {
        const AdminArea* admin = controller->admin();
        lists.extensions.setRecords(admin->extensions());
        lists.menus.setRecords(admin->ivrs());
        lists.ringGroups.setRecords(admin->ringGroups());
        lists.queues.setRecords(admin->queues());
        lists.numbers.setRecords(admin->dids());
        lists.conferences.setRecords(admin->conferences());
    });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    signInAndShow(controller, &engine, &lists);
    return app.exec();
}
