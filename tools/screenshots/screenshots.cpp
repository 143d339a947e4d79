// Renders the root's phases with the real controller signed in to the sample tenant
// (hosted in this process), the lock screen and each part of the widget kit, in the light
// and the dark theme and, for the root, wide and narrow, to PNG files for a human look
// (offscreen).
//   quorvex-screenshots <output folder>

#include "config/timing.h"
#include "controller/api_service.h"
#include "sample-service/sample_service.h"
#include "screens/auth/auth_screen_state.h"
#include "screens/dialer/dialer_tab_state.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "support/fake_call_alerts.h"
#include "support/fake_local_authentication.h"
#include "support/fake_sip_user_agent.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

const QString kEmail = QStringLiteral("agent@sample.quorvex.test");
const QString kPassword = QStringLiteral("sample-agent-1");

// The state a root scene is rendered in, reached through the controller's own operations.
enum class Phase { Splash, SignIn, SignUp, Workspace, Locked };

struct RootScene {
    const char* name;
    Phase phase;
    int settleMs;
};

struct Size {
    const char* name;
    int width;
    int height;
};

struct KitScene {
    const char* name;
    int width;
    int height;
    int settleMs;
    QByteArray qml;
};

// A controller of the program's kind on fakes of the device layers: biometrics that are
// there but cancelled (so the lock screen shows its message), no SIP server, no desktop
// notifications.
QuorvexController* makeController()
{
    auto auth = std::make_shared<testing::FakeLocalAuthentication>();
    auth->passes = false;
    ControllerPlatform platform;
    platform.localAuthentication = auth;
    platform.notifications = std::make_shared<testing::RecordingNotifications>();
    platform.alertTonePlayer = [log = std::make_shared<QStringList>()] { return std::make_unique<testing::RecordingTonePlayer>(log); };
    platform.sipEngine = [](SipEngineCallbacks callbacks, QObject* parent) {
        return new SipEngine(std::move(callbacks), std::make_unique<testing::FakeSipUserAgent>(), parent);
    };
    return new QuorvexController(std::move(platform));
}

// Nothing of an earlier scene stays: no stored session, no remembered account.
void forgetEverything()
{
    Preferences::store().clear();
    Preferences::sync();
    for (const char* key : {"quorvex_user", "quorvex_biometric_creds", "quorvex_sip_profiles"})
        QCoro::waitFor(SecureStore::remove(QString::fromLatin1(key)));
}

bool signIn(QuorvexController* controller)
{
    const auto error = QCoro::waitFor(controller->login(kEmail, kPassword, true));
    if (error)
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(*error));
    return !error;
}

// Takes the controller to the scene's phase; the window already shows it.
bool enter(QuorvexController* controller, QQuickWindow* window, Phase phase)
{
    if (phase == Phase::Splash) {
        controller->initialize(); // runs on for the splash's five seconds; caught mid-way
        return true;
    }
    // The other phases need no five seconds of splash first.
    Timing::set(Delay::SplashMinimum, 0ms);
    QCoro::waitFor(controller->initialize());
    Timing::reset();
    if (phase == Phase::SignIn || phase == Phase::SignUp) {
        // Signed in once and out again: the screen remembers the account and its company.
        if (!signIn(controller))
            return false;
        QCoro::waitFor(controller->logout());
        if (phase == Phase::SignUp) {
            QTest::qWait(600); // the sign-in screen has faded in
            auto* form = window->findChild<AuthScreenState*>();
            if (!form)
                return false;
            form->toggleMode();
        }
        return true;
    }
    if (!signIn(controller))
        return false;
    if (phase == Phase::Locked)
        controller->lockAppNow();
    return true;
}

