// The stages the scenes are set up on, and what every scene does with them.

#include "screenshots/scenes.h"

#include "config/timing.h"
#include "controller/controller_platform.h"
#include "screens/auth/auth_screen_state.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "services/sip_engine.h"
#include "support/fake_call_alerts.h"
#include "support/fake_local_authentication.h"
#include "support/qml_harness.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlContext>

#include <cstdio>

using namespace std::chrono_literals;

namespace quorvex::shots {

// Points at an agent owned by the SipEngine it was given to, so it is good no longer than that
// engine. Null until a controller builds an engine with g_callMedia empty.
testing::FakeSipUserAgent* g_sipAgent = nullptr;
std::shared_ptr<testing::FakeConnectivityMonitor> g_connectivity;
// Has to be set before the controller asks for its SIP engine. The engine then uses this media
// factory and no fake agent, and g_sipAgent is left as it was.
std::shared_ptr<sip::CallMediaFactory> g_callMedia;

bool SampleTenant::serve()
{
    // The answers go in before start(), so no request can meet a half-filled service. The areas
    // are all handed the same state object.
    for (const auto& [name, install] : sample::areas())
        install(service, state);
    if (!service.start())
        return false;
    qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
    return true;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    // Whole steps of 20 ms: 5000 gives up to 250 waits, and anything under 20 gives none, just the
    // check below.
    for (int i = 0; i < ms / 20 && !done(); ++i)
        QTest::qWait(20);
    // Asked once more, so a condition met during the last wait still counts. done() therefore runs
    // again after it has said yes and must bear that.
    return done();
}

QuorvexController* makeController()
{
    auto auth = std::make_shared<testing::FakeLocalAuthentication>();
    auth->passes = false;
    ControllerPlatform platform;
    platform.localAuthentication = auth;
    platform.notifications = std::make_shared<testing::RecordingNotifications>();
    platform.alertTonePlayer = [log = std::make_shared<QStringList>()] { return std::make_unique<testing::RecordingTonePlayer>(log); };
    // Runs when an engine is asked for, so g_callMedia is read then and not while the platform is
    // put together.
    platform.sipEngine = [](SipEngineCallbacks callbacks, QObject* parent) {
        if (g_callMedia) {
            auto* engine = new SipEngine(std::move(callbacks), {}, parent);
            engine->setMediaFactory(g_callMedia);
            return engine;
        }
        auto agent = std::make_unique<testing::FakeSipUserAgent>();
        // Taken before the move, which leaves agent empty.
        g_sipAgent = agent.get();
        return new SipEngine(std::move(callbacks), std::move(agent), parent);
    };
    g_connectivity = std::make_shared<testing::FakeConnectivityMonitor>();
    // Set before the controller gets the monitor, so a scene starts online unless its step changes
    // that.
    g_connectivity->current = QList<ConnectivityKind>{ConnectivityKind::Wifi};
    platform.connectivity = g_connectivity;
    return new QuorvexController(std::move(platform));
}

// Run before a scene's controller is made, so no sign-in or setting carries over from the scene
// before. The secure entries are removed by name, so a new stored key has to be added to the list.
void forgetEverything()
{
    Preferences::store().clear();
    Preferences::sync();
    for (const char* key : {"quorvex_user", "quorvex_biometric_creds", "quorvex_sip_profiles"})
        QCoro::waitFor(SecureStore::remove(QString::fromLatin1(key)));
}

bool signIn(QuorvexController* controller, const Account& account)
{
    const auto error = QCoro::waitFor(controller->login(QString::fromLatin1(account.email),
                                                        QString::fromLatin1(account.password), true));
    if (error)
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(*error));
    return !error;
}

void startWithoutSplash(QuorvexController* controller)
{
    // The zero delay has to hold until initialize() has finished, so the coroutine is waited for
    // before the reset; otherwise it could still read the usual delay.
    Timing::set(Delay::SplashMinimum, 0ms);
    QCoro::waitFor(controller->initialize());
    Timing::reset();
}

