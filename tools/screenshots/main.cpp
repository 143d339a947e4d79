// Renders the root's phases with the real controller signed in to the sample tenant
// (hosted in this process): the sign-in screens, the workspace shell as administrator and
// as agent with the network banner in each level, the call-handling sheet and the lock
// screen; and each part of the widget kit; in the light and the dark theme and, for the
// root, wide and narrow, to PNG files for a human look (offscreen).
//   quorvex-screenshots <output folder> [scene name prefix]

// The scenes of each subsystem are in <subsystem>_scenes.cpp, what they share in scenes.h.

#include "screenshots/scenes.h"

#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "sample-service/sample_pbx.h"
#include "screens/calling/active_call_overlay_state.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/team/advanced_ops_sheet_state.h"
#include "screens/team/ai_control_sheet_state.h"
#include "services/webrtc_call_media.h"
#include "sip-server/kamailio_server.h"
#include "support/fake_call_media.h"
#include "support/kamailio_harness.h"
#include "support/qml_harness.h"
#include "support/sip_test_phone.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>

#include <cstdio>

using namespace quorvex;
using namespace quorvex::shots;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    testing::isolateHome(); // the sessions of the scenes stay out of the user's own
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("QuorvexScreenshots"));
    app.setApplicationName(QStringLiteral("Quorvex"));
    Timing::reset(); // real clocks: the splash is caught mid-run
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    // An optional second argument renders only the scenes whose name starts with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto wanted = [&only](const char* name) { return QString::fromLatin1(name).startsWith(only); };
    // The module's types register on its first import: done here, so that a scene chosen by
    // name, with no window made before it, finds the theme singleton.
    {
        auto engine = testing::makeQmlEngine();
        QQmlComponent(engine.get()).setData("import QtQml\nimport Quorvex\nQtObject {}", QUrl());
    }

    QList<RootScene> rootScenes{
        {"splash", Phase::Splash, 1800},
        {"sign-in", Phase::SignIn, 700},
        {"sign-up", Phase::SignUp, 300},
        {"lock-screen", Phase::Locked, 700},
    };
    rootScenes << shellScenes() << callScenes() << pbxScenes() << pbxRoutingScenes() << teamChatScenes() << opsScenes();
    rootScenes << quickSheetScenes() << reportsScenes() << pbxHubScenes();
    rootScenes << billingVoicemailScenes();

    int failures = 0;
    for (const char* mode : {"light", "dark"}) {
        // The root in the program's main window, over the real controller.
        for (const RootScene& scene : rootScenes) {
            if (!wanted(scene.name))
                continue;
            for (const Size& size : scene.sizes) {
                forgetEverything();
                // A fresh sample tenant, served from this process: what a scene changes
                // stays in its own.
                SampleTenant tenant;
                if (!tenant.serve()) {
                    std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
                    return 1;
                }
                testing::FakeService& service = tenant.service;
                MainStage shown = mainStage(mode, size);
                std::unique_ptr<QuorvexController>& controller = shown.controller;
                std::unique_ptr<QObject>& root = shown.root;
                QQuickWindow* window = shown.window;
                if (!window) {
                    std::fprintf(stderr, "%s\n", qPrintable(shown.component->errorString()));
                    ++failures;
                    continue;
                }
                testing::showAndWait(window);
                if (!enter(controller.get(), window, scene.phase, scene.account, scene.registers)) {
                    ++failures;
                    continue;
                }
                if (scene.stage) {
                    QTest::qWait(100); // the workspace has come in
                    if (!scene.stage({controller.get(), window, &service})) {
                        std::fprintf(stderr, "%s: the scene could not be set up\n", scene.name);
                        ++failures;
                        continue;
                    }
                }
                QTest::qWait(scene.settleMs);
                if (!save(window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
                window->hide();
                root.reset();
                // Let what the controller started land before it goes.
                QTest::qWait(50);
            }
        }

        // The dialer's page, its segments and sheets.
        for (const PageScene& scene : pageScenes()) {
            if (!wanted(scene.name))
                continue;
            for (const Size& size : {kWide, kNarrow}) {
                PageStage stage;
                if (!stage.open(mode, kAgent,
                                "ApplicationWindow { id: w; required property QuorvexController controller\n"
                                " DialerTab { objectName: \"page\"; anchors.fill: parent; controller: w.controller } }",
                                size, 500)) {
                    ++failures;
                    continue;
                }
                auto* page = stage.window->findChild<QObject*>(QStringLiteral("page"));
                auto* dialer = stage.window->findChild<DialerTabState*>();
                if (!page || !dialer) {
                    ++failures;
                    continue;
                }
                if (scene.segment == 0)
                    dialer->setDialedNumber(QStringLiteral("+44 20 7946"));
                dialer->selectSegment(scene.segment);
                if (scene.opener)
                    QMetaObject::invokeMethod(page, scene.opener);
                QTest::qWait(900);
                if (!save(stage.window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
            }
        }

        // The wallboard as an agent sees it.
        for (const OpsPageScene& scene : opsPageScenes()) {
            if (!wanted(scene.name))
                continue;
            for (const Size& size : {kWide, kNarrow}) {
                PageStage stage;
                if (!stage.open(mode, kAgent,
                                "ApplicationWindow { id: w; required property QuorvexController controller\n"
                                " LiveOpsTab { anchors.fill: parent; controller: w.controller } }",
                                size, 500)) {
                    ++failures;
                    continue;
                }
                QTest::qWait(700); // the page's first fetch lands
                if (scene.steps && !scene.steps(stage.window)) {
                    std::fprintf(stderr, "%s: the scene could not be reached\n", scene.name);
                    ++failures;
                    continue;
                }
                QTest::qWait(500);
                if (!save(stage.window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
            }
        }

        // The call overlay in the shell, over real calls through a sample PBX started afresh
        // for each scene: a phone that goes keeps its contact there (stopping does not
        // unregister), and the PBX forks a call to twelve contacts at most, so with one PBX
        // for all scenes the seventh's phone was no longer among them.
        const bool pbxAtHand = testing::KamailioHarness::available() && media::MediaRuntime::checkRequirements().isEmpty();
        if (!pbxAtHand) {
            std::fprintf(stderr, "quorvex-screenshots: no sample PBX (kamailio or GStreamer missing): call scenes left out\n");
        } else {
            for (const OverlayScene& scene : overlayScenes()) {
                if (!wanted(scene.name))
                    continue;
                for (const Size& size : {kWide, kNarrow}) {
                    auto pbx = std::make_unique<sipserver::KamailioServer>(sample::samplePbxOptions());
                    if (!pbx->start()) {
                        std::fprintf(stderr, "%s: the sample PBX did not start\n", scene.name);
                        ++failures;
                        continue;
                    }
                    forgetEverything();
                    SampleTenant tenant;
                    tenant.state.sipServer = Json{{"wss_url", pbx->wsUrl().toStdString()}, {"stun_url", pbx->stunUrl().toStdString()}};
                    if (!tenant.serve()) {
                        std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
                        return 1;
                    }
                    std::shared_ptr<media::TestMediaFactory> sounds = testing::useControllerCallMedia(g_callMedia, true);
                    MainStage shown = mainStage(mode, size);
                    std::unique_ptr<QuorvexController>& controller = shown.controller;
                    std::unique_ptr<QObject>& root = shown.root;
                    QQuickWindow* window = shown.window;
                    const char* step = "window";
                    bool ok = window != nullptr;
                    if (ok) {
                        testing::showAndWait(window);
                        step = "registration";
                        ok = enter(controller.get(), window, Phase::Workspace, kAgent, false)
                            && waitFor([&] { return controller->sipStatus() == SipRegStatus::registered; }, 8000);
                    }
                    auto farMedia = std::make_shared<WebRtcCallMediaFactory>(std::make_shared<media::TestMediaFactory>(440, 1000),
                                                                             QStringList{QStringLiteral("127.0.0.1")});
                    std::unique_ptr<testing::TestPhone> far = ok ? samplePhone(*pbx, QStringLiteral("1001"), farMedia) : nullptr;
                    std::unique_ptr<testing::TestPhone> third = ok ? samplePhone(*pbx, QStringLiteral("1003"), std::make_shared<testing::FakeCallMediaFactory>()) : nullptr;
                    if (ok) {
                        step = "the call";
                        controller->startOutboundCall(QStringLiteral("1001"), QStringLiteral("Avery Admin"), scene.video);
                        ok = waitFor([&] { return far->sawPrefix(QStringLiteral("incoming:")); }, 8000);
                    }
                    if (ok) {
                        step = "the answer";
                        QCoro::waitFor(far->engine->answerIncoming(scene.video));
                        // Connected, then the first quality sample (two seconds).
                        ok = waitFor([&] { return controller->call()->callConnected(); }, 8000);
                        waitFor([&] { return controller->call()->callQualitySample().has_value(); }, 4000);
                    }
                    auto* overlay = ok ? window->findChild<ActiveCallOverlayState*>() : nullptr;
                    if (ok)
                        step = "the scene's steps";
                    if (!overlay || (scene.steps && !scene.steps({controller.get(), window, &tenant.service}, overlay))) {
                        std::fprintf(stderr, "%s: the scene could not be set up (%s)\n", scene.name, step);
                        ++failures;
                    } else {
                        QTest::qWait(scene.settleMs);
                        if (!save(window, sceneFile(out, scene.name, size, mode)))
                            ++failures;
                    }
                    if (controller->call()->activeCall())
                        controller->hangupCall();
                    waitFor([&] { return !controller->call()->activeCall(); }, 3000);
                    if (window)
                        window->hide();
                    root.reset();
                    third.reset();
                    far.reset();
                    QTest::qWait(100);
                    controller.reset();
                    g_callMedia.reset();
                }
            }
        }

        // The kit on its own.
        for (const KitScene& scene : kitScenes()) {
            if (!wanted(scene.name))
                continue;
            auto engine = testing::makeQmlEngine();
            std::unique_ptr<QObject> root(testing::createQml(*engine, scene.qml));
            auto* window = qobject_cast<QQuickWindow*>(root.get());
            if (!window) {
                ++failures;
                continue;
            }
            engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
            window->resize(scene.width, scene.height);
            testing::showAndWait(window);
            QTest::qWait(scene.settleMs);
            if (!save(window, QStringLiteral("%1/%2-%3.png").arg(out, QString::fromLatin1(scene.name), QString::fromLatin1(mode))))
                ++failures;
        }

        // The AI control sheet and the advanced operations console.
        for (const TeamScene& scene : teamScenes()) {
            if (!wanted(scene.name))
                continue;
            const int failed = renderSheetScene(
                out, mode, scene.name, scene.account,
                " function openAiControl(tab) {\n"
                "  return Sheets.open(SheetCatalog.AiControl, w.contentItem, { controller: w.controller, initialTab: tab }); }\n"
                " function openAdvancedOps(segment) {\n"
                "  return Sheets.open(SheetCatalog.AdvancedOps, w.contentItem, { controller: w.controller, startSegment: segment }); }",
                [&scene](testing::FakeService& service, QuorvexController*) {
                    if (scene.answers)
                        scene.answers(service);
                },
                [&scene](QQuickWindow* window) {
                    QVariant sheet;
                    QMetaObject::invokeMethod(window, scene.opener, Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, scene.tab));
                    return waitFor([window] {
                        auto* ai = window->findChild<AiControlSheetState*>();
                        auto* ops = window->findChild<AdvancedOpsSheetState*>();
                        return (ai && !ai->loading()) || (ops && !ops->loading());
                    }, 5000);
                },
                scene.steps);
            if (failed < 0)
                return 1;
            failures += failed;
        }

        // The messages inbox and the vendor AI studio.
        for (const InboxStudioScene& scene : inboxStudioScenes()) {
            if (!wanted(scene.name))
                continue;
            const int failed = renderSheetScene(
                out, mode, scene.name, scene.account,
                " function openMessages(number, name) { return Sheets.open(SheetCatalog.MessagesInbox, w.contentItem,\n"
                "  { controller: w.controller, initialNumber: number, initialName: name }); }\n"
                " function openVendorAi() { return Sheets.open(SheetCatalog.VendorAiStudio, w.contentItem, { controller: w.controller }); }",
                scene.answers,
                [&scene](QQuickWindow* window) {
                    QVariant sheet;
                    if (scene.studio)
                        QMetaObject::invokeMethod(window, "openVendorAi", Q_RETURN_ARG(QVariant, sheet));
                    else
                        QMetaObject::invokeMethod(window, "openMessages", Q_RETURN_ARG(QVariant, sheet),
                                                  Q_ARG(QVariant, QString::fromUtf8(scene.number)),
                                                  Q_ARG(QVariant, QString::fromUtf8(scene.contactName)));
                    QTest::qWait(300); // its reads land
                    return sheet.value<QObject*>() != nullptr;
                },
                scene.steps);
            if (failed < 0)
                return 1;
            failures += failed;
        }

        // The Me tab and what it opens, signed in to the sample tenant (a fresh one per
        // scene: a scene may turn two-step sign-in on).
        for (const MeScene& scene : meScenes()) {
            if (!wanted(scene.name))
                continue;
            for (const Size& size : {kWide, kNarrow}) {
                PageStage stage;
                if (!stage.open(mode, scene.account,
                                "ApplicationWindow { id: w; color: QuorvexTheme.palette.background\n"
                                " required property QuorvexController controller\n"
                                " SettingsTab { objectName: \"meTab\"; anchors.fill: parent; controller: w.controller\n"
                                "  openForwarding: function () {}\n"
                                "  openActivity: w.controller.isAdminUser ? null : function () {}\n"
                                "  onSheetRequested: function (sheet, args) {\n"
                                "   Sheets.open(sheet, w.contentItem, Object.assign({}, args, { controller: w.controller })); } } }",
                                size, 400)) {
                    ++failures;
                    continue;
                }
                QQuickItem* tab = testing::findItem(stage.window, QStringLiteral("meTab"));
                if (!tab || !scene.steps(stage.window, tab)) {
                    std::fprintf(stderr, "%s: the scene could not be reached\n", scene.name);
                    ++failures;
                    continue;
                }
                QTest::qWait(500);
                if (!save(stage.window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