QList<KitScene> kitScenes()
{
    return {
        {"kit-list", 520, 520, 200,
         "ApplicationWindow { width: 520; height: 520; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { title: \"Sales queue\"; subtitle: \"Longest idle · 4 agents\"; badgeText: \"600\"; tapAction: function () {} }\n"
         "   PbxRow { title: \"Main number\"; subtitle: \"+1 555 0100 → Reception IVR\"; icon: \"phone\"; accent: StatusTone.outbound; StatusPill { label: \"Live\"; dot: true; tone: StatusTone.good } }\n"
         "   PbxRow { title: \"AI receptionist\"; subtitle: \"Answers after hours in three languages, with a long second line to show the cut\"; icon: \"robot\"; accent: StatusTone.accent; tapAction: function () {} } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   StatusPill { label: \"Online\"; tone: StatusTone.good; icon: \"check\" } StatusPill { label: \"Connecting…\"; tone: StatusTone.warning; dot: true }\n"
         "   StatusPill { label: \"DND\"; tone: StatusTone.critical } StatusPill { label: \"Info\"; tone: StatusTone.info } StatusPill { label: \"AI\"; tone: StatusTone.accent } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   ChoiceChip { text: \"Always\"; checked: true } ChoiceChip { text: \"When busy\" } FilterChip { text: \"Missed\"; checked: true } FilterChip { text: \"Inbound\" } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   FilledButton { text: \"Save\" } OutlinedButton { text: \"Cancel\" } TextButton { text: \"More\" }\n"
         "   CopyButton { tooltip: \"Copy password\"; value: function () { return \"x\" } } CopyButton { label: \"Copy all\"; value: function () { return \"x\" } } }\n"
         "  DeleteButton { label: \"Delete queue\"; action: function () {} } } }"},
        {"kit-sheet", 520, 520, 400,
         "ApplicationWindow { width: 520; height: 520; color: QuorvexTheme.palette.background\n"
         " BottomSheet { id: s; Column { width: parent.width; spacing: 12\n"
         "  SheetHeader { title: \"Call forwarding\"; subtitle: \"Where your calls go when you cannot answer\" }\n"
         "  Flow { x: 20; width: parent.width - 40; spacing: 8; ChoiceChip { text: \"Always\"; checked: true } ChoiceChip { text: \"Busy\" } ChoiceChip { text: \"No answer\" } }\n"
         "  DeleteButton { x: 12; label: \"Remove forwarding\"; action: function () {} } } }\n"
         " Component.onCompleted: s.open() }"},
        {"kit-confirm-delete", 520, 400, 400,
         "ApplicationWindow { id: w; width: 520; height: 400; color: QuorvexTheme.palette.background\n"
         " Component.onCompleted: Sheets.confirmDelete(w.contentItem, \"this queue\") }"},
        {"kit-notice", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Component.onCompleted: Sheets.showNotice(w.contentItem, \"Queue saved\", StatusTone.good) }"},
        {"kit-brand", 420, 160, 100,
         "Window { width: 420; height: 160; color: QuorvexTheme.palette.background\n"
         " Row { x: 16; y: 16; spacing: 16; BrandMark { size: 84; progress: 0 } BrandMark { size: 84; progress: 0.5 } BrandMark { size: 84 }\n"
         "  TenantBrandLogo { size: 84; logoUrl: \"http://127.0.0.1:9/none.png\"; label: \"Acme\" } } }"},
    };
}

// A page of the workspace on its own, signed in to the sample tenant: the dialer's
// segments and sheets.
struct PageScene {
    const char* name;
    int segment;        // the dialer's segment
    const char* opener; // a function of the page that opens a sheet, or none
};

QList<PageScene> pageScenes()
{
    return {
        {"dialer-keypad", 0, nullptr},
        {"dialer-recent", 1, nullptr},
        {"dialer-contacts", 2, nullptr},
        {"dialer-rates", 0, "openRatesSheet"},
        {"dialer-extensions", 0, "openExtensionSwitcher"},
    };
}

bool save(QQuickWindow* window, const QString& file)
{
    if (!window->grabWindow().save(file))
        return false;
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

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

    // The sample tenant, served from this process.
    testing::FakeService service;
    sample::SampleState tenant;
    for (const auto& [name, install] : sample::areas())
        install(service, tenant);
    if (!service.start()) {
        std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
        return 1;
    }
    qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());

    const QList<RootScene> rootScenes{
        {"splash", Phase::Splash, 1800},
        {"sign-in", Phase::SignIn, 700},
        {"sign-up", Phase::SignUp, 300},
        {"workspace", Phase::Workspace, 700},
        {"lock-screen", Phase::Locked, 700},
    };
    const QList<Size> sizes{{"wide", 1200, 860}, {"narrow", 420, 860}};

    int failures = 0;
    for (const char* mode : {"light", "dark"}) {
        // The root in the program's main window, over the real controller.
        for (const RootScene& scene : rootScenes) {
            for (const Size& size : sizes) {
                forgetEverything();
                std::unique_ptr<QuorvexController> controller(makeController());
                controller->setThemeMode(QString::fromLatin1(mode));
                auto engine = testing::makeQmlEngine();
                QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Quorvex/main/Main.qml")));
                std::unique_ptr<QObject> root(component.createWithInitialProperties(
                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())},
                     {QStringLiteral("minimumWidth"), 320},
                     {QStringLiteral("width"), size.width},
                     {QStringLiteral("height"), size.height}}));
                auto* window = qobject_cast<QQuickWindow*>(root.get());
                if (!window) {
                    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
                    ++failures;
                    continue;
                }
                testing::showAndWait(window);
                if (!enter(controller.get(), window, scene.phase)) {
                    ++failures;
                    continue;
                }
                QTest::qWait(scene.settleMs);
                const QString file = QStringLiteral("%1/%2-%3-%4.png").arg(out, QString::fromLatin1(scene.name),
                                                                            QString::fromLatin1(size.name), QString::fromLatin1(mode));
                if (!save(window, file))
                    ++failures;
                window->hide();
                root.reset();
                // Let what the controller started land before it goes.
                QTest::qWait(50);
            }
        }

        // The dialer's page, its segments and sheets.
        for (const PageScene& scene : pageScenes()) {
            for (const Size& size : sizes) {
                forgetEverything();
                std::unique_ptr<QuorvexController> controller(makeController());
                controller->setThemeMode(QString::fromLatin1(mode));
                Timing::set(Delay::SplashMinimum, 0ms);
                QCoro::waitFor(controller->initialize());
                Timing::reset();
                if (!signIn(controller.get())) {
                    ++failures;
                    continue;
                }
                QTest::qWait(500); // the refresh's reads land
                auto engine = testing::makeQmlEngine();
                engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
                std::unique_ptr<QObject> root(testing::createQml(*engine,
                    "ApplicationWindow { id: w; required property QuorvexController controller\n"
                    " DialerTab { objectName: \"page\"; anchors.fill: parent; controller: w.controller } }",
                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())}}));
                auto* window = qobject_cast<QQuickWindow*>(root.get());
                if (!window) {
                    ++failures;
                    continue;
                }
                window->resize(size.width, size.height);
                testing::showAndWait(window);
                auto* page = window->findChild<QObject*>(QStringLiteral("page"));
                auto* dialer = window->findChild<DialerTabState*>();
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
                const QString file = QStringLiteral("%1/%2-%3-%4.png").arg(out, QString::fromLatin1(scene.name),
                                                                            QString::fromLatin1(size.name), QString::fromLatin1(mode));
                if (!save(window, file))
                    ++failures;
                window->hide();
                root.reset();
                QTest::qWait(50);
            }
        }

        // The kit on its own.
        for (const KitScene& scene : kitScenes()) {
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
    }
    return failures == 0 ? 0 : 1;
}