std::unique_ptr<QuorvexController> signedInController(const char* mode, const Account& account)
{
    std::unique_ptr<QuorvexController> controller(makeController());
    controller->setThemeMode(QString::fromLatin1(mode));
    startWithoutSplash(controller.get());
    if (!signIn(controller.get(), account))
        return nullptr;
    return controller;
}

// Cleans the stores, starts the service and signs in before it builds the QML, as each step needs
// the one before. On false, what was made so far stays in the members for the destructor.
bool PageStage::open(const char* mode, const Account& account, const QByteArray& qml, const Size& size, int settleMs)
{
    forgetEverything();
    if (!tenant.serve()) {
        std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
        return false;
    }
    controller = signedInController(mode, account);
    if (!controller)
        return false;
    QTest::qWait(settleMs); // the refresh's reads land
    engine = testing::makeQmlEngine();
    // The theme singleton belongs to the engine, so a new engine needs its mode set. That comes
    // before the root is created, so the first bindings already use it.
    engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
    root.reset(testing::createQml(*engine, qml,
                                  {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())},
                                   {QStringLiteral("width"), size.width},
                                   {QStringLiteral("height"), size.height}}));
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window)
        return false;
    testing::showAndWait(window);
    return true;
}

// The QML goes first because it is bound to the controller, and the wait lets running work end
// while the controller is still there. The window is null if open() stopped early.
PageStage::~PageStage()
{
    if (window)
        window->hide();
    root.reset();
    QTest::qWait(50); // what the controller started lands before it goes
}

// Waits up to 100 times 20 ms, two seconds, for the agent to be running with a listener. If just
// the running flag is missing by then, it reports all the same; without an agent or a listener it
// does nothing.
void reportRegistered()
{
    // The softphone starts once the credentials have come.
    for (int i = 0; i < 100 && !(g_sipAgent && g_sipAgent->listener && g_sipAgent->running); ++i)
        QTest::qWait(20);
    if (!g_sipAgent || !g_sipAgent->listener)
        return;
    // Set before the event, so a listener that asks the agent back finds it registered.
    g_sipAgent->connected = g_sipAgent->registered = true;
    sip::SipUaRegistrationEvent event;
    event.state = sip::SipUaRegistrationState::Registered;
    g_sipAgent->listener->registrationStateChanged(event);
}

QQuickItem* findNamed(QQuickWindow* window, const QString& name)
{
    return testing::findItem(window, name);
}

bool clickFirst(QQuickWindow* window, const char* name)
{
    QQuickItem* item = testing::findItem(window, QString::fromLatin1(name));
    if (!item)
        return false;
    testing::clickItem(window, item);
    return true;
}

QObject* openSheet(QQuickItem* context, SheetCatalog::Sheet sheet, const QVariantMap& properties)
{
    // Through QML: a singleton of QML files is known to the engine by name only once imported.
    QQmlComponent component(qmlEngine(context));
    component.setData("import QtQuick\nimport Quorvex\nQtObject { function open(sheet, context, properties) {"
                      " return Sheets.open(sheet, context, properties); } }",
                      QUrl());
    std::unique_ptr<QObject> opener(component.create(qmlContext(context)));
    QVariant made;
    // Untyped parameters of a QML function are QVariants, so the arguments and the result are
    // wrapped as such; other types would not match and the call would fail.
    if (!opener
        || !QMetaObject::invokeMethod(opener.get(), "open", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, int(sheet)),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(context)), Q_ARG(QVariant, properties)))
        return nullptr;
    return qvariant_cast<QObject*>(made);
}

// Loads Main.qml but neither shows it nor starts the controller; enter() does the latter. The
// caller has to check the window, which is null if the QML did not load.
MainStage mainStage(const char* mode, const Size& size)
{
    MainStage stage;
    stage.controller.reset(makeController());
    stage.controller->setThemeMode(QString::fromLatin1(mode));
    stage.engine = testing::makeQmlEngine();
    stage.component = std::make_unique<QQmlComponent>(stage.engine.get(), QUrl(QStringLiteral("qrc:/Quorvex/main/Main.qml")));
    stage.root.reset(stage.component->createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller.get())},
         {QStringLiteral("minimumWidth"), 320},
         {QStringLiteral("width"), size.width},
         {QStringLiteral("height"), size.height}}));
    stage.window = qobject_cast<QQuickWindow*>(stage.root.get());
    return stage;
}

bool enter(QuorvexController* controller, QQuickWindow* window, Phase phase, const Account& account, bool registers)
{
    if (phase == Phase::Splash) {
        controller->initialize(); // runs on for the splash's five seconds; caught mid-way
        return true;
    }
    // The other phases need no five seconds of splash first.
    startWithoutSplash(controller);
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
    if (!signIn(controller, account))
        return false;
    // Without this the fake agent does not say it is registered, and the softphone stays waiting.
    if (registers)
        reportRegistered();
    if (phase == Phase::Locked)
        controller->lockAppNow();
    return true;
}

// The body is placed inside a window that has the id w and a controller property, so it may use
// both names. The controller is borrowed and must outlive the returned window.
SceneWindow sceneWindow(const char* mode, QuorvexController* controller, const Size& size, const QByteArray& body)
{
    SceneWindow shown;
    shown.engine = testing::makeQmlEngine();
    shown.engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
    shown.root.reset(testing::createQml(*shown.engine,
                                        "ApplicationWindow { id: w; color: QuorvexTheme.palette.background\n"
                                        " required property QuorvexController controller\n" + body + " }",
                                        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
                                         {QStringLiteral("width"), size.width},
                                         {QStringLiteral("height"), size.height}}));
    shown.window = qobject_cast<QQuickWindow*>(shown.root.get());
    if (shown.window)
        testing::showAndWait(shown.window);
    return shown;
}

bool save(QQuickWindow* window, const QString& file)
{
    if (!window->grabWindow().save(file))
        return false;
    std::printf("%s\n", qPrintable(file));
    return true;
}

// For out "shots", scene "inbox-list", a size named "narrow" and mode "dark" this gives
// shots/inbox-list-narrow-dark.png. The four values go in with one arg() call, so a percent sign
// in one is not taken for a placeholder.
QString sceneFile(const QString& out, const char* scene, const Size& size, const char* mode)
{
    return QStringLiteral("%1/%2-%3-%4.png").arg(out, QString::fromLatin1(scene), QString::fromLatin1(size.name),
                                                  QString::fromLatin1(mode));
}

// Returns how many of the two sizes failed, so 0 to 2, or -1 if the service could not listen; a
// caller adding up results has to treat -1 apart. Other failures do not stop the next size.
int renderSheetScene(const QString& out, const char* mode, const char* name, const Account& account,
                     const QByteArray& openers,
                     const std::function<void(testing::FakeService&, QuorvexController*)>& answers,
                     const std::function<bool(QQuickWindow*)>& open, const std::function<bool(QQuickWindow*)>& steps)
{
    int failures = 0;
    for (const Size& size : {kWide, kNarrow}) {
        forgetEverything();
        // Built anew for each size. Locals are destroyed in reverse order, so the window, the
        // controller and the service end in that order, also on an early continue.
        SampleTenant tenant;
        if (!tenant.serve()) {
            std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
            return -1;
        }
        std::unique_ptr<QuorvexController> controller = signedInController(mode, account);
        if (!controller) {
            ++failures;
            continue;
        }
        QTest::qWait(500); // the refresh's reads land
        // Installed after the sign-in's reads, so the changed answers meet the requests that
        // follow and do not disturb the sign-in.
        if (answers)
            answers(tenant.service, controller.get());
        SceneWindow shown = sceneWindow(mode, controller.get(), size, openers);
        QQuickWindow* window = shown.window;
        if (!window) {
            ++failures;
            continue;
        }
        const bool opened = open(window);
        QTest::qWait(300); // the sheet has risen
        if (!opened || (steps && !steps(window))) {
            std::fprintf(stderr, "%s: the scene could not be reached\n", name);
            ++failures;
            continue;
        }
        QTest::qWait(500);
        if (!save(window, sceneFile(out, name, size, mode)))
            ++failures;
        // The window is taken down while the controller still lives, and the wait lets its last
        // work land.
        window->hide();
        shown.root.reset();
        QTest::qWait(50);
    }
    return failures;
}

} // namespace quorvex::shots
