// Renders the root's phases with the real controller signed in to the sample tenant
// (hosted in this process): the sign-in screens, the workspace shell as administrator and
// as agent with the network banner in each level, the call-handling sheet and the lock
// screen; and each part of the widget kit; in the light and the dark theme and, for the
// root, wide and narrow, to PNG files for a human look (offscreen).
//   quorvex-screenshots <output folder>

#include "config/timing.h"
#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"
#include "controller/controller_platform.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_service.h"
#include "sample-service/sample_totp.h"
#include "screens/auth/auth_screen_state.h"
#include "screens/calling/active_call_overlay_state.h"
#include "screens/calling/ai_copilot_sheet_state.h"
#include "screens/calling/crm_caller_sheet_state.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/ops/allocate_limits_sheet_state.h"
#include "screens/ops/wallet_top_up_sheet_state.h"
#include "screens/ops/audio_recording_preview_sheet_state.h"
#include "screens/ops/recording_qa_library_sheet_state.h"
#include "screens/ops/reports_tab_state.h"
#include "screens/pbx/extension_credentials_sheet_state.h"
#include "screens/pbx/extension_form_sheet_state.h"
#include "screens/pbx/did_form_sheet_state.h"
#include "screens/pbx/ivr_form_sheet_state.h"
#include "screens/pbx/queue_form_sheet_state.h"
#include "screens/pbx/ring_group_form_sheet_state.h"
#include "screens/pbx/blacklist_form_sheet_state.h"
#include "screens/pbx/carrier_trunk_form_sheet_state.h"
#include "screens/pbx/conference_form_sheet_state.h"
#include "screens/pbx/create_outbound_route_sheet_state.h"
#include "screens/pbx/create_tenant_sheet_state.h"
#include "screens/pbx/recording_form_sheet_state.h"
#include "screens/pbx/time_condition_form_sheet_state.h"
#include "screens/settings/active_devices_sheet_state.h"
#include "screens/settings/change_password_sheet_state.h"
#include "screens/settings/settings_tab_state.h"
#include "screens/settings/two_factor_sheet_state.h"
#include "screens/shell/call_forwarding_sheet_state.h"
#include "screens/softphone/softphone_settings_sheet_state.h"
#include "screens/team/advanced_ops_sheet_state.h"
#include "screens/team/ai_control_sheet_state.h"
#include "screens/team/messages_inbox_sheet_state.h"
#include "screens/team/team_chat_sheet_state.h"
#include "screens/team/vendor_ai_studio_sheet_state.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "services/webrtc_call_media.h"
#include "sip-server/kamailio_server.h"
#include "support/fake_call_alerts.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_local_authentication.h"
#include "support/fake_sip_user_agent.h"
#include "support/kamailio_harness.h"
#include "support/qml_harness.h"
#include "support/sip_test_phone.h"
#include "support/test_main.h"
#include "widgets/sheet_catalog.h"
#include "widgets/ui_kit.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

// Both fields are bare pointers, meant for string literals that last as long as the program.
// Scenes copy an Account by value, which copies the pointers alone, so text from a temporary
// QByteArray or QString would dangle by the time signIn reads it. signIn converts both with
// fromLatin1, so they must stay plain ASCII.
struct Account {
    const char* email;
    const char* password;
};
// This is the default account of signIn and of RootScene::account. The sign-in and sign-up phases
// use it whatever account the scene names, because enter calls signIn there without one. The
// sign-in runs a real login against the served tenant, so address and password must match what the
// sample data holds.
const Account kAgent{"agent@sample.quorvex.test", "sample-agent-1"};
// A company administrator. The scenes that open the phone system's sheets mostly run as this
// account, since openPbxSheet waits for a filled extension list on the controller's admin part.
const Account kAdmin{"admin@sample.quorvex.test", "sample-admin-1"};
const Account kSuper{"super@sample.quorvex.test", "sample-super-1"};
const Account kReseller{"reseller@sample.quorvex.test", "sample-reseller-1"};

// The state a root scene is rendered in, reached through the controller's own operations.
enum class Phase { Splash, SignIn, SignUp, Workspace, Locked };

// One window size for the pictures. The name becomes the middle part of the file name in
// sceneFile, so two sizes with the same name in one scene would overwrite each other's picture.
struct Size {
    const char* name;
    int width;
    int height;
};
const Size kWide{"wide", 1200, 860};
// Used by two shell scenes, the agent's home and the administrator's call routing, which therefore
// give three pictures per theme. The other scenes keep to wide and narrow.
const Size kMedium{"medium", 960, 760};
// As tall as kWide, so a narrow picture differs from the wide one in its width alone. The 420
// stays above the minimumWidth of 320 that mainStage hands to the main window.
const Size kNarrow{"narrow", 420, 860};

// What a scene's last step works with.
struct Stage {
    // The three pointers are borrowed. main builds a Stage as a temporary for the one call of the
    // scene's function, while the window, controller and tenant live in the loop around it. A step
    // may capture the stage by reference in a condition for waitFor, which returns before the
    // stage ends, but must not store it for later.
    QuorvexController* controller;
    QQuickWindow* window;
    // Lets a step change what the tenant answers from then on, with `on`, or send the controller
    // an event, with `pushEvent`. Data the controller already holds is not touched by a replaced
    // answer, so steps that need the new answer fetch again afterwards.
    testing::FakeService* service;
};

// Scenes are written as positional braces, so the order of these members is part of every list
// below: a new member belongs at the end, with a default. For example {"splash", Phase::Splash,
// 1800} leaves out five members and gets both standard sizes, the agent, no stage step and an
// answering registrar.
struct RootScene {
    const char* name;
    Phase phase;
    // Milliseconds to wait after the stage step and before the picture, with the event loop
    // running, so that animations and replies still under way can finish. For the splash it
    // chooses the moment instead: 1800 falls inside its five seconds.
    int settleMs;
    // The whole set-up is repeated for each size, with a new tenant, controller and window. A
    // scene with two sizes thus runs its stage step four times in a full run, twice per theme, and
    // a step must not count on anything left by the run before.
    QList<Size> sizes{kWide, kNarrow};
    // Read when the phase is Workspace or Locked. The splash signs nobody in, and the two
    // signed-out phases sign in with the default agent.
    Account account = kAgent;
    // After the phase is reached: brings the screen to what the scene shows.
    std::function<bool(const Stage&)> stage = {};
    // Signed in, the registrar answers; false leaves the softphone registering.
    bool registers = true;
};

// The scripted SIP agent of the controller made last, to report the registration, and the
// device's network as that controller sees it.
testing::FakeSipUserAgent* g_sipAgent = nullptr;
// The controller's platform gets one share and this global keeps another, so the monitor can still
// be reached after the controller is built. Each makeController replaces it, which means a
// `change` reaches the controller made last and no earlier one.
std::shared_ptr<testing::FakeConnectivityMonitor> g_connectivity;

// A piece of the widget kit as a complete QML root, with neither controller nor tenant behind it.
// Its size is fixed, so the picture's name has no size part, just scene and theme.
struct KitScene {
    const char* name;
    int width;
    int height;
    int settleMs;
    // The full source of the window. main hands it to createQml as it stands and fails the scene
    // when the result is not a QQuickWindow, so the outermost element has to be a window type.
    QByteArray qml;
};

// A controller of the program's kind on fakes of the device layers: biometrics that are
// there but cancelled (so the lock screen shows its message), no SIP server, no desktop
// notifications.
// A fresh sample tenant served from this process, which the controllers made next use.
struct SampleTenant {
    // The members may be prepared before serve(): the call overlay scenes put the PBX addresses
    // into `state` first. Whoever declares a tenant has to declare it before the controller, so
    // that it is destroyed later and still answers while the controller goes away.
    testing::FakeService service;
    sample::SampleState state;

    // Installs the answers of every sample area first and starts listening after that, so no
    // request can arrive at a half-filled service. The address is published last; when the service
    // cannot listen, the result is false and the environment keeps its former value. Call it
    // before makeController.
    bool serve()
    {
        for (const auto& [name, install] : sample::areas())
            install(service, state);
        if (!service.start())
            return false;
        // The environment variable is the link between tenant and controller: makeController
        // passes no address of its own. It is process-wide and each new tenant overwrites it, so
        // two tenants cannot be addressed side by side.
        qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
        return true;
    }
};

// The controller's calls: scripted by default; real media through the sample PBX when set.
std::shared_ptr<sip::CallMediaFactory> g_callMedia;

// Runs the event loop until `done` holds (a screen's action has answered), at most `ms`.
bool waitFor(const std::function<bool()>& done, int ms)
{
    // Polls in steps of 20 ms, so 5000 gives at most 250 rounds, and anything below 20 gives none
    // and leaves a single check. The condition comes before the wait, so a condition that already
    // holds costs no time. Time spent inside `done` itself is not counted against `ms`.
    for (int i = 0; i < ms / 20 && !done(); ++i)
        QTest::qWait(20);
    // Asked once more after the loop, so a condition that becomes true during the last wait still
    // counts. This also means `done` runs again right after it held, so it must be repeatable and
    // free of effects that matter twice.
    return done();
}

// Returns a bare pointer that the caller owns; both callers put it straight into a unique_ptr. As
// a side effect it replaces g_connectivity at once, and g_sipAgent when the platform's SIP factory
// runs on its scripted branch.
QuorvexController* makeController()
{
    auto auth = std::make_shared<testing::FakeLocalAuthentication>();
    // The sensor is present but every check is turned down, so the lock screen cannot unlock
    // itself before its picture is taken.
    auth->passes = false;
    ControllerPlatform platform;
    platform.localAuthentication = auth;
    platform.notifications = std::make_shared<testing::RecordingNotifications>();
    // The log is created once, in the capture, and shared by all players this factory makes, so
    // tones are written to one list instead of being played.
    platform.alertTonePlayer = [log = std::make_shared<QStringList>()] { return std::make_unique<testing::RecordingTonePlayer>(log); };
    // This factory reads g_callMedia when it runs, not when the platform is filled, so the global
    // has to be set before the controller asks for its engine. With media set it builds an engine
    // on real signalling; without it, an engine on a scripted agent.
    platform.sipEngine = [](SipEngineCallbacks callbacks, QObject* parent) {
        if (g_callMedia) {
            // No scripted agent is passed on this branch and g_sipAgent is left as it was.
            // reportRegistered and ringIn belong to the other branch, and that is why the overlay
            // scenes tell enter not to report a registration and wait for the PBX's own answer.
            auto* engine = new SipEngine(std::move(callbacks), {}, parent);
            engine->setMediaFactory(g_callMedia);
            return engine;
        }
        auto agent = std::make_unique<testing::FakeSipUserAgent>();
        // The address is taken before the move, because the engine becomes the owner and `agent`
        // is empty afterwards. g_sipAgent is thus a borrowed pointer that is good for as long as
        // that engine lives.
        g_sipAgent = agent.get();
        return new SipEngine(std::move(callbacks), std::move(agent), parent);
    };
    g_connectivity = std::make_shared<testing::FakeConnectivityMonitor>();
    // Set before the platform is handed over, so the controller finds Wi-Fi from its first look
    // and no offline banner gets into scenes that do not ask for one.
    g_connectivity->current = QList<ConnectivityKind>{ConnectivityKind::Wifi};
    platform.connectivity = g_connectivity;
    return new QuorvexController(std::move(platform));
}

// Nothing of an earlier scene stays: no stored session, no remembered account.
void forgetEverything()
{
    // Must run before the controller is made, since a controller could otherwise pick up a session
    // or preference stored by the scene before. The preferences are written out at once with sync,
    // and each removal from the secure store is waited for, so nothing is still pending when the
    // next controller starts.
    Preferences::store().clear();
    Preferences::sync();
    // The names are written out here, so another key stored by the program needs an entry in this
    // list, or it will carry over from one scene to the next.
    for (const char* key : {"quorvex_user", "quorvex_biometric_creds", "quorvex_sip_profiles"})
        QCoro::waitFor(SecureStore::remove(QString::fromLatin1(key)));
}

// login hands back an optional message: none means success. A failure is printed here, so callers
// just pass on the false. QCoro::waitFor runs the event loop until the answer is in, which is what
// lets the tenant, served from this same process, reply at all.
bool signIn(QuorvexController* controller, const Account& account = kAgent)
{
    const auto error = QCoro::waitFor(controller->login(QString::fromLatin1(account.email),
                                                        QString::fromLatin1(account.password), true));
    if (error)
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(*error));
    return !error;
}

// Starts the controller without the splash's five seconds.
void startWithoutSplash(QuorvexController* controller)
{
    // The delay is a process-wide setting, so it is put back right after the start; otherwise the
    // splash scene, which needs the real five seconds, would be over before its picture. Waiting
    // for initialize to finish keeps the zero in force for the whole start.
    Timing::set(Delay::SplashMinimum, 0ms);
    QCoro::waitFor(controller->initialize());
    Timing::reset();
}

// A new controller in the theme, started and signed in; none when the sign-in fails.
std::unique_ptr<QuorvexController> signedInController(const char* mode, const Account& account)
{
    // The unique_ptr takes over at once, so a failed sign-in destroys the controller on the way
    // out. The theme is chosen before the start, so nothing is first set up in the other one. A
    // tenant must already be served.
    std::unique_ptr<QuorvexController> controller(makeController());
    controller->setThemeMode(QString::fromLatin1(mode));
    startWithoutSplash(controller.get());
    if (!signIn(controller.get(), account))
        return nullptr;
    return controller;
}

// One page alone in a window of the theme and size, over a controller signed in to a
// fresh sample tenant served here, so what a scene changes stays in its own tenant.
struct PageStage {
    // The order of the members carries the teardown. They go from last to first: the page, then
    // its engine, then the controller the page is bound to, and the tenant at the very end, so
    // that the controller's last requests still find a service.
    SampleTenant tenant;
    std::unique_ptr<QuorvexController> controller;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    // The same object as `root`, seen as a window; `root` owns it. Null until open() has succeeded
    // in making a window, which the destructor checks.
    QQuickWindow* window = nullptr;

    // `qml`: an ApplicationWindow with `required property QuorvexController controller`.
    // False (with a line on stderr) when the tenant, the sign-in or the page failed.
    bool open(const char* mode, const Account& account, const QByteArray& qml, const Size& size, int settleMs)
    {
        // The steps depend on each other in this order: stored state is wiped, the tenant
        // publishes its address, the controller is made and signed in against it, and the page
        // comes last, over a controller whose data has arrived.
        forgetEverything();
        if (!tenant.serve()) {
            std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
            return false;
        }
        // The message for a failed sign-in was printed by signIn already. The stage is left half
        // filled, and its destructor copes with that.
        controller = signedInController(mode, account);
        if (!controller)
            return false;
        QTest::qWait(settleMs); // the refresh's reads land
        engine = testing::makeQmlEngine();
        // The theme is a singleton of each QML engine, so a new engine starts with its own and has
        // to be told the mode, although the controller has it too. Done before the page is
        // created, so the page is built in the right colours. qmlTypeId finds the type once the
        // module is registered, which main takes care of at its start.
        engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
        // The controller has to be among the initial properties: QML refuses to create an object
        // whose required property is not given at creation. Setting it afterwards would be too
        // late.
        root.reset(testing::createQml(*engine, qml,
                                      {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())},
                                       {QStringLiteral("width"), size.width},
                                       {QStringLiteral("height"), size.height}}));
        // Gives null for a root that is no window and for a null root alike, so this one check
        // covers QML that failed to load.
        window = qobject_cast<QQuickWindow*>(root.get());
        if (!window)
            return false;
        testing::showAndWait(window);
        return true;
    }
    ~PageStage()
    {
        // This body runs before the members are destroyed, so the controller and the tenant are
        // still there. The page is removed first, then 50 ms of event loop let replies under way
        // arrive at a living controller. After an early failure in open() the window is null and
        // resetting the empty root does nothing.
        if (window)
            window->hide();
        root.reset();
        QTest::qWait(50); // what the controller started lands before it goes
    }
};

// The registrar answers: the phone status reads "Online".
void reportRegistered()
{
    // The softphone starts once the credentials have come.
    for (int i = 0; i < 100 && !(g_sipAgent && g_sipAgent->listener && g_sipAgent->running); ++i)
        QTest::qWait(20);
    // The loop above gives up after 100 rounds of 20 ms, two seconds. Without an agent or a
    // listener there is nobody to tell, so the function returns quietly and the phone status stays
    // as it was; the scene is still rendered.
    if (!g_sipAgent || !g_sipAgent->listener)
        return;
    // The agent's own flags change before the event goes out, so code that looks at the agent
    // while it handles the event finds it registered, in agreement with the event.
    g_sipAgent->connected = g_sipAgent->registered = true;
    sip::SipUaRegistrationEvent event;
    event.state = sip::SipUaRegistrationState::Registered;
    g_sipAgent->listener->registrationStateChanged(event);
}

QQuickItem* findNamed(QQuickWindow* window, const QString& name)
{
    return testing::findItem(window, name);
}

// The shell's call-handling sheet, opened as its pages open it.
CallForwardingSheetState* openCallForwarding(const Stage& stage)
{
    // Goes through the function of the shell rather than making the sheet here, so the sheet gets
    // what the shell gives it. Null when the shell is not on screen, has no such function, or no
    // sheet state is found after the short wait.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell || !QMetaObject::invokeMethod(shell, "openCallForwarding"))
        return nullptr;
    QTest::qWait(50);
    return stage.window->findChild<CallForwardingSheetState*>();
}

// Calls the scripted agent reports; they live until the program ends.
std::vector<std::unique_ptr<testing::FakeSipCall>> g_calls;

// A call ringing in through the scripted agent, as an INVITE would.
void ringIn(const QString& number, const QString& name)
{
    // Each call needs an id of its own; the number is the list's size before the call is added, so
    // the first is ring-0 and the next ring-1. The list holds pointers, so it may grow without
    // moving the calls, and the address given to the listener stays good.
    g_calls.push_back(std::make_unique<testing::FakeSipCall>(QStringLiteral("ring-%1").arg(g_calls.size()),
                                                             sip::SipCallDirection::Incoming, number, name));
    // A remote originator marks the call as one coming in. The function uses g_sipAgent and its
    // listener directly, so it may be called after the controller has signed in with the scripted
    // agent and the softphone has started, as the workspace phase does.
    sip::SipCallEvent event;
    event.state = sip::SipCallState::CallInitiation;
    event.originator = sip::SipOriginator::Remote;
    g_sipAgent->listener->callStateChanged(g_calls.back().get(), event);
}

// A sheet of the catalogue opened over `context` the one way the screens open it,
// `Sheets.open`; null when it could not be made.
QObject* openSheet(QQuickItem* context, SheetCatalog::Sheet sheet, const QVariantMap& properties)
{
    // Through QML: a singleton of QML files is known to the engine by name only once imported.
    QQmlComponent component(qmlEngine(context));
    // A tiny QML object is compiled in the engine of `context`, with one function that forwards to
    // the singleton. It is made and dropped again within this call, while the sheet it opened
    // lives on, which is why the result is taken out before returning.
    component.setData("import QtQuick\nimport Quorvex\nQtObject { function open(sheet, context, properties) {"
                      " return Sheets.open(sheet, context, properties); } }",
                      QUrl());
    std::unique_ptr<QObject> opener(component.create(qmlContext(context)));
    QVariant made;
    // Untyped parameters and results of QML functions are QVariants to the meta-object system, so
    // each argument is wrapped, the enum goes in as an int, and the result is read as a QVariant.
    // An argument of another type would not match the function and the call would fail.
    if (!opener
        || !QMetaObject::invokeMethod(opener.get(), "open", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, int(sheet)),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(context)), Q_ARG(QVariant, properties)))
        return nullptr;
    // A null or undefined answer from QML becomes a null pointer here, so callers have one thing
    // to test.
    return qvariant_cast<QObject*>(made);
}

// A call screen's popup over the shell, made with the controller and `properties`.
QObject* openCallingPopup(const Stage& stage, SheetCatalog::Sheet sheet, QVariantMap properties, bool withController = true)
{
    // The popup is opened over the shell, so it needs the workspace on screen. `properties` is a
    // copy, so adding the controller does not change the caller's map. The QR dialog passes false
    // for `withController`, as it is opened with its texts alone.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell)
        return nullptr;
    if (withController)
        properties.insert(QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller));
    return openSheet(shell, sheet, properties);
}

// A call in progress from the dialer, its overlay minimised.
void callInProgress(const Stage& stage, bool held)
{
    // The call is made as an incoming one and answered at once, since the scripted agent can
    // report a ringing call without any far side. The stage must therefore be signed in and
    // registered first.
    ringIn(QStringLiteral("+15035550187"), QStringLiteral("Daniel Okafor"));
    stage.controller->answerIncomingCall(false);
    // 125 seconds reads as 2:05, so the picture shows a call that has lasted a while. It is set
    // after answering, when there is a call to count for.
    stage.controller->call()->setCallSeconds(125);
    stage.controller->setCallOverlayExpanded(false);
    // toggleHold flips the state. The call has just been answered and is not held, so one flip
    // holds it; a second would release it again.
    if (held)
        stage.controller->toggleHold();
}

// The call screens' scenes: the banner and bar in the shell's slots, the sheets over it.
QList<RootScene> callScenes()
{
    // The lists of root scenes all work this way: main has already brought the controller to the
    // phase and shown the window when a lambda runs, and a false result is printed with the
    // scene's name and counted as a failure. The steps leave no clean-up behind them, since
    // controller, window and tenant are thrown away after each picture.
    return {
        {"incoming-call-banner", Phase::Workspace, 800, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The tab is changed before the call rings, so the banner appears over the page that
             // the picture is meant to show.
             stage.controller->setSelectedTab(1);
             ringIn(QStringLiteral("+15035550142"), QStringLiteral("Margaret Ellison"));
             return true;
         }},
        {"minimized-call-bar", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             return true;
         }},
        {"minimized-call-bar-held", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, true);
             return true;
         }},
        {"crm-caller-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The number and the id of the call are given as properties, as the sheet looks up
             // its caller by them. Its state object is a child of the sheet and is found by type,
             // so no object name has to agree.
             QObject* sheet = openCallingPopup(stage, SheetCatalog::CrmCaller,
                                               {{QStringLiteral("number"), QStringLiteral("+15035550142")},
                                                {QStringLiteral("callUuid"), QStringLiteral("cdr_sample_1")}});
             if (!sheet)
                 return false;
             auto* form = sheet->findChild<CrmCallerSheetState*>();
             if (!form)
                 return false;
             // The outcome and the note go in after the caller's record has loaded, or after five
             // seconds at most. The result of the wait is not used: a slow answer leads to a
             // picture in the loading state, not to a failed scene.
             waitFor([form] { return !form->loading(); }, 5000);
             form->setDisposition(QStringLiteral("Sales Lead"));
             form->setNote(QStringLiteral("Wants the aligner payment plan in writing; call back Friday."));
             return true;
         }},
        {"meeting-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The call comes first and the invitation second, as the scene shows a meeting
             // offered during a call. The invitation travels the usual way, as an event pushed by
             // the service, so the controller builds the session from it.
             callInProgress(stage, false);
             stage.service->pushEvent(QStringLiteral("agora:meeting_invite"),
                                      Json{{"channel_name", "implant_case_review"},
                                           {"join_url", "https://meet.quorvex.example/j/implant_case_review"},
                                           {"participant_count", 4}, {"host_extension", "1004"}});
             for (int i = 0; i < 100 && !stage.controller->agoraSession(); ++i)
                 QTest::qWait(20);
             // Up to two seconds are given for the session before this line, since the event
             // arrives through the event loop. The sheet is opened either way, and the scene fails
             // just when no sheet was made.
             return openCallingPopup(stage, SheetCatalog::AgoraMeeting, {}) != nullptr;
         }},
        {"qr-share-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The text in the code is passed in, not taken from a meeting, so this scene needs no
             // call and no event before it.
             QObject* dialog = openCallingPopup(stage, SheetCatalog::QrShare,
                                                {{QStringLiteral("payload"), QStringLiteral("https://meet.quorvex.example/j/implant_case_review")},
                                                 {QStringLiteral("subtitle"), QStringLiteral("Channel: implant_case_review")},
                                                 {QStringLiteral("title"), QStringLiteral("Agora Invite QR")}},
                                                false);
             return dialog != nullptr;
         }},
        {"security-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             // The scripted agent carries no media, so there are no measurements to show. The
             // sample is filled by hand and placed on the call, which therefore has to exist
             // first.
             CallQualitySample sample;
             sample.mos = 4.3;
             sample.label = QStringLiteral("HD");
             sample.codec = QStringLiteral("OPUS 48kHz");
             sample.transport = QStringLiteral("DTLS-SRTP • WSS");
             sample.cipher = QStringLiteral("AES_CM_128_HMAC_SHA1_80");
             sample.sas = QStringLiteral("7K-Q2");
             sample.localFingerprint = QStringLiteral("3A:91:0C:5F:E2:77:B4:18:6D:C0:29:8E:F1:04:AB:3C:55:90:12:7E:DD:48:C6:0B:93:EA:21:7F:38:64:BD:05");
             stage.controller->call()->setCallQualitySample(sample);
             return openCallingPopup(stage, SheetCatalog::SecurityVerification, {}) != nullptr;
         }},
        {"audio-output-picker", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             // Waited for, so the choice is made before the picker reads which output is current
             // and the picker opens with the loudspeaker marked.
             QCoro::waitFor(stage.controller->selectAudioOutput(QStringLiteral("speaker"), QStringLiteral("Loudspeaker")));
             // It opens itself once the outputs are in.
             return openCallingPopup(stage, SheetCatalog::AudioOutput, {}) != nullptr;
         }},
        {"ai-copilot-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // A coach needs a call to talk about, so one is put in progress first. The call is
             // read by its property name and passed on as the QVariant it comes in, with no need
             // for its C++ type here.
             callInProgress(stage, false);
             QObject* sheet = openCallingPopup(stage, SheetCatalog::AiCopilot,
                                               {{QStringLiteral("call"), stage.controller->call()->property("activeCall")}});
             if (!sheet)
                 return false;
             auto* coach = sheet->findChild<AiCopilotSheetState*>();
             if (!coach)
                 return false;
             // The remark is set on the state and then given to coach from there, so the text in
             // the field and the text that was asked about are the same. The wait for the answer
             // ends after five seconds and the scene goes on regardless.
             coach->setRemark(QStringLiteral("Customer wants urgent refund or cancellation"));
             coach->coach(coach->remark());
             waitFor([coach] { return !coach->busy(); }, 5000);
             return true;
         }},
    };
}

// ---- The administration sheets -------------------------------------------------------------

// An administration sheet opened over the shell as the PBX pages open it, once the phone
// system is loaded: with `argument` as the record it edits (the extension whose sign-in
// details the credentials sheet shows).
QObject* openPbxSheet(const Stage& stage, SheetCatalog::Sheet request, const QVariant& argument = QVariant())
{
    // Nothing is opened until the phone system's lists are in: the loading flag must be down and
    // at least one extension present, within five seconds. The second test matters because the
    // flag is also down before loading has begun. A tenant with no extensions would therefore give
    // null.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell || !waitFor([&] { return !stage.controller->admin()->pbxHubLoading() && !stage.controller->admin()->extensions().isEmpty(); }, 5000))
        return nullptr;
    QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}};
    // The sheets name their record differently: the credentials sheet takes `extension`, the forms
    // take `existing`. An invalid QVariant, which is also what pbxRecord returns for an unknown
    // id, adds nothing, so the sheet opens as for a new record.
    if (argument.isValid())
        properties.insert(request == SheetCatalog::ExtensionCredentials ? QStringLiteral("extension") : QStringLiteral("existing"),
                          argument);
    QObject* sheet = openSheet(shell, request, properties);
    // The popup rises over some frames, and the scenes that scroll or look for items inside need
    // it open. The condition allows for a null sheet. The result of the wait is not used, so a
    // sheet that takes longer than three seconds is returned all the same.
    waitFor([sheet] { return sheet && sheet->property("opened").toBool(); }, 3000);
    return sheet;
}

// Looks through the list in order and returns the first record with that id, copied into a
// QVariant for QML. `T` needs an `id` comparable with QString and must be usable in a QVariant.
// The list is read as it is at this moment, without waiting for it to load.
template <class T>
QVariant pbxRecord(const QList<T>& list, const QString& id)
{
    for (const T& record : list)
        if (record.id == id)
            return QVariant::fromValue(record);
    // An invalid QVariant says that there is no such record; callers test isValid() or pass it to
    // openPbxSheet, which leaves it out.
    return {};
}

// Scrolls the form so that the item named `name` is in view.
void revealInSheet(const Stage& stage, const char* name)
{
    // Does nothing when the item is not found, so a renamed object leads to a picture at the wrong
    // scroll position, not to a reported failure. Look here first when a scene shows the top of a
    // form.
    if (QQuickItem* item = findNamed(stage.window, QString::fromLatin1(name)))
        UiKit::reveal(item, 40);
}

QList<RootScene> pbxScenes()
{
    // Each scene fills the form through its state object, not by typing, so the pictures do not
    // depend on focus or keyboard. The sheet may be null, and the form is looked up under it only
    // when it is there; a missing form fails the scene.
    return {
        {"extension-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Dana Cole"));
             form->setCallerId(QStringLiteral("+13125550142"));
             form->setRecordingPolicy(QStringLiteral("on_demand"));
             return true;
         }},
        {"extension-sheet-new-company", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // The company has to be in the list before it can be chosen. More than one tenant
             // shows that the super administrator's list has come. If it has not after five
             // seconds the scene still goes on.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 1; }, 5000);
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             // The company is chosen first and the name after it, so the name is typed into a form
             // that already belongs to the company.
             form->chooseTenant(QStringLiteral("tnt_riverside"));
             form->setName(QStringLiteral("Dr. Felix Osei"));
             return true;
         }},
        {"extension-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1006")));
             return sheet && sheet->findChild<ExtensionFormSheetState*>();
         }},
        {"extension-sheet-edit-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1031")));
             if (!sheet || !sheet->findChild<ExtensionFormSheetState*>())
                 return false;
             // The fold is opened by setting its property. The 100 ms that follow let the form
             // take its new height; the delete button would otherwise be searched and scrolled to
             // in the layout of the closed form.
             if (QQuickItem* advanced = findNamed(stage.window, QStringLiteral("extensionAdvanced")))
                 advanced->setProperty("open", true);
             QTest::qWait(100);
             revealInSheet(stage, "extensionDelete");
             return true;
         }},
        // The service refuses the number: the sheet stays with what was typed.
        {"extension-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Dana Cole"));
             // This is the number of the sample agent's own extension, so the service already has
             // it. The number is left alone in the plain new-extension scene.
             form->setNumber(QStringLiteral("1002"));
             form->save();
             // Waits for the answer of the service, as its message is what the picture is about.
             // The scene returns true in any case: it does not check that a message came.
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"extension-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Dana Cole"));
             // Saving follows without a wait for the service, in contrast to the refused scene
             // above. What the form has to say about the password is in the picture after the
             // scene's 700 ms.
             form->setPassword(QStringLiteral("dana12"));
             form->save();
             return true;
         }},
        {"sign-in-details", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1002")));
             return sheet && sheet->findChild<ExtensionCredentialsSheetState*>();
         }},
        // After a reset: the new password in clear and the answer under the button.
        {"sign-in-details-reset", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1013")));
             auto* details = sheet ? sheet->findChild<ExtensionCredentialsSheetState*>() : nullptr;
             if (!details)
                 return false;
             // Both conditions are needed. The busy flag is down before the reset has started as
             // well as after it, so the text of the result is what proves that an answer came. A
             // timeout fails the scene, since the wait's result is returned.
             details->resetPassword();
             return waitFor([details] { return !details->resetting() && !details->result().isEmpty(); }, 5000);
         }},
        // The service sent no password and the extension has no PIN.
        {"sign-in-details-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The record is checked before use, because value<>() on an invalid QVariant would
             // give an empty extension and a picture of nothing.
             QVariant lobby = pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1035"));
             if (!lobby.isValid())
                 return false;
             PbxExtension extension = lobby.value<PbxExtension>();
             // The password is removed from a copy that goes to the sheet. The controller's list
             // keeps its record, so nothing else in the scene changes.
             extension.sipPassword.clear();
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials, QVariant::fromValue(extension));
             return sheet != nullptr;
         }},
        {"ivr-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm);
             auto* form = sheet ? sheet->findChild<IvrFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             // A new menu already has one key, so index 0 is filled directly, while 1 and 2 exist
             // once addKey has been called for each. Calling at(1) before the first addKey would
             // reach past the list.
             form->setName(QStringLiteral("Holiday Menu"));
             form->setSoundFile(QStringLiteral("ivr/northwind-holiday.wav"));
             form->keys()->at(0)->setTarget(QStringLiteral("1001"));
             form->addKey();
             // The action is picked first and the target given after it, for both added keys, so
             // the target is entered for the action it belongs to.
             form->pickAction(form->keys()->at(1), QStringLiteral("voicemail"));
             form->keys()->at(1)->setTarget(QStringLiteral("1001"));
             form->addKey();
             form->pickAction(form->keys()->at(2), QStringLiteral("transfer"));
             form->keys()->at(2)->setTarget(QStringLiteral("+13125550911"));
             return true;
         }},
        {"ivr-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm,
                                           pbxRecord(stage.controller->admin()->ivrs(), QStringLiteral("ivr_main")));
             if (!sheet || !sheet->findChild<IvrFormSheetState*>())
                 return false;
             // The edited menu has more keys than fit the sheet, so it is given a moment to lay
             // them out and then scrolled to a card further down.
             QTest::qWait(100);
             revealInSheet(stage, "keyCard2");
             return true;
         }},
        {"ivr-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm,
                                           pbxRecord(stage.controller->admin()->ivrs(), QStringLiteral("ivr_billing")));
             auto* form = sheet ? sheet->findChild<IvrFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             // Index 3 is the fourth key, so the sample menu must have at least four. It is given
             // the digit 1 and the form is saved, and the card of the same index, keyCard3, is
             // then scrolled into view with whatever the form says about it.
             form->pickKey(form->keys()->at(3), QStringLiteral("1"));
             form->save();
             QTest::qWait(100);
             revealInSheet(stage, "keyCard3");
             return true;
         }},
    };
}

// ---- The ring group, queue and phone number sheets -----------------------------------------

template <class State>
State* pbxForm(const Stage& stage, SheetCatalog::Sheet request, const QVariant& record = QVariant())
{
    // Opens the sheet and returns its state object in one step. Null covers both a sheet that was
    // not opened and one whose state is of another type, so `State` must be the class that belongs
    // to `request`.
    QObject* sheet = openPbxSheet(stage, request, record);
    return sheet ? sheet->findChild<State*>() : nullptr;
}

// Opens the folded part of a form and scrolls it into view.
void openExpander(const Stage& stage, const char* name, const char* reveal)
{
    // `name` is the fold and `reveal` an item inside it or after it. The wait between the two is
    // what makes the scrolling right, because the item's place is known once the opened part has
    // been laid out.
    if (QQuickItem* expander = findNamed(stage.window, QString::fromLatin1(name)))
        expander->setProperty("open", true);
    QTest::qWait(100);
    revealInSheet(stage, reveal);
}

QList<RootScene> pbxRoutingScenes()
{
    return {
        {"ring-group-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             // The members are extension numbers, not record ids. The target of the fallback is
             // one of the sample's extensions too, so the form can show a name for each.
             form->setName(QStringLiteral("Hygiene Team"));
             form->setMembers({QStringLiteral("1008"), QStringLiteral("1013"), QStringLiteral("1015")});
             form->setStrategy(QStringLiteral("sequential"));
             form->setFallbackTarget(QStringLiteral("1008"));
             return true;
         }},
        {"ring-group-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(
                 stage, SheetCatalog::RingGroupForm, pbxRecord(stage.controller->admin()->ringGroups(), QStringLiteral("rg_on_call")));
             if (!form)
                 return false;
             // A moment for the rows of the members to be laid out, since the target field lies
             // below them and moves down as they appear.
             QTest::qWait(100);
             revealInSheet(stage, "ringGroupTarget");
             return true;
         }},
        {"ring-group-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             // Saved with a name and nothing else, so the group has no members. No answer of the
             // service is waited for.
             form->setName(QStringLiteral("Hygiene Team"));
             form->save();
             return true;
         }},
        // The service refuses a number in use: the sheet stays with what was picked.
        {"ring-group-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Front Office"));
             // The number is set by hand here, in contrast to the new-group scene, so that it
             // collides with the group that has it in the sample. The form is otherwise complete,
             // so it is the service that turns it down.
             form->setNumber(QStringLiteral("600"));
             form->setMembers({QStringLiteral("1002"), QStringLiteral("1035")});
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"queue-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Orthodontics"));
             // Three agents by extension number. Callers who are not answered overflow to an
             // extension, so the type is set before the target that has to fit it.
             form->setAgents({QStringLiteral("1026"), QStringLiteral("1027"), QStringLiteral("1029")});
             form->setCallBack(true);
             form->setOverflowType(QStringLiteral("extension"));
             form->setOverflowTarget(QStringLiteral("1001"));
             return true;
         }},
        {"queue-sheet-new-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Orthodontics"));
             form->setAgents({QStringLiteral("1026"), QStringLiteral("1027")});
             // The backup agents and their delay lie in the folded part, which is opened after
             // they are set and scrolled to the answer goal.
             form->setBackupAgents({QStringLiteral("1001"), QStringLiteral("1002")});
             form->setBackupDelayText(QStringLiteral("45"));
             openExpander(stage, "queueAdvanced", "queueAnswerGoal");
             return true;
         }},
        {"queue-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The queue is opened for editing and left untouched; success means that the form's
             // state was found under the sheet.
             return pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                                 pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_front_desk")))
                 != nullptr;
         }},
        {"queue-sheet-edit-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             if (!pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                               pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_emergency"))))
                 return false;
             // Scrolls to the delete button, which stands at the end of the form, so the picture
             // shows the lower part of the opened section.
             openExpander(stage, "queueAdvanced", "queueDelete");
             return true;
         }},
        {"queue-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                                       pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_billing")));
             if (!form)
                 return false;
             // Given as text, as typed, so the form's own reading of the number takes part. The
             // field is scrolled into view after the save, when the message under it has taken up
             // its space.
             form->setLongestWaitText(QStringLiteral("5"));
             form->save();
             QTest::qWait(100);
             revealInSheet(stage, "queueLongestWait");
             return true;
         }},
        {"queue-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Front Desk Overflow"));
             // A number that is in use already, with an agent given so that the form has nothing
             // else to object to. The wait that follows brings the service's answer into the
             // picture.
             form->setNumber(QStringLiteral("500"));
             form->setAgents({QStringLiteral("1010")});
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"did-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             form->setPhoneNumber(QStringLiteral("+13125550177"));
             // The kind of destination comes before the destination, as 504 is to be read as a
             // queue's number. The same order is kept in the other phone number scenes that set
             // both.
             form->setRoutingType(QStringLiteral("queue"));
             form->setTarget(QStringLiteral("504"));
             return true;
         }},
        // The platform administrator: the companies, the price per minute, and a company
        // with no ring groups yet.
        {"did-sheet-new-company", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // Three tenants at least have to be listed, since the company chosen below is not
             // among the first ones the scene can count on. As elsewhere, a timeout does not stop
             // the scene.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 2; }, 5000);
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             // The company is chosen before the rest: the picture is about the ring groups of that
             // company, of which there are none.
             form->chooseTenant(QStringLiteral("tnt_harbor"));
             form->setPhoneNumber(QStringLiteral("+16195550140"));
             form->setRoutingType(QStringLiteral("ring_group"));
             form->setRateText(QStringLiteral("0.0095"));
             return true;
         }},
        {"did-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                               pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_lakeside")))
                 != nullptr;
         }},
        {"did-sheet-edit-agent", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             return pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                               pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_booking_ai")))
                 != nullptr;
         }},
        {"did-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                                     pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_main")));
             if (!form)
                 return false;
             // The number is switched to a menu and saved without a menu being chosen, so the
             // picture shows how the form deals with the kind and the target not fitting together.
             form->setRoutingType(QStringLiteral("ivr"));
             form->save();
             return true;
         }},
        {"did-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             // The number entered is meant to be one the tenant already has. The scene waits up to
             // five seconds for the service to say so and then takes the picture with what was
             // typed.
             form->setPhoneNumber(QStringLiteral("+13125550142"));
             form->setTarget(QStringLiteral("1007"));
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
    };
}

// ---- The quick-create sheets of the phone system ---------------------------------------------

// The sheet's state of type `State`, opened by its request.
template <class State>
State* openQuickSheet(const Stage& stage, SheetCatalog::Sheet request, const QVariant& argument = QVariant())
{
    // Goes through openPbxSheet like the other forms, so these sheets too are opened after the
    // extension list has come and are fully up when the form is returned.
    QObject* sheet = openPbxSheet(stage, request, argument);
    return sheet ? sheet->findChild<State*>() : nullptr;
}

// Sends the form and waits for the service's answer.
template <class State>
bool saveAndWait(State* form)
{
    // True means that the answer came within five seconds, whatever it was; a refusal counts as
    // reached, which is what the refused scenes want. The first check follows save() with no event
    // loop in between, so the form has to raise its saving flag before save() returns.
    form->save();
    return waitFor([form] { return !form->saving(); }, 5000);
}

QList<RootScene> quickSheetScenes()
{
    return {
        {"company-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateTenantSheetState>(stage, SheetCatalog::CreateTenant);
             if (!form)
                 return false;
             // All values are handed over as text, the wallet included, just as the fields hold
             // them. The form is left unsaved, so the picture shows it filled in.
             form->setCompanyName(QStringLiteral("Blue Harbor Physiotherapy"));
             form->setDomain(QStringLiteral("blueharbor.quorvex.cloud"));
             form->setBillingType(QStringLiteral("postpaid"));
             form->setWallet(QStringLiteral("250.00"));
             return true;
         }},
        // A negative wallet is refused with the field's message.
        {"company-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kReseller,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateTenantSheetState>(stage, SheetCatalog::CreateTenant);
             if (!form)
                 return false;
             form->setCompanyName(QStringLiteral("Lakeview Orthodontics"));
             form->setDomain(QStringLiteral("lakeview.quorvex.cloud"));
             // Below zero, so the form's check on the wallet applies. save() is called without
             // waiting, as no request is expected to follow.
             form->setWallet(QStringLiteral("-250"));
             form->save();
             return true;
         }},
        {"blacklist-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<BlacklistFormSheetState>(stage, SheetCatalog::BlacklistForm);
             if (!form)
                 return false;
             // A prefix rather than a whole number, which shows what the field accepts. The
             // direction is changed from the form's default to outbound calls.
             form->setNumberOrPrefix(QStringLiteral("+1976"));
             form->setDirection(QStringLiteral("outbound"));
             form->setReason(QStringLiteral("Premium-rate chat lines"));
             return true;
         }},
        // The service already holds a rule for the prefix: its words stay in the sheet.
        {"blacklist-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<BlacklistFormSheetState>(stage, SheetCatalog::BlacklistForm);
             if (!form)
                 return false;
             // Nothing but the prefix is needed for the service to find its existing rule. The
             // result of saveAndWait becomes the scene's result, so the scene fails when no answer
             // comes.
             form->setNumberOrPrefix(QStringLiteral("+1900"));
             return saveAndWait(form);
         }},
        {"trunk-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CarrierTrunkFormSheetState>(stage, SheetCatalog::CarrierTrunkForm);
             if (!form)
                 return false;
             // The form opens with values of its own for the fields not set here, such as the
             // trunk's name and host. The port is moved together with the transport, as 5061 is
             // the usual port for SIP over TLS.
             form->setPort(QStringLiteral("5061"));
             form->setTransport(QStringLiteral("tls"));
             form->setUsername(QStringLiteral("northwind-london"));
             form->setPassword(QStringLiteral("sample-trunk-secret-3"));
             form->setFromDomain(QStringLiteral("northwind.sample.quorvex.test"));
             form->setRegisterRequired(true);
             form->setSrtpEnabled(true);
             return true;
         }},
        {"route-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // The super administrator's form offers the companies, so their list should be in
             // before the sheet is made. The extension list is waited for separately, inside
             // openQuickSheet.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 1; }, 5000);
             auto* form = openQuickSheet<CreateOutboundRouteSheetState>(stage, SheetCatalog::OutboundRouteForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("UK Mobiles"));
             form->setDialPrefix(QStringLiteral("+447"));
             form->setBackupTrunk(QStringLiteral("Bandwidth Backup"));
             form->setOutboundCid(QStringLiteral("+442071234567"));
             form->setPinRequired(true);
             return true;
         }},
        // The prefix is taken: the service's words stay in the sheet with what was typed.
        {"route-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateOutboundRouteSheetState>(stage, SheetCatalog::OutboundRouteForm);
             if (!form)
                 return false;
             // The name is new and the prefix is not, so the refusal in the picture is about the
             // prefix.
             form->setName(QStringLiteral("North America"));
             form->setDialPrefix(QStringLiteral("+1"));
             return saveAndWait(form);
         }},
        {"hours-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<TimeConditionFormSheetState>(stage, SheetCatalog::TimeConditionForm);
             if (!form)
                 return false;
             // The schedule is free text. The targets for open and closed hours are the names of
             // menus, not their ids, in contrast to the numbers used in the phone number scenes.
             form->setName(QStringLiteral("Thanksgiving Closure"));
             form->setTimezone(QStringLiteral("America/Chicago"));
             form->setSchedule(QStringLiteral("Nov 26-27 closed all day"));
             form->setOpenType(QStringLiteral("ivr"));
             form->setOpenTarget(QStringLiteral("Main Menu"));
             form->setClosedTarget(QStringLiteral("After-Hours Menu"));
             form->setHolidayMode(true);
             return true;
         }},
        {"recording-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return openQuickSheet<RecordingFormSheetState>(stage, SheetCatalog::RecordingForm) != nullptr;
         }},
        {"recording-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<RecordingFormSheetState>(stage, SheetCatalog::RecordingForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Holiday Hours Notice"));
             form->setCategory(QStringLiteral("announcement"));
             // A length below zero is saved without a wait, so the picture shows the form's own
             // response. The category is set to one of its known values, so the length is what
             // stands out.
             form->setLength(QStringLiteral("-12"));
             form->save();
             return true;
         }},
        {"conference-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return openQuickSheet<ConferenceFormSheetState>(stage, SheetCatalog::ConferenceForm) != nullptr;
         }},
        // A room without a moderator PIN: the default one shows.
        {"conference-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The record is looked up before the sheet is opened; an id that is not in the sample
             // would open the form for a new room instead, with no failure reported.
             return openQuickSheet<ConferenceFormSheetState>(
                        stage, SheetCatalog::ConferenceForm,
                        pbxRecord(stage.controller->admin()->conferences(), QStringLiteral("conf_clinical")))
                 != nullptr;
         }},
        {"conference-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<ConferenceFormSheetState>(stage, SheetCatalog::ConferenceForm);
             if (!form)
                 return false;
             // The room's number is in use already. saveAndWait returns true for the refusal, so
             // the scene is reached once the service has answered.
             form->setName(QStringLiteral("Board Room"));
             form->setRoomNumber(QStringLiteral("3000"));
             return saveAndWait(form);
         }},
    };
}

// The program's main window (Main.qml) over a new controller in the theme, at the size.
// Members go in reverse order: the window before the controller.
struct MainStage {
    // Declared first because it must go last: the window is bound to it until the end. main relies
    // on this when a scene fails and is left early, where nothing is reset by hand.
    std::unique_ptr<QuorvexController> controller;
    std::unique_ptr<QQmlEngine> engine;
    // Kept beside the window so that its error text can still be printed after creation failed;
    // main reads errorString() from it when the window is null.
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
    // Borrowed from `root`, which is the same object. It dangles once `root` is reset, so main
    // uses it for the last time just before that.
    QQuickWindow* window = nullptr;
};

// Makes everything but shows nothing and starts nothing: the caller shows the window and then
// calls enter. The tenant has to be served before this call. The window is null when Main.qml did
// not load.
MainStage mainStage(const char* mode, const Size& size)
{
    MainStage stage;
    stage.controller.reset(makeController());
    // The mode is given to the controller alone here, whereas the stages for single pages and
    // sheets also set the theme singleton of their engine by hand.
    stage.controller->setThemeMode(QString::fromLatin1(mode));
    stage.engine = testing::makeQmlEngine();
    stage.component = std::make_unique<QQmlComponent>(stage.engine.get(), QUrl(QStringLiteral("qrc:/Quorvex/main/Main.qml")));
    // The required controller goes in at creation. minimumWidth is given together with the size,
    // so that a width of 420 is not held back by a larger minimum.
    stage.root.reset(stage.component->createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller.get())},
         {QStringLiteral("minimumWidth"), 320},
         {QStringLiteral("width"), size.width},
         {QStringLiteral("height"), size.height}}));
    stage.window = qobject_cast<QQuickWindow*>(stage.root.get());
    // The members are handed on by moving, which leaves the objects where they are, so the window
    // pointer taken above is still right for the caller.
    return stage;
}

// The operations screens' scenes: the reports page with its call history, the AI summary
// and the recording preview over it, and the recording library with a recording's detail.
namespace reports {

// The reports page, shown and filled.
QQuickItem* reportsPage(const Stage& stage)
{
    // Chooses the tab and waits until the page is there, its history has rows and its refresh is
    // over, eight seconds at most. After a timeout the page is returned if it was found at all, so
    // a caller can get one that is not filled yet; null means that it never appeared.
    stage.controller->setSelectedTab(6);
    QQuickItem* page = nullptr;
    waitFor([&] {
        // Looked up afresh in each round, as the page is created some time after the tab is
        // chosen. The result goes into the variable outside, so the last round's page is what the
        // function returns.
        page = findNamed(stage.window, QStringLiteral("reportsTab"));
        auto* state = page ? qvariant_cast<ReportsTabState*>(page->property("reports")) : nullptr;
        return state && state->calls()->rowCount() > 0 && !state->refreshing();
    }, 8000);
    return page;
}

// The first call of the history with a recording.
QVariant recordedCall(QQuickItem* page)
{
    // Expects the page that reportsPage returned, since its state is used without a test. The
    // model behind calls() is cast without a check to the list of CdrRecord, so the two have to
    // change together if the page ever uses another model.
    auto* state = qvariant_cast<ReportsTabState*>(page->property("reports"));
    const auto* calls = static_cast<RecordListModelOf<CdrRecord>*>(state->calls());
    for (const CdrRecord& r : calls->records())
        if (r.hasRecording)
            return QVariant::fromValue(r);
    // Without any recording the newest entry in the list's order stands in, so the sheet can still
    // open. An empty history gives an invalid QVariant, which openOnPage turns down.
    return calls->records().isEmpty() ? QVariant() : QVariant::fromValue(calls->records().constFirst());
}

// Calls a function of the page by name, with the record as its one argument, and returns the sheet
// it made. An invalid record, a missing function and a function that returns nothing all end as
// null.
QObject* openOnPage(QQuickItem* page, const char* opener, const QVariant& record)
{
    QVariant sheet;
    if (!record.isValid() || !QMetaObject::invokeMethod(page, opener, Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, record)))
        return nullptr;
    return qvariant_cast<QObject*>(sheet);
}

// The library as the Me tab opens it, loaded (after `query` was searched, when given).
QObject* openLibrary(const Stage& stage, const QString& query = {})
{
    // The reports page has to be up first, because the sheet is opened over it. Success means that
    // the sheet and its state exist; that the loading ended in time is not checked.
    QQuickItem* page = reportsPage(stage);
    if (!page)
        return nullptr;
    QObject* sheet = openSheet(page, SheetCatalog::RecordingLibrary,
                               {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}});
    auto* state = sheet ? qvariant_cast<RecordingQaLibrarySheetState*>(sheet->property("library")) : nullptr;
    if (!state)
        return nullptr;
    waitFor([state] { return !state->loading(); }, 8000);
    if (!query.isEmpty()) {
        // Typed into the field, as a user searches.
        if (QQuickItem* field = findNamed(stage.window, QStringLiteral("librarySearchInput")))
            field->setProperty("text", query);
        // The query is given to the state as well as to the field, so the search does not depend
        // on the field being found or on when its text is passed on. loadAll then reads again, and
        // the second wait covers that reading.
        state->setSearch(query);
        state->loadAll();
        waitFor([state] { return !state->loading(); }, 8000);
    }
    return sheet;
}

// The detail of the library's row `index`, with its transcript when it has one.
bool openDetail(const Stage& stage, int index)
{
    // Loads the library without a search and opens one row. The row must exist: with two rows,
    // index 1 is the last that works and 2 gives false. The row is copied into the call, so the
    // list may change afterwards.
    QObject* sheet = openLibrary(stage);
    auto* library = sheet ? qvariant_cast<RecordingQaLibrarySheetState*>(sheet->property("library")) : nullptr;
    if (!library || library->rows().size() <= index)
        return false;
    QVariant detail;
    if (!QMetaObject::invokeMethod(sheet, "openDetail", Q_RETURN_ARG(QVariant, detail),
                                   Q_ARG(QVariant, QVariant::fromValue(library->rows().at(index)))))
        return false;
    // Time for the detail to rise and for its own read to land; the scenes add their 500 ms to
    // this.
    QTest::qWait(600);
    return true;
}

QList<RootScene> scenes()
{
    // Named because a scene below takes it as its stage step directly. It returns false when the
    // page, its scrolling area or the list is missing.
    const auto scrollToHistory = [](const Stage& stage) {
        QQuickItem* page = reportsPage(stage);
        QQuickItem* scroll = findNamed(stage.window, QStringLiteral("reportsScroll"));
        QQuickItem* list = findNamed(stage.window, QStringLiteral("cdrList"));
        if (!page || !scroll || !list)
            return false;
        // The list's top is mapped to the scrolled content, not to the window, so the result does
        // not depend on where the page is scrolled now. Taking off 140 leaves that much of the
        // page visible above: a list at 900 gives a contentY of 760.
        scroll->setProperty("contentY", list->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 140);
        return true;
    };
    return {
        {"ops-reports-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return reportsPage(stage) != nullptr; }},
        {"ops-reports-agent", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return reportsPage(stage) != nullptr; }},
        {"ops-reports-history", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin, scrollToHistory},
        {"ops-ai-summary", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The comma-free chain matters: without a page, recordedCall is not evaluated, and it
             // could not cope with a null page.
             QQuickItem* page = reportsPage(stage);
             return page && openOnPage(page, "openAiSummary", recordedCall(page));
         }},
        {"ops-recording-preview", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QQuickItem* page = reportsPage(stage);
             return page && openOnPage(page, "openRecording", recordedCall(page));
         }},
        {"ops-recording-preview-error", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QQuickItem* page = reportsPage(stage);
             QObject* sheet = page ? openOnPage(page, "openRecording", recordedCall(page)) : nullptr;
             auto* preview = sheet ? qvariant_cast<AudioRecordingPreviewSheetState*>(sheet->property("preview")) : nullptr;
             if (!preview)
                 return false;
             // The audio answer is replaced after the sheet is open and before play is pressed, so
             // the call record loads normally and just the sound is gone.
             stage.service->on("GET", QStringLiteral("/api/recordings/*"), testing::Reply::json(404, Json{{"error", "gone"}}));
             preview->togglePlay();
             // The error text is the proof that the player noticed; without it inside five seconds
             // the scene counts as failed.
             return waitFor([preview] { return !preview->error().isEmpty(); }, 5000);
         }},
        {"ops-library-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openLibrary(stage) != nullptr; }},
        {"ops-library-agent", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openLibrary(stage) != nullptr; }},
        {"ops-library-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openLibrary(stage, QStringLiteral("no such words")) != nullptr; }},
        {"ops-detail-admin", Phase::Workspace, 500, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openDetail(stage, 0); }},
        {"ops-detail-untranscribed-admin", Phase::Workspace, 500, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openDetail(stage, 1); }},
        {"ops-detail-agent", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openDetail(stage, 0); }},
    };
}

} // namespace reports

// Takes the controller to the scene's phase; the window already shows it.
bool enter(QuorvexController* controller, QQuickWindow* window, Phase phase, const Account& account, bool registers)
{
    // The splash returns first, before the shortened start that the other phases share. The window
    // must already be on screen, as the picture is taken while the start is still running.
    if (phase == Phase::Splash) {
        controller->initialize(); // runs on for the splash's five seconds; caught mid-way
        return true;
    }
    // The other phases need no five seconds of splash first.
    startWithoutSplash(controller);
    // `account` is not used on this branch: the default agent signs in. The logout is waited for,
    // so the sign-in screen is on its way when the function returns.
    if (phase == Phase::SignIn || phase == Phase::SignUp) {
        // Signed in once and out again: the screen remembers the account and its company.
        if (!signIn(controller))
            return false;
        QCoro::waitFor(controller->logout());
        if (phase == Phase::SignUp) {
            // The state of the sign-in screen is looked up in the window, so the screen has to
            // exist first. toggleMode switches between the two forms and is called once, from
            // sign-in to sign-up.
            QTest::qWait(600); // the sign-in screen has faded in
            auto* form = window->findChild<AuthScreenState*>();
            if (!form)
                return false;
            form->toggleMode();
        }
        return true;
    }
    // Workspace and Locked go on from here, in a fixed order: sign in, then the registrar's
    // answer, then the lock. The registration comes after the sign-in because the softphone starts
    // with the credentials the sign-in brings.
    if (!signIn(controller, account))
        return false;
    if (registers)
        reportRegistered();
    // Last, so the controller is complete and registered behind the lock screen, as on a device
    // that was locked while in use.
    if (phase == Phase::Locked)
        controller->lockAppNow();
    return true;
}

// ---- the staff chat ----

// The staff chat over the shell, opened as the Me tab's "Staff chat" row opens it; its
// first reload has landed.
TeamChatSheetState* openTeamChat(const Stage& stage)
{
    // Unlike openPbxSheet, this one treats a timeout as a failure: null when the shell is missing,
    // the sheet has no chat state, or the first loading does not end in five seconds.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell)
        return nullptr;
    QObject* popup = openSheet(shell, SheetCatalog::TeamChat, {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}});
    auto* chat = popup ? qvariant_cast<TeamChatSheetState*>(popup->property("chat")) : nullptr;
    if (!chat || !waitFor([chat] { return !chat->loading(); }, 5000))
        return nullptr;
    return chat;
}

// The staff chat with one of the sample rooms open, at its newest message.
TeamChatSheetState* openTeamRoom(const Stage& stage, const char* roomId)
{
    // Opens the chat first, so the rooms are there to be searched. The room is found by its id,
    // and the function returns from inside the loop once it is open, so the loop does not go on
    // over a list that may have changed.
    TeamChatSheetState* chat = openTeamChat(stage);
    if (!chat)
        return nullptr;
    for (const TeamChatRoom& room : chat->rooms()) {
        if (room.id != QLatin1String(roomId))
            continue;
        chat->openRoom(room);
        // A room that does not finish opening gives null without a message of its own; main still
        // names the scene.
        if (!waitFor([chat] { return !chat->opening(); }, 5000))
            return nullptr;
        QTest::qWait(300); // at the end of the list
        return chat;
    }
    // Printed here because the caller sees the same null for each kind of failure, while a wrong
    // id is a mistake in the scene and worth naming.
    std::fprintf(stderr, "no sample room %s\n", roomId);
    return nullptr;
}

// The staff chat: rooms, a group room with a colleague typing and a reply being written, a
// direct room with a long link, a right-to-left room, the older-messages button, the
// picker for a direct chat and for a group, the message menu, and the empty and blocked
// states.
QList<RootScene> teamChatScenes()
{
    return {
        {"team-chat-rooms", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
        {"team-chat-group-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamRoom(stage, "room_downtown");
             if (!chat)
                 return false;
             // Two colleagues type at once, so the line for more than one name is shown. The
             // events are not waited for; the scene's 900 ms are enough for them to arrive, and
             // they are pushed after the room is open so that they apply to it.
             stage.service->pushEvent(QStringLiteral("team:typing"),
                                      Json{{"room_id", "room_downtown"}, {"user_id", "usr_1008"}, {"name", "Priya Shah"}});
             stage.service->pushEvent(QStringLiteral("team:typing"),
                                      Json{{"room_id", "room_downtown"}, {"user_id", "usr_1009"}, {"name", "Tom Alvarez"}});
             // There is no break, so replyTo runs for each message of that sender and the last one
             // in the list is what remains quoted.
             for (const TeamChatMessage& message : chat->messages())
                 if (message.senderId == QStringLiteral("usr_1006"))
                     chat->replyTo(message);
             // Typed after the reply is chosen, so the picture has both the quoted message and the
             // text being written.
             chat->setDraft(QStringLiteral("I'll let them know"));
             return true;
         }},
        {"team-chat-direct-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openTeamRoom(stage, "room_dm_agent_priya") != nullptr; }},
        {"team-chat-rtl-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamRoom(stage, "room_dm_agent_layla");
             if (!chat || chat->messages().isEmpty())
                 return false;
             // The first message in the list is quoted, which the test for an empty list above
             // makes possible.
             chat->replyTo(chat->messages().constFirst());
             return true;
         }},
        {"team-chat-older", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             if (!openTeamRoom(stage, "room_dm_agent_priya"))
                 return false;
             // Scrolled to the top: "Load earlier messages" above the first message.
             QQuickItem* list = findNamed(stage.window, QStringLiteral("teamChatMessages"));
             // A list view creates its rows as needed and guesses the height of the rest, so it is
             // first sent to its beginning through its own function. The 100 ms let the rows there
             // be made before the exact position is worked out.
             if (!list || !QMetaObject::invokeMethod(list, "positionViewAtBeginning"))
                 return false;
             QTest::qWait(100);
             // The content of a list view need not start at 0, so the top is originY less the
             // margin above it. With originY at -200 and a margin of 12 this gives -212, which
             // uncovers what lies above the first message.
             list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
             return true;
         }},
        {"team-chat-people", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamChat(stage);
             if (!chat)
                 return false;
             chat->showPeople();
             return true;
         }},
        {"team-chat-new-group", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamChat(stage);
             if (!chat)
                 return false;
             // The group picker is shown first, then named, and two people are ticked.
             // toggleSelected flips the mark, so each id is given once.
             chat->showGroup();
             chat->setGroupName(QStringLiteral("Lakeside move"));
             chat->toggleSelected(QStringLiteral("usr_1008"));
             chat->toggleSelected(QStringLiteral("usr_1011"));
             return true;
         }},
        {"team-chat-menu", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             if (!openTeamRoom(stage, "room_downtown"))
                 return false;
             // The user's own newest message: reply and delete.
             QQuickItem* own = nullptr;
             // All bubbles share one object name, so the user's own are told apart by a property.
             // The loop keeps the last match, and the visibility test leaves out rows that the
             // list holds but does not show.
             for (QQuickItem* bubble : testing::findItems(stage.window, QStringLiteral("teamChatBubble")))
                 if (bubble->property("own").toBool() && bubble->isVisible())
                     own = bubble;
             // The area that takes the press has the same name in each bubble, so the right one is
             // found by asking which lies inside the chosen bubble. Without an own bubble the list
             // is empty and the scene fails below.
             const QList<QQuickItem*> taps = own ? testing::findItems(stage.window, QStringLiteral("teamChatBubbleTap")) : QList<QQuickItem*>();
             for (QQuickItem* tap : taps) {
                 if (own->isAncestorOf(tap)) {
                     testing::clickItem(stage.window, tap);
                     return true;
                 }
             }
             return false;
         }},
        {"team-chat-empty", Phase::Workspace, 900, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
        {"team-chat-blocked", Phase::Workspace, 900, {kWide, kNarrow}, kReseller,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
    };
}

// The workspace shell's scenes.
QList<RootScene> shellScenes()
{
    // Returns a stage step for a tab. The number is captured by value, because the step is stored
    // in the scene list and runs long after this function has ended.
    const auto onTab = [](int tab) {
        return [tab](const Stage& stage) {
            stage.controller->setSelectedTab(tab);
            return true;
        };
    };
    return {
        {"shell-agent-home", Phase::Workspace, 700, {kWide, kMedium, kNarrow}, kAgent},
        {"shell-admin-call-routing", Phase::Workspace, 700, {kWide, kMedium, kNarrow}, kAdmin, onTab(10)},
        {"shell-agent-my-activity", Phase::Workspace, 700, {kWide, kNarrow}, kAgent, onTab(6)},
        {"shell-network-offline", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The change is reported through the monitor the controller was given, so the banner
             // comes about in the usual way. The service itself still answers.
             g_connectivity->change({ConnectivityKind::None});
             stage.controller->setSelectedTab(8);
             return true;
         }},
        // The registrar has not answered yet.
        {"shell-network-reconnecting", Phase::Workspace, 700, {kWide, kNarrow}, kAgent, onTab(1), false},
        {"shell-network-slow", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The health check stops answering well: a weak gateway.
             stage.service->on("GET", QStringLiteral("/api/health"), testing::Reply::text(503, "{}"));
             // Asked for at once and waited for, so the weak gateway is known before the picture
             // and not at the time of some later check. The answer was replaced just before, which
             // is why the order of the two lines counts.
             QCoro::waitFor(stage.controller->checkGatewayHealth());
             stage.controller->setSelectedTab(8);
             return true;
         }},
        {"shell-error-notice", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.service->on("DELETE", QStringLiteral("/api/voicemails/vm_gone"), testing::Reply::text(500, "{}"));
             // The deletion is sent to an address that has just been set to fail, and the
             // controller's own error notice is what the picture shows. The settle time is shorter
             // than for the other shell scenes, so the notice is still up.
             QCoro::waitFor(stage.controller->billing()->deleteVoicemail(QStringLiteral("vm_gone")));
             stage.controller->setSelectedTab(2);
             return true;
         }},
        {"call-handling-sheet", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             CallForwardingSheetState* form = openCallForwarding(stage);
             if (!form)
                 return false;
             form->setForwardBusy(QStringLiteral("+44 20 7946 0018"));
             form->setForwardNoAnswer(QStringLiteral("2001"));
             return true;
         }},
        {"call-handling-sheet-errors", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The service refuses the save; then a target that is no number.
             stage.service->on("PUT", QStringLiteral("/api/extensions/ext_1002/features"),
                               testing::Reply::json(500, Json{{"error", "Feature service unavailable"}}));
             // Opened after the answer was replaced; the sheet's own save is what meets the
             // refusal.
             CallForwardingSheetState* form = openCallForwarding(stage);
             if (!form)
                 return false;
             form->setForwardNoAnswer(QStringLiteral("2001"));
             form->setDndEnabled(true);
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             // Typed once the refusal has come, so the picture has both the message of the service
             // and the one under the field. Entered before the save, the bad target could have
             // kept the request from being sent.
             form->setForwardTo(QStringLiteral("front desk"));
             return true;
         }},
    };
}

QList<KitScene> kitScenes()
{
    // The sources carry characters such as the middle dot and the arrow, so this file must be kept
    // and compiled as UTF-8. The focus scenes activate their window and then force focus with the
    // reason Qt.TabFocusReason, because the controls draw the ring for focus that came by keyboard
    // and not for focus given by a click or by plain code. Sheets and notices are opened in
    // Component.onCompleted, when the window is complete, and the settle time covers their
    // animation.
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
        // The keyboard's focus ring on a row of a card, a pill that acts, a chip and a button.
        {"kit-focus-row", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { id: first; title: \"Security\"; subtitle: \"App lock, password, two-step login\"; icon: \"lock\"; accent: StatusTone.info; tapAction: function () {} }\n"
         "   PbxRow { title: \"Appearance\"; subtitle: \"Light or dark, and language\"; icon: \"palette\"; accent: StatusTone.info; tapAction: function () {} } } }\n"
         " Component.onCompleted: { w.requestActivate(); first.keyTarget.forceActiveFocus(Qt.TabFocusReason); } }"},
        {"kit-focus-middle", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { title: \"Sales queue\"; subtitle: \"Longest idle · 4 agents\"; badgeText: \"600\"; tapAction: function () {} }\n"
         "   PbxRow { id: middle; title: \"Main number\"; subtitle: \"+1 555 0100 → Reception IVR\"; icon: \"phone\"; accent: StatusTone.outbound; tapAction: function () {} }\n"
         "   PbxRow { title: \"AI receptionist\"; subtitle: \"Answers after hours\"; icon: \"robot\"; accent: StatusTone.accent; tapAction: function () {} } } }\n"
         " Component.onCompleted: { w.requestActivate(); middle.keyTarget.forceActiveFocus(Qt.TabFocusReason); } }"},
        {"kit-focus-controls", 520, 200, 300,
         "ApplicationWindow { id: w; width: 520; height: 200; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   StatusPill { label: \"SRTP secured\"; tone: StatusTone.good; icon: \"lock\"; tapAction: function () {} }\n"
         "   ChoiceChip { id: chip; text: \"5 min\" } ChoiceChip { text: \"15 min\"; checked: true } }\n"
         "  Flow { width: parent.width; spacing: 8; FilledButton { id: save; text: \"Save\" } OutlinedButton { text: \"Cancel\" } } }\n"
         " Component.onCompleted: { w.requestActivate(); save.forceActiveFocus(Qt.TabFocusReason); } }"},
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

// The Me tab as the shell places it, for an administrator or another user, and the
// account-security sheets and dialogs it opens, driven through their state objects.
struct MeScene {
    // The scenes below write the address and the password as two plain strings in the place of
    // `account`. C++ allows the inner braces to be left out there, so the two strings fill the
    // nested Account and the fourth entry is `steps`.
    const char* name;
    Account account;
    // Brings the page to the scene; false when it cannot.
    std::function<bool(QQuickWindow*, QQuickItem*)> steps;
};

// Looks at once and then every 20 ms, about two seconds in all. The search goes by C++ type
// through the children of the window, so with several of that type the first one found is
// returned. Null after the time is up.
template <class T>
T* waitForChild(QQuickWindow* window)
{
    for (int i = 0; i < 100; ++i) {
        if (T* found = window->findChild<T*>())
            return found;
        QTest::qWait(20);
    }
    return nullptr;
}

// For functions of the page that take no argument. A QML function's result is a QVariant, so there
// has to be a place for it even when it is not wanted. The answer says whether the function could
// be called, not what it did.
bool call(QQuickItem* tab, const char* function)
{
    QVariant ignored;
    return QMetaObject::invokeMethod(tab, function, Q_RETURN_ARG(QVariant, ignored));
}

// Folds a settings group open by pressing its heading, found under the group's name plus "Row":
// "securityGroup" looks for "securityGroupRow". Pressing is a switch, so a second call for the
// same group would close it again.
bool expand(QQuickWindow* window, const char* group)
{
    QQuickItem* row = testing::findItem(window, QString::fromLatin1(group) + QStringLiteral("Row"));
    if (!row)
        return false;
    QQuickItem* list = testing::findItem(window, QStringLiteral("settingsScroll"));
    // The press goes to a place in the window, so the heading has to be in view first. Its top is
    // measured in the scrolled content and 16 are left above it; the short wait then lets the new
    // position take effect. The scrolling list is used without a test, so the Me tab has to be
    // shown.
    list->setProperty("contentY", row->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 16);
    QTest::qWait(50);
    testing::clickItem(window, row);
    return true;
}

// The two-step sheet open with a set-up from the service; null when it could not be had.
TwoFactorSheetState* twoFactorSetUp(QQuickWindow* window, QQuickItem* tab)
{
    // Opens the sheet, starts the set-up and waits for the service. The wait's own result is not
    // needed, because hasSetup() answers whether a secret was received; a refusal and a timeout
    // both give null.
    if (!call(tab, "showTwoFactorSetupSheet"))
        return nullptr;
    auto* form = waitForChild<TwoFactorSheetState>(window);
    if (!form)
        return nullptr;
    form->startSetup();
    waitFor([form] { return !form->busy(); }, 5000);
    return form->hasSetup() ? form : nullptr;
}

// The softphone settings opened from the Me tab's "Phone settings" row, on one tab, with
// a second account beside the workspace one; null when it did not open.
SoftphoneSettingsSheetState* openSoftphoneSettings(QQuickWindow* window, int tabIndex)
{
    // Opened by pressing the row, so what the Me tab passes along is part of the scene. Needs the
    // Me tab to be visible in the window.
    QQuickItem* row = testing::findItem(window, QStringLiteral("phoneSettingsRow"));
    if (!row)
        return nullptr;
    testing::clickItem(window, row);
    auto* form = waitForChild<SoftphoneSettingsSheetState>(window);
    if (!form)
        return nullptr;
    // A second account with made-up values, so the list has more than one entry. Saving it is
    // waited for before the tab is chosen, so the sheet shows both accounts from the start.
    SipAccountProfile branch;
    branch.id = QStringLiteral("sip_branch_2001");
    branch.label = QStringLiteral("UK Branch Desk");
    branch.wssUrl = QStringLiteral("wss://uk.sample.quorvex.test/sip-ws");
    branch.domain = QStringLiteral("uk.sample.quorvex.test");
    branch.extensionNumber = QStringLiteral("2001");
    branch.password = QStringLiteral("branch-2001");
    branch.displayName = QStringLiteral("Front Desk UK");
    QCoro::waitFor(form->controller()->addOrUpdateSipProfile(branch, false));
    // Counted from 0, in the order of the sheet's tabs; the scenes use 0 for accounts, 1 for audio
    // and 2 for security.
    form->setTabIndex(tabIndex);
    return form;
}

// Calls a function of the softphone sheet (one of its dialog openers).
bool callSoftphoneSheet(QQuickWindow* window, const char* function)
{
    // The sheet is found by its object name, so it must be open already. False when it is not, or
    // when it has no function of that name.
    QObject* sheet = window->findChild<QObject*>(QStringLiteral("softphoneSettingsSheet"));
    QVariant ignored;
    return sheet && QMetaObject::invokeMethod(sheet, function, Q_RETURN_ARG(QVariant, ignored));
}

QList<MeScene> meScenes()
{
    const char* agent = "agent@sample.quorvex.test";
    const char* agentPw = "sample-agent-1";
    const char* admin = "admin@sample.quorvex.test";
    const char* adminPw = "sample-admin-1";
    const auto nothing = [](QQuickWindow*, QQuickItem*) { return true; };
    // The last entry of each scene is its step, which gets the window and the Me tab. Steps that
    // do not need the tab leave its parameter unnamed.
    return {
        {"me-agent", agent, agentPw, nothing},
        {"me-admin", admin, adminPw, nothing},
        {"me-settings", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return expand(w, "appearanceGroup") && expand(w, "securityGroup"); }},
        // The keyboard's focus ring on a switch row of the open security group.
        {"me-keyboard", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             if (!expand(w, "securityGroup"))
                 return false;
             QTest::qWait(100);
             // A control shows its focus ring in an active window, so the window is activated
             // before the row gets focus.
             w->requestActivate();
             QQuickItem* row = testing::findItem(w, QStringLiteral("keepSignedInRowTap"));
             if (!row)
                 return false;
             // The reason has to be the Tab key: visualFocus, which draws the ring, is true for
             // focus by keyboard and false for focus without such a reason. Reading it back makes
             // the scene fail when no ring would be visible.
             row->forceActiveFocus(Qt::TabFocusReason);
             return row->property("visualFocus").toBool();
         }},
        {"sheet-2fa-start", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) { return call(tab, "showTwoFactorSetupSheet") && waitForChild<TwoFactorSheetState>(w); }},
        {"sheet-2fa-setup", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) { return twoFactorSetUp(w, tab) != nullptr; }},
        {"sheet-2fa-codes", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             auto* form = twoFactorSetUp(w, tab);
             if (!form)
                 return false;
             // The code depends on the number of whole 30-second steps since 1970, so 95 seconds
             // would be step 3. It is computed right before it is sent, which keeps it within the
             // step in which the service checks it. The secret comes from the set-up that was just
             // received.
             const QString code = sample::totpAt(form->secret(), QDateTime::currentSecsSinceEpoch() / 30);
             form->verifyAndEnable(code);
             waitFor([form] { return !form->busy(); }, 5000);
             // The backup codes are what the picture shows, so their presence decides, whether the
             // check was refused or just took too long.
             return !form->backupCodes().isEmpty();
         }},
        {"sheet-devices", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             if (!call(tab, "showActiveDevicesSheet"))
                 return false;
             auto* form = waitForChild<ActiveDevicesSheetState>(w);
             // The form is tested in the loop's condition too, so a sheet that did not open skips
             // the wait and ends in the false below. Up to two seconds are given to the list of
             // devices.
             for (int i = 0; form && form->loading() && i < 100; ++i)
                 QTest::qWait(20);
             return form && !form->loading();
         }},
        {"sheet-password", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             if (!call(tab, "showChangePasswordSheet"))
                 return false;
             QQuickItem* input = nullptr;
             // The sheet's fields appear a moment after the function returns, so the search waits
             // first and looks afterwards. The other two fields are taken to exist as soon as this
             // one does.
             for (int i = 0; !input && i < 100; ++i) {
                 QTest::qWait(20);
                 input = testing::findItem(w, QStringLiteral("newPasswordInput"));
             }
             if (!input)
                 return false;
             // The text goes into the fields so that the picture shows them filled; the values
             // that are sent are given to submit separately below and have to be the same. The new
             // password and its repetition agree, so the form can go on to the service.
             input->setProperty("text", QStringLiteral("harbourlights"));
             testing::findItem(w, QStringLiteral("currentPasswordInput"))->setProperty("text", QStringLiteral("sample-agent-1"));
             testing::findItem(w, QStringLiteral("confirmPasswordInput"))->setProperty("text", QStringLiteral("harbourlights"));
             auto* form = w->findChild<ChangePasswordSheetState*>();
             if (!form)
                 return false;
             form->submit(QStringLiteral("sample-agent-1"), QStringLiteral("harbourlights"), QStringLiteral("harbourlights"));
             // Waits for the answer and returns true whatever it was, so a message of refusal
             // would simply be in the picture.
             waitFor([form] { return !form->busy(); }, 5000);
             return true;
         }},
        {"softphone-accounts", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 0) != nullptr; }},
        {"softphone-audio", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 1);
             if (!form)
                 return false;
             form->writeSetting(QStringLiteral("autoAnswerEnabled"), true);
             // The setting is written in the background, so the wait ends when the form itself
             // reports it as on; the switch is then drawn in its new state.
             waitFor([form] { return form->settings().autoAnswerEnabled; }, 5000);
             return true;
         }},
        {"softphone-security", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 2) != nullptr; }},
        {"softphone-security-scrolled", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) {
             if (!openSoftphoneSettings(w, 2))
                 return false;
             // The height of the content is final once the tab's rows are laid out, and the end
             // position is computed from it.
             QTest::qWait(300);
             QQuickItem* scroll = testing::findItem(w, QStringLiteral("softphoneSettingsScroll"));
             if (!scroll)
                 return false;
             // The end of the content is its height less the visible height: 1400 in a view of 860
             // gives 540. Content shorter than the view would give a negative number, which max
             // turns into 0, the top.
             scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
             return true;
         }},
        {"dialog-sip-account", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 0);
             if (!form)
                 return false;
             // An empty QVariant is passed, so the dialog has no profile to start from and opens
             // blank.
             form->requestProfileDialog(QVariant());
             return true;
         }},
        {"dialog-provision-import", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 0) && callSoftphoneSheet(w, "openImportDialog"); }},
        {"dialog-provision-qr", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 0);
             if (!form)
                 return false;
             form->showProvisionQr();
             return true;
         }},
        {"dialog-agora-setup", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 2) && callSoftphoneSheet(w, "openAgoraDialog"); }},
        {"dialog-sign-out", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             // The dialog is part of the page and is there before it is opened, so it is found by
             // its name and told to open, without going through the row that leads to it.
             QObject* dialog = w->findChild<QObject*>(QStringLiteral("signOutDialog"));
             return dialog && QMetaObject::invokeMethod(dialog, "open");
         }},
        {"dialog-delete", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = w->findChild<SettingsTabState*>();
             if (!form)
                 return false;
             // Starts the dialog, whose field is then looked up. The same wrong password goes into
             // the field, for the picture, and into the call, for the service, so the account is
             // not deleted.
             form->startDelete();
             QQuickItem* input = testing::findItem(w, QStringLiteral("deletePasswordInput"));
             if (!input)
                 return false;
             input->setProperty("text", QStringLiteral("not-my-password"));
             form->deletePermanently(QStringLiteral("not-my-password"));
             // Waits for the refusal's text and not just for the end of the request, since the
             // busy flag is down at both ends. The scene goes on after five seconds even without
             // it.
             waitFor([form] { return !form->deleteBusy() && !form->deleteError().isEmpty(); }, 5000);
             return true;
         }},
    };
}

// An application window in the theme over the controller, `size` large, holding `body`
// (QML with `w` the window); shown. Its window is null when the QML does not load.
struct SceneWindow {
    // The engine is declared before the root, so the window is destroyed first. The controller is
    // not owned here and has to outlive this object; renderSheetScene declares it earlier for that
    // reason.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};

// `body` becomes part of the window element, so functions written in it are functions of the
// window and can be called through invokeMethod on it. It can use `w` and `w.controller`. A
// mistake in it makes the whole window fail to load, which shows as a null window.
SceneWindow sceneWindow(const char* mode, QuorvexController* controller, const Size& size, const QByteArray& body)
{
    SceneWindow shown;
    shown.engine = testing::makeQmlEngine();
    // Set before the window is created, because its background colour is bound to the theme.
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

// The AI control sheet and the advanced operations console over an empty page, as their
// opener makes them, signed in as a tenant administrator, the super administrator or an
// agent; empty and refused reads come from the sample tenant's answers replaced.
struct TeamScene {
    // The opener and the tab go together: main calls the function of that name in the window with
    // the tab as its argument. `answers` runs after the sign-in and before the sheet is made,
    // `steps` once the sheet has stopped loading.
    const char* name;
    Account account;
    const char* opener; // "openAiControl" or "openAdvancedOps"
    // Counted from 0. Each sheet has its own tabs, so 2 means the leads in the AI control sheet
    // and the network console in the other one.
    int tab;
    // Answers replaced before the sheet opens.
    std::function<void(testing::FakeService&)> answers = {};
    // Steps once it has loaded; false when the scene cannot be reached.
    std::function<bool(QQuickWindow*)> steps = {};
};

// A control of the open sheet pressed, as a user would.
bool pressNamed(QQuickWindow* window, const char* name)
{
    // Sends the control's clicked signal directly, so it works for a control that is scrolled out
    // of view, where a press at a place in the window would miss. It returns true once the item
    // was found, whether or not it has such a signal.
    QQuickItem* item = testing::findItem(window, QString::fromLatin1(name));
    if (!item)
        return false;
    QMetaObject::invokeMethod(item, "clicked");
    return true;
}

QList<TeamScene> teamScenes()
{
    // Three lists come back empty and the readiness check fails, so one replacement serves two
    // scenes: the empty approvals tab and the status tab with its error.
    const auto nothingListed = [](testing::FakeService& s) {
        for (const char* path : {"/api/ai-control/tool-executions", "/api/ai-control/handoffs", "/api/ai-studio/leads"})
            s.on("GET", QString::fromLatin1(path), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-control/readiness"), testing::Reply::json(500, Json{{"error", "Readiness probe down."}}));
    };
    // Mixes refusals and empty answers: the diagnostics and the agents' analytics are turned down
    // with 403, the lists are empty, and a conference has no members. Both scenes with it sign in
    // as an agent.
    const auto refused = [](testing::FakeService& s) {
        s.on("GET", QStringLiteral("/api/noc/diagnostics"), testing::Reply::json(403, Json{{"error", "Super admins only."}}));
        s.on("GET", QStringLiteral("/api/ai-agents"), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-studio/crm-logs"), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-agents/analytics"), testing::Reply::json(403, Json::object()));
        s.on("GET", QStringLiteral("/api/conferences/*"), testing::Reply::json(Json{{"locked", false}, {"members", Json::array()}}));
    };
    // Takes the name of the scrolling area and brings its end into view, with 0 as the lower limit
    // for content that fits. The scenes capture this by copy, as they outlive the function.
    const auto scrollToEnd = [](QQuickWindow* w, const char* scroller) {
        QQuickItem* scroll = testing::findItem(w, QString::fromLatin1(scroller));
        if (!scroll)
            return false;
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        return true;
    };
    // Places are counted from the left, so a scene with steps but no replaced answers writes {}
    // for the answers. main skips an empty function.
    return {
        {"ai-approvals-admin", kAdmin, "openAiControl", 0},
        {"ai-approvals-all", kAdmin, "openAiControl", 0, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             // An empty filter asks for approvals of all states. Changing it loads again, and the
             // wait's result is the scene's, so a load that does not end counts as a failure.
             form->setApprovalFilter(QString());
             return waitFor([form] { return !form->loading(); }, 5000);
         }},
        {"ai-approvals-approved", kAdmin, "openAiControl", 0, {},
         [](QQuickWindow* w) { return pressNamed(w, "aiApprove") && waitFor([w] { auto* f = w->findChild<AiControlSheetState*>(); return f && !f->busy(); }, 5000); }},
        {"ai-approvals-agent", kAgent, "openAiControl", 0},
        {"ai-handoffs", kAgent, "openAiControl", 1, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             // Opens the briefing of one handoff, which is fetched on demand. The revision is read
             // anew in each round, so the question is put against the state as it is then.
             form->togglePacket(QStringLiteral("ho_9001"));
             return waitFor([form] { return form->hasPacket(QStringLiteral("ho_9001"), form->packetRevision()); }, 5000);
         }},
        {"ai-handoffs-brief-missing", kAgent, "openAiControl", 1, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             form->togglePacket(QStringLiteral("ho_8994"));
             // For this handoff no briefing arrives, and the short message that says so is what
             // the scene waits for. It goes away by itself in such sheets, so the picture follows
             // soon after.
             return waitFor([form] { return !form->flashText().isEmpty(); }, 5000);
         }},
        {"ai-leads", kAdmin, "openAiControl", 2},
        {"ai-status-admin", kAdmin, "openAiControl", 3},
        {"ai-status-super", kSuper, "openAiControl", 3},
        {"ai-kill-confirm", kSuper, "openAiControl", 3, {},
         [](QQuickWindow* w) { return pressNamed(w, "aiKillSwitchButton"); }},
        {"ai-status-engaged", kAdmin, "openAiControl", 3,
         [](testing::FakeService& s) {
             s.on("GET", QStringLiteral("/api/ai-control/readiness"),
                  testing::Reply::json(Json{{"ready", false}, {"kill_switch", Json{{"engaged", true}}}, {"tool_backlog", Json{{"pending_approvals", 0}}}}));
         },
         [](QQuickWindow* w) {
             // The replaced answer already makes the scene; the step just makes sure that the
             // sheet is there.
             auto* form = w->findChild<AiControlSheetState*>();
             return form != nullptr;
         }},
        {"ai-empty", kAdmin, "openAiControl", 0, nothingListed},
        {"ai-empty-status", kSuper, "openAiControl", 3, nothingListed},
        {"ops-moderator", kAdmin, "openAdvancedOps", 0},
        {"ops-agents", kAdmin, "openAdvancedOps", 1},
        {"ops-agents-end", kAdmin, "openAdvancedOps", 1, {},
         [scrollToEnd](QQuickWindow* w) { return scrollToEnd(w, "advancedOpsScroll"); }},
        {"ops-noc", kSuper, "openAdvancedOps", 2},
        {"ops-noc-end", kSuper, "openAdvancedOps", 2, {},
         [scrollToEnd](QQuickWindow* w) { return scrollToEnd(w, "advancedOpsScroll"); }},
        {"ops-noc-webhook-refused", kSuper, "openAdvancedOps", 2, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AdvancedOpsSheetState*>();
             if (!form)
                 return false;
             // The address uses http and not https. The test is sent off without a wait, so the
             // picture shows what the form says by the end of the half second that
             // renderSheetScene adds.
             form->setWebhookUrl(QStringLiteral("http://hooks.northwind-dental.example/noc"));
             form->sendTestAlert();
             return true;
         }},
        {"ops-noc-refused", kAgent, "openAdvancedOps", 2, refused},
        {"ops-empty", kAgent, "openAdvancedOps", 1, refused},
    };
}

// ---- the messages inbox and the vendor AI studio ----

// One of the two sheets over an empty page, as its opener makes it, signed in to the sample
// tenant; empty and refused states come from the sample's answers replaced.
struct InboxStudioScene {
    // The two sheets share this type: `studio` decides which of the openers main calls, and the
    // number and the name are used for the inbox alone. As the members are filled by position, a
    // studio scene with steps has to write the two empty texts as well.
    const char* name;
    Account account;
    bool studio = false;
    // The inbox's opener values (a number opens compose mode).
    const char* number = "";
    const char* contactName = "";
    // Gets the controller beside the service, because parts of the data were read at the sign-in:
    // replacing an answer is not enough there, and the function fetches again before the sheet
    // opens.
    std::function<void(testing::FakeService&, QuorvexController*)> answers = {};
    // Steps once it has opened; false when the scene cannot be reached.
    std::function<bool(QQuickWindow*)> steps = {};
};

QList<InboxStudioScene> inboxStudioScenes()
{
    // Small lookups by type, used for both reaching the sheet's state and testing that it is
    // there. They capture nothing, so the lambdas below can copy them freely.
    const auto inbox = [](QQuickWindow* w) { return w->findChild<MessagesInboxSheetState*>(); };
    const auto studio = [](QQuickWindow* w) { return w->findChild<VendorAiStudioSheetState*>(); };
    // Opens the thread of that id once the list holds it.
    const auto openThread = [inbox](QQuickWindow* w, const QString& id) {
        // Waits for the list, looks for the thread by its id and opens it. False when the inbox is
        // missing, the list stays empty, the id is not in it or the messages do not come within
        // five seconds.
        MessagesInboxSheetState* form = inbox(w);
        if (!form || !waitFor([form] { return form->threads()->count() > 0; }, 5000))
            return false;
        for (int row = 0; row < form->threads()->count(); ++row) {
            // The row is copied out of the model, so openThread works on its own copy while the
            // list may be refreshed.
            const MessageThreadItem thread = form->threads()->get(row).value<MessageThreadItem>();
            if (thread.id == id) {
                form->openThread(thread);
                return waitFor([form] { return !form->loadingThread(); }, 5000);
            }
        }
        return false;
    };
    const auto noSms = [](testing::FakeService& s, QuorvexController* c) {
        s.on("GET", QStringLiteral("/api/mobile/capabilities"),
             testing::Reply::json(Json{{"sms_enabled", false}, {"whatsapp_enabled", true}, {"country_code", "AE"}}));
        // The new answer counts once it has been read. The fetch is waited for here, before the
        // sheet exists, so the sheet opens without SMS and does not change under the picture.
        QCoro::waitFor(c->ai()->fetchCountryCapabilities());
    };
    const auto filled = [studio](QQuickWindow* w) {
        // The templates have to be in first, since the form's fields belong to the chosen one.
        // After that the fields are set through the state object with made-up values; nothing is
        // sent here, so the launch and test scenes use this as their first half.
        VendorAiStudioSheetState* form = studio(w);
        if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
            return false;
        form->setModeIndex(1);
        form->setOrderWebhookUrl(QStringLiteral("https://pos.northwind-dental.example/api/orders"));
        form->setVendorKey(QStringLiteral("sk_live_51Hx9Qa2"));
        form->setLookupUrl(QStringLiteral("https://pos.northwind-dental.example/api/menu?q={query}"));
        form->setCallsCap(QStringLiteral("50"));
        return true;
    };
    const auto scrollToEnd = [](QQuickWindow* w) {
        QQuickItem* scroll = testing::findItem(w, QStringLiteral("vendorAiScroll"));
        if (!scroll)
            return false;
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        return true;
    };
    return {
        {"inbox-list", kAgent},
        {"inbox-thread", kAgent, false, "", "", {}, [openThread](QQuickWindow* w) { return openThread(w, QStringLiteral("th_priya")); }},
        {"inbox-thread-internal", kAgent, false, "", "", {},
         [openThread](QQuickWindow* w) { return openThread(w, QStringLiteral("th_lakeside")); }},
        {"inbox-ai-reply", kAgent, false, "", "", {},
         [openThread, inbox](QQuickWindow* w) {
             if (!openThread(w, QStringLiteral("th_dana")))
                 return false;
             // The thread is open at this point, so the reply is drafted for it. Both conditions
             // are needed: nothing is pending before the request either, and the text in the draft
             // shows that the answer came.
             MessagesInboxSheetState* form = inbox(w);
             form->draftAiReply();
             return waitFor([form] { return !form->aiPending() && !form->draft().isEmpty(); }, 5000);
         }},
        {"inbox-compose", kAgent, false, "+13125550142", "Jordan Blake"},
        {"inbox-compose-no-sms", kAgent, false, "", "", noSms,
         [inbox](QQuickWindow* w) {
             MessagesInboxSheetState* form = inbox(w);
             if (!form)
                 return false;
             // Composing is started by hand, because this scene's opener has no number, which is
             // what would start it otherwise.
             form->compose();
             form->setDraft(QStringLiteral("Your aligners are ready for pickup."));
             return true;
         }},
        {"inbox-start-failed", kAgent, false, "+1555", "",
         [](testing::FakeService& s, QuorvexController*) {
             s.on("POST", QStringLiteral("/api/messages/threads"),
                  testing::Reply::json(422, Json{{"error", "That number cannot receive SMS."}}));
         },
         [inbox](QQuickWindow* w) {
             MessagesInboxSheetState* form = inbox(w);
             if (!form)
                 return false;
             // The opener's number has already put the sheet into compose mode, so a text and a
             // send are enough. The service turns down the new thread, and the wait ends when the
             // sending does.
             form->setDraft(QStringLiteral("Hi, this is Northwind Dental returning your call."));
             form->send();
             return waitFor([form] { return !form->sending(); }, 5000);
         }},
        {"inbox-empty", kAgent, false, "", "",
         [](testing::FakeService& s, QuorvexController* c) {
             s.on("GET", QStringLiteral("/api/messages/threads"), testing::Reply::json(Json{{"threads", Json::array()}}));
             // The list read at the sign-in is replaced by the empty one before the sheet is made,
             // so no threads flash up first.
             QCoro::waitFor(c->fetchMessageThreads());
         }},
        {"studio", kAdmin, true},
        {"studio-filled", kAdmin, true, "", "", {}, filled},
        {"studio-launched", kAdmin, true, "", "", {},
         [filled, studio](QQuickWindow* w) {
             if (!filled(w))
                 return false;
             VendorAiStudioSheetState* form = studio(w);
             form->launch();
             // The text of success is waited for and not just the end of the launch, so a refusal
             // fails the scene instead of giving a picture under the wrong name.
             return waitFor([form] { return !form->launching() && !form->successText().isEmpty(); }, 5000);
         }},
        {"studio-test-ok", kAdmin, true, "", "", {},
         [filled, studio](QQuickWindow* w) {
             if (!filled(w))
                 return false;
             VendorAiStudioSheetState* form = studio(w);
             form->testPos();
             // The same pattern as for the launch: the test is over and has said something good,
             // or the scene fails.
             return waitFor([form] { return !form->testing() && !form->successText().isEmpty(); }, 5000);
         }},
        {"studio-address-refused", kAdmin, true, "", "", {},
         [studio, scrollToEnd](QQuickWindow* w) {
             VendorAiStudioSheetState* form = studio(w);
             if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
                 return false;
             // The address uses http, and launch is called without a wait for the service. The end
             // of the form is then brought into view, where the picture shows the outcome.
             form->setOrderWebhookUrl(QStringLiteral("http://pos.northwind-dental.example/orders"));
             form->launch();
             return scrollToEnd(w);
         }},
        {"studio-refused", kAgent, true, "", "", {},
         [studio](QQuickWindow* w) {
             VendorAiStudioSheetState* form = studio(w);
             if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
                 return false;
             form->launch();
             // The counterpart of the launched scene: signed in as an agent, the launch is
             // expected to be refused, and the error text is what must appear.
             return waitFor([form] { return !form->launching() && !form->errorText().isEmpty(); }, 5000);
         }},
        {"studio-no-templates", kAdmin, true, "", "",
         [](testing::FakeService& s, QuorvexController*) {
             s.on("GET", QStringLiteral("/api/ai-studio/vendor-templates"), testing::Reply::json(500, Json{{"error", "down"}}));
         }},
        {"studio-end", kAdmin, true, "", "", {}, [filled, scrollToEnd](QQuickWindow* w) { return filled(w) && scrollToEnd(w); }},
    };
}

// ---- the operations pages: Home and the call-centre wallboard ----

// A moment with nobody calling: the sample's agents, all free, no call and no breach.
Json quietLiveOps()
{
    // The people come from the sample's own file, so names and numbers match the rest of the
    // tenant, but the field names are those of the service's answer: the file's `extension`
    // becomes `extension_number`. All calls and breaches are left empty, and each agent is given
    // the same six handled calls.
    const Json seed = sample::loadData(QStringLiteral("liveops.json"));
    Json agents = Json::array();
    for (const auto& a : json::arrayAt(seed, "agents"))
        agents.push_back(Json{{"extension_number", a["extension"]}, {"name", a["name"]},
                              {"department", a["department"]}, {"status", "available"}, {"calls_handled", 6}});
    return Json{{"slaPct", 100.0}, {"asrPct", 96.4}, {"avgQueueWaitSec", 0}, {"slaThresholdSec", 45},
                {"slaBreaches", Json::array()}, {"inboundCalls", Json::array()}, {"outboundCalls", Json::array()},
                {"agents", agents}};
}

// The sample's call centre with a caller waiting past the threshold: the threshold is
// lowered until the service reports a breach.
bool waitForBreach(QuorvexController* controller)
{
    // The threshold is set once, to ten seconds; what is repeated below is the reading. A caller
    // of the sample has to wait longer than that, which is why the limit is as high as 30 seconds.
    QCoro::waitFor(controller->liveOps()->updateSlaThreshold(10));
    return waitFor([controller] {
        // The state already held is looked at first, so a breach that arrived by itself ends the
        // wait without a request. Each round that fetches takes the time of the request on top of
        // its 20 ms, so the whole can last longer than 30 seconds.
        if (!controller->liveOps()->liveOps().slaBreaches.isEmpty())
            return true;
        QCoro::waitFor(controller->liveOps()->fetchLiveOps());
        return !controller->liveOps()->liveOps().slaBreaches.isEmpty();
    }, 30000);
}

// Looks a single time and does not wait, so the item must already be there; callers wait before or
// go through pressWhenShown. The press is a click at the item's place in the window, so the item
// also has to be in view.
bool clickFirst(QQuickWindow* window, const char* name)
{
    QQuickItem* item = testing::findItem(window, QString::fromLatin1(name));
    if (!item)
        return false;
    testing::clickItem(window, item);
    return true;
}

QList<RootScene> opsScenes()
{
    return {
        // Home with do-not-disturb on and calls forwarded: both notices.
        {"ops-home-notices", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // Both notices come from one change: do-not-disturb as the first argument and the
             // forwarding in the second. Reading the state back makes sure that the service
             // accepted it.
             QuorvexController::OwnFeatureChange forward;
             forward.forwardTo = QStringLiteral("+13125550177");
             QCoro::waitFor(stage.controller->updateMyExtensionFeatures(true, forward));
             return stage.controller->dndEnabled();
         }},
        // No call records and nothing waiting.
        {"ops-home-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/mobile/calls/sync"),
                               testing::Reply::json(Json{{"calls", Json::array()}}));
             stage.service->on("GET", QStringLiteral("/api/messages/threads"),
                               testing::Reply::json(Json{{"threads", Json::array()}}));
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(Json::array()));
             stage.service->on("GET", QStringLiteral("/api/team/unread"), testing::Reply::json(Json{{"unread_total", 0}}));
             // All four answers are replaced first and read again in one go, so the page does not
             // show old and new data together. The empty call list is then checked, as the rest of
             // the scene follows from it.
             QCoro::waitFor(stage.controller->refreshAllData());
             return stage.controller->liveOps()->cdrs().isEmpty();
         }},
        {"ops-wallboard-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The tab is chosen before the wait for a breach, so the wallboard is on screen and
             // follows the data as it changes.
             stage.controller->setSelectedTab(3);
             return waitForBreach(stage.controller);
         }},
        {"ops-wallboard-empty", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/callcenter/live"), testing::Reply::json(quietLiveOps()));
             // Read once by hand so that the quiet moment is what the page finds when it opens.
             // Later reads by the page get the same fixed answer.
             QCoro::waitFor(stage.controller->liveOps()->fetchLiveOps());
             stage.controller->setSelectedTab(3);
             return true;
         }},
        // The wallboard's only failure shown: a supervisor action the service refuses.
        {"ops-wallboard-action-refused", Phase::Workspace, 600, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The answer is set before the page is opened, though it matters at the press further
             // down. The body is an empty object, so there is no text from the service to show.
             stage.service->on("POST", QStringLiteral("/api/callcenter/supervisor-action"),
                               testing::Reply::text(503, "{}", "application/json"));
             stage.controller->setSelectedTab(3);
             // The listen button belongs to a call, so it appears once the wallboard has one; the
             // sample may take a while. The result is kept, and after a short time for the layout
             // the first button is pressed.
             const bool calls = waitFor([&stage] {
                 return testing::findItem(stage.window, QStringLiteral("superviseListen")) != nullptr;
             }, 30000);
             QTest::qWait(400);
             return calls && clickFirst(stage.window, "superviseListen");
         }},
        {"ops-wallboard-sla-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(3);
             // The first layout of the page has to be over, or the press would go to a place where
             // the pill is not yet.
             QTest::qWait(400);
             return clickFirst(stage.window, "slaPillTap");
         }},
    };
}

// ---- billing with the tenant wallets, and voicemail ----

// Waits for a control of that name and presses the first one.
bool pressWhenShown(const Stage& stage, const char* name)
{
    // Ten seconds for the control to appear and then 300 ms for it to come to rest, because the
    // press is aimed at its place. The press is left out if it never appeared. This wait makes it
    // fit for use right after a change of tab.
    const bool shown = waitFor([&stage, name] { return testing::findItem(stage.window, QString::fromLatin1(name)); }, 10000);
    QTest::qWait(300); // the page has laid out its rows
    return shown && clickFirst(stage.window, name);
}

QList<RootScene> billingVoicemailScenes()
{
    return {
        {"ops-billing-super", Phase::Workspace, 800, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             // The scene is ready when a top-up button is there, which means that at least one
             // company's row has been drawn.
             return waitFor([&stage] { return testing::findItem(stage.window, QStringLiteral("tenantTopUp")); }, 10000);
         }},
        {"ops-billing-admin-postpaid", Phase::Workspace, 800, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "billingFilter_POSTPAID");
         }},
        {"ops-billing-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/tenants"), testing::Reply::json(Json{{"tenants", Json::array()}}));
             // Emptying the controller's billing data is needed beside the replaced answer,
             // because the page would otherwise show the companies it already has. The page then
             // reads the empty list.
             stage.controller->billing()->endSession(); // nothing held from the sign-in's read
             stage.controller->setSelectedTab(4);
             return true;
         }},
        {"ops-billing-topup", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "tenantTopUp");
         }},
        // A refused amount: the field says why and nothing is sent.
        {"ops-billing-topup-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantTopUp"))
                 return false;
             auto* form = waitForChild<WalletTopUpSheetState>(stage.window);
             if (!form)
                 return false;
             // The form is found by waiting for its state object, as the sheet appears after the
             // press. The text is taken as typed, sign included.
             form->setAmountText(QStringLiteral("-25"));
             form->confirm();
             return true;
         }},
        {"ops-billing-topup-done", Phase::Workspace, 400, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantTopUp"))
                 return false;
             auto* form = waitForChild<WalletTopUpSheetState>(stage.window);
             if (!form)
                 return false;
             form->setAmountText(QStringLiteral("10.10"));
             form->confirm();
             // Success is shown by the sheet closing itself: the scene waits until its state
             // object is gone from the window. The short settle time of 400 ms keeps whatever
             // notice follows in the picture.
             return waitFor([&stage] { return !stage.window->findChild<WalletTopUpSheetState*>(); }, 10000);
         }},
        {"ops-billing-limits", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantAllocate"))
                 return false;
             // The mode is chosen if the form came, and the same pointer then decides the result,
             // so a sheet that did not open is a failure.
             auto* form = waitForChild<AllocateLimitsSheetState>(stage.window);
             if (form)
                 form->chooseMode(QStringLiteral("postpaid"));
             return form != nullptr;
         }},
        {"ops-billing-ledger", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "billingLedgerSheet");
         }},
        {"ops-voicemail-agent", Phase::Workspace, 800, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             return waitFor([&stage] { return testing::findItem(stage.window, QStringLiteral("voicemailPlay")); }, 10000);
         }},
        // A message opened and playing: the whole transcript, the position and the actions.
        {"ops-voicemail-playing", Phase::Workspace, 1500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             // Starts the first message. The long settle time of 1500 lets the sound load and play
             // on, so the position in the picture has moved from the start.
             return pressWhenShown(stage, "voicemailPlay");
         }},
        {"ops-voicemail-delete", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             // The message has to be opened first, because the delete button is among the actions
             // of an opened row. The second press waits for it.
             if (!pressWhenShown(stage, "voicemailRowTap"))
                 return false;
             return pressWhenShown(stage, "voicemailDelete");
         }},
        {"ops-voicemail-audio-missing", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The pattern covers the addresses below the list and not the list itself, so the
             // messages are shown as usual and just the sound cannot be had.
             stage.service->on("GET", QStringLiteral("/api/voicemails/*"), testing::Reply::json(404, Json{{"error", "gone"}}));
             stage.controller->setSelectedTab(2);
             return pressWhenShown(stage, "voicemailPlay");
         }},
        {"ops-voicemail-empty", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(Json::array()));
             // Read again before the tab is chosen, so the page opens on the empty list.
             QCoro::waitFor(stage.controller->billing()->fetchVoicemails());
             stage.controller->setSelectedTab(2);
             return true;
         }},
        {"ops-voicemail-new-empty", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             Json heard = Json::array();
             // Each entry is taken as a copy, since it is changed below. All are marked as read
             // and lose their sound data, so the list is full while the filter for new messages
             // has nothing left to show.
             for (Json v : json::arrayAt(sample::loadData(QStringLiteral("billing.json")), "voicemails")) {
                 v["is_read"] = true;
                 v.erase("audio");
                 heard.push_back(v);
             }
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(heard));
             QCoro::waitFor(stage.controller->billing()->fetchVoicemails());
             stage.controller->setSelectedTab(2);
             return pressWhenShown(stage, "voicemailFilterNew");
         }},
    };
}

// The PBX hub's four tabs, the administration home and the More page, as a company
// administrator and as the super administrator; a search that finds nothing, the opening
// hours with their switches and a removal's confirmation.
QObject* hubState(const Stage& stage)
{
    // The hub's state is handled as a plain QObject and read by property names, so its class is
    // not needed here. Null while the page is not on screen.
    QQuickItem* page = findNamed(stage.window, QStringLiteral("pbxHubTab"));
    return page ? page->property("hub").value<QObject*>() : nullptr;
}

// Chooses the tab, waits until the page is there and has stopped loading, and then presses the
// chip of the section. Without a section the page is left on the one it opens with. The state is
// looked up anew in each round, since the page is created after the change of tab.
bool onHubSection(const Stage& stage, int tab, const char* section)
{
    stage.controller->setSelectedTab(tab);
    if (!waitFor([&stage] { return hubState(stage) && !hubState(stage)->property("loading").toBool(); }, 10000))
        return false;
    if (!section)
        return true;
    QTest::qWait(300);
    // The chip's name is put together from a prefix and the short name: "tr" becomes
    // "pbxHubChip_tr". The string is a temporary that lives until clickFirst has returned, which
    // is long enough, as the name is copied there.
    return clickFirst(stage.window, (std::string("pbxHubChip_") + section).c_str());
}

QList<RootScene> pbxHubScenes()
{
    // The section is kept as a pointer in the step, so it has to be a literal, as in the list
    // below.
    const auto onTab = [](int tab, const char* section = nullptr) {
        return [tab, section](const Stage& stage) { return onHubSection(stage, tab, section); };
    };
    // One answer of the reload is held back, so the page's loading cannot end and the bar is still
    // running when the picture is taken. It is set before the tab is chosen, because choosing the
    // tab starts the reload. Here the wait is for loading to be true.
    const auto loadingOn = [](int tab) {
        return [tab](const Stage& stage) {
            stage.service->on("GET", QStringLiteral("/api/blacklist"),
                              testing::Reply::held(testing::Reply::json(Json::array())));
            stage.controller->setSelectedTab(tab);
            return waitFor([&stage] { return hubState(stage) && hubState(stage)->property("loading").toBool(); }, 10000);
        };
    };
    // For the pages that are not part of the hub: there is no hub state to wait for, so the tab is
    // chosen and the settle time does the rest.
    const auto onPage = [](int tab) {
        return [tab](const Stage& stage) {
            stage.controller->setSelectedTab(tab);
            return true;
        };
    };
    return {
        {"pbx-home-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onPage(8)},
        {"pbx-home-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onPage(8)},
        {"pbx-more-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin, onPage(12)},
        {"pbx-more-super", Phase::Workspace, 700, {kWide, kNarrow}, kSuper, onPage(12)},
        {"pbx-hub-extensions-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(5)},
        {"pbx-hub-extensions-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(5)},
        {"pbx-hub-numbers-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(9)},
        {"pbx-hub-numbers-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(9)},
        {"pbx-hub-routing-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10)},
        {"pbx-hub-routing-super-trunks", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(10, "tr")},
        {"pbx-hub-routing-hours", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10, "tc")},
        {"pbx-hub-routing-blocked", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10, "bl")},
        {"pbx-hub-queues-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(11)},
        {"pbx-hub-queues-super-rooms", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(11, "conf")},
        // The page's reload under way (one list of it kept back): the bar runs over the gap
        // below the search while the rows the controller holds stay where they were.
        {"pbx-hub-extensions-loading", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, loadingOn(5)},
        {"pbx-hub-routing-loading", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, loadingOn(10)},
        {"pbx-hub-search-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             if (!onHubSection(stage, 11, "rg"))
                 return false;
             // Sets the search text on the state. setProperty returns true for a property that
             // exists, so the scene fails if it was renamed.
             return hubState(stage)->setProperty("query", QStringLiteral("warehouse"));
         }},
        {"pbx-hub-unblock-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             if (!onHubSection(stage, 10, "bl"))
                 return false;
             QTest::qWait(300);
             // The rows are the view's delegates: found through the item tree.
             std::function<QQuickItem*(QQuickItem*)> firstDelete = [&](QQuickItem* item) -> QQuickItem* {
                 // The buttons carry the record in their name, so the beginning of the name is
                 // compared. The search goes down the item tree, each item before its children,
                 // and stops at the first match that is visible. It calls itself through the
                 // variable it is stored in, which works because it is used just within this
                 // scene.
                 if (item->objectName().startsWith(QLatin1String("deleteButton_")) && item->isVisible())
                     return item;
                 for (QQuickItem* child : item->childItems())
                     if (QQuickItem* found = firstDelete(child))
                         return found;
                 return nullptr;
             };
             QQuickItem* button = firstDelete(stage.window->contentItem());
             // The confirmation opens after the press and the scene ends there, so the number
             // stays blocked.
             return button && testing::clickItem(stage.window, button);
         }},
    };
}

// The wallboard on its own, as a user who is no administrator sees it (the shell offers
// it to administrators only): no SLA pill, no supervisor actions.
struct OpsPageScene {
    // These scenes run in a PageStage with the page alone, so they are signed in as the agent and
    // have no shell around them. Steps may be left out, as in the first of the two.
    const char* name;
    // After the page is shown: brings it to the scene; false when it cannot.
    std::function<bool(QQuickWindow*)> steps = {};
};

QList<OpsPageScene> opsPageScenes()
{
    return {
        {"ops-wallboard-agent"},
        {"ops-wallboard-presence-sheet", [](QQuickWindow* window) { return clickFirst(window, "agentRowTap"); }},
    };
}

// A page of the workspace on its own, signed in to the sample tenant: the dialer's
// segments and sheets.
struct PageScene {
    // Unlike the other scenes, these have no step of their own: main does the same for each,
    // guided by the segment and the opener.
    const char* name;
    int segment;        // the dialer's segment
    // Null when nothing is to be opened. The function is called by name without arguments, so it
    // has to take none.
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

// The call overlay over a real call through the sample PBX, test tones for microphones and
// test pictures for cameras: Sam Agent (1002) calls Avery Admin (1001), who answers.
struct OverlayScene {
    // main has set up the call, had it answered and found the overlay before `steps` runs, so a
    // step starts from a connected call. Leaving `steps` out gives a picture of the plain overlay.
    const char* name;
    bool video;
    // Brings the overlay to the scene; false when it cannot.
    std::function<bool(const Stage&, ActiveCallOverlayState*)> steps = {};
    // Behind `steps`, so that a scene without steps writes {} to reach it. The video scene takes
    // 1500, to let pictures from both sides arrive.
    int settleMs = 600;
};

QList<OverlayScene> overlayScenes()
{
    return {
        {"call-overlay-audio", false,
         [](const Stage& stage, ActiveCallOverlayState*) {
             // Digits sent during the call, while the keypad stays closed.
             stage.controller->sendDtmf(QStringLiteral("12"));
             return true;
         }},
        {"call-overlay-video", true, {}, 1500},
        {"call-overlay-keypad", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             // The pad is opened first, so the digit is sent with the pad in view.
             overlay->toggleDtmfPad();
             stage.controller->sendDtmf(QStringLiteral("4"));
             return true;
         }},
        {"call-overlay-transfer", false,
         [](const Stage&, ActiveCallOverlayState* overlay) {
             overlay->toggleTransferPanel();
             overlay->setTransferTarget(QStringLiteral("1003"));
             return true;
         }},
        // A blind transfer the far phone refuses: the panel says why.
        {"call-overlay-transfer-refused", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             overlay->toggleTransferPanel();
             overlay->setTransferTarget(QStringLiteral("1003"));
             // The transfer needs a far side that turns it down, so the result comes back over the
             // PBX. Up to four seconds are given for the notice.
             overlay->blindTransfer();
             for (int i = 0; i < 200 && !stage.controller->call()->consultLimitNotice(); ++i)
                 QTest::qWait(20);
             // The panel's notice is below the controls: scrolled into view.
             auto* notice = stage.window->findChild<QQuickItem*>(QStringLiteral("consultLimitNotice"));
             // Goes up from the notice to the nearest scrolling area and moves that one to its
             // end. The class is compared by name because Qt does not publish it. If the notice
             // was not found the loop does not run, and the result below is false.
             for (QQuickItem* up = notice; up; up = up->parentItem()) {
                 if (up->inherits("QQuickFlickable")) {
                     const qreal end = up->property("contentHeight").toReal() - up->height();
                     up->setProperty("contentY", std::max<qreal>(0, end));
                     break;
                 }
             }
             // Both are checked: the item on the panel and the controller's own notice, so that
             // the picture cannot show an item without a text.
             return notice && stage.controller->call()->consultLimitNotice().has_value();
         }},
        // A consult to Riley (1003), who rings; a second is refused with the limit notice.
        {"call-overlay-consult", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             overlay->toggleTransferPanel();
             overlay->quickConsult(QStringLiteral("1003"));
             // The state is an optional text, so an empty one stands for none in the comparison.
             // The second consult is started when the first is ringing, or after four seconds at
             // the latest; it is this second one that meets the limit.
             for (int i = 0; i < 200 && stage.controller->call()->consultStatus().value_or(QString()) != QLatin1String("RINGING"); ++i)
                 QTest::qWait(20);
             overlay->quickConsult(QStringLiteral("600"));
             return stage.controller->hasConsultCall();
         }},
        // The switch refuses to park: the critical notice.
        {"call-overlay-park-refused", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             stage.service->on("POST", QStringLiteral("/api/mobile/calls/control"),
                               testing::Reply::json(Json{{"ok", false}, {"message", "All park slots are busy"}}));
             // The answer was replaced before with one that succeeds as a request but says no in
             // its body, so the text in the notice is the one given there.
             overlay->runCallControl(ActiveCallOverlayState::CallControl::Park);
             waitFor([overlay] { return !overlay->callControlBusy(); }, 5000);
             return true;
         }},
    };
}

// A phone of the sample PBX beside the controller, with test media.
std::unique_ptr<testing::TestPhone> samplePhone(const sipserver::KamailioServer& pbx, const QString& extension,
                                                std::shared_ptr<sip::CallMediaFactory> media)
{
    // Makes the phone, signs it in at the PBX and waits up to five seconds for the registration.
    // It is returned even if that did not happen; the failure then shows later, when the call does
    // not arrive. The caller owns the phone and has to drop it before the PBX stops.
    auto phone = std::make_unique<testing::TestPhone>(extension, std::move(media));
    SipRegistrationConfig account = testing::testAccount(pbx, extension);
    // The sample PBX gives each extension a password built from its number, so this pattern has to
    // agree with the accounts it was started with.
    account.password = QStringLiteral("sip-%1-sample").arg(extension);
    QCoro::waitFor(phone->engine->connectAndRegister(account));
    for (int i = 0; i < 250 && !phone->engine->isRegistered(); ++i)
        QTest::qWait(20);
    return phone;
}

// Takes the window as it is drawn now and writes it; the format follows from the ending of the
// file name. The path goes to standard output, where a script can pick it up, while problems are
// printed to the error output. False when the file cannot be written.
bool save(QQuickWindow* window, const QString& file)
{
    if (!window->grabWindow().save(file))
        return false;
    std::printf("%s\n", qPrintable(file));
    return true;
}

// "<out>/<scene>-<size>-<mode>.png"
QString sceneFile(const QString& out, const char* scene, const Size& size, const char* mode)
{
    // All four parts are put in by a single call, so a percent sign in the output folder is not
    // taken for another place to fill. An example is screenshots/qr-share-dialog-narrow-dark.png.
    return QStringLiteral("%1/%2-%3-%4.png").arg(out, QString::fromLatin1(scene), QString::fromLatin1(size.name),
                                                  QString::fromLatin1(mode));
}

// One sheet over an empty page at both sizes, each signed in to a fresh sample tenant:
// `answers` replaces some of the sample's answers, `open` opens the sheet (true once it is
// there) and `steps` brings it to the scene. How many images failed; -1 when the sample
// service cannot listen.
int renderSheetScene(const QString& out, const char* mode, const char* name, const Account& account,
                     const QByteArray& openers,
                     const std::function<void(testing::FakeService&, QuorvexController*)>& answers,
                     const std::function<bool(QQuickWindow*)>& open, const std::function<bool(QQuickWindow*)>& steps)
{
    // The count goes up by one per size at most, so the result lies between 0 and 2, apart from
    // the -1 that ends the run.
    int failures = 0;
    for (const Size& size : {kWide, kNarrow}) {
        forgetEverything();
        // Declared before the controller and the window, and so destroyed after them, also when
        // the loop goes on early after a failure.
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
        // Applied after the first refresh, so the sign-in works on the normal answers. What was
        // read by then is held by the controller, and the functions that need it changed fetch
        // again themselves.
        if (answers)
            answers(tenant.service, controller.get());
        SceneWindow shown = sceneWindow(mode, controller.get(), size, openers);
        QQuickWindow* window = shown.window;
        if (!window) {
            ++failures;
            continue;
        }
        // Called before the wait and remembered, so the sheet's rise is given its time before the
        // steps press or scroll anything.
        const bool opened = open(window);
        QTest::qWait(300); // the sheet has risen
        if (!opened || (steps && !steps(window))) {
            std::fprintf(stderr, "%s: the scene could not be reached\n", name);
            ++failures;
            // Nothing is taken down by hand here; leaving the round destroys the window, then the
            // controller, then the tenant.
            continue;
        }
        QTest::qWait(500);
        if (!save(window, sceneFile(out, name, size, mode)))
            ++failures;
        // The window goes before the controller it is bound to, and the short wait lets replies
        // arrive while the controller still exists.
        window->hide();
        shown.root.reset();
        QTest::qWait(50);
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables have to be set before the application object is made, because Qt chooses its
    // platform then. Without a display the windows are drawn into memory, and the software
    // renderer does without a graphics card.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    testing::isolateHome(); // the sessions of the scenes stay out of the user's own
    QGuiApplication app(argc, argv);
    // The names are part of where Qt keeps settings, so they are set before the first use of the
    // preferences, apart from those of the program itself.
    app.setOrganizationName(QStringLiteral("QuorvexScreenshots"));
    app.setApplicationName(QStringLiteral("Quorvex"));
    Timing::reset(); // real clocks: the splash is caught mid-run
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Makes the folders above it as well and does nothing if it exists. The result is not looked
    // at; a folder that cannot be made shows up as failed pictures.
    QDir().mkpath(out);
    // An optional second argument renders only the scenes whose name starts with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Without the second argument the text is empty, and every name starts with an empty text, so
    // all scenes are rendered. For example "ops-billing" leaves the scenes of the billing page.
    const auto wanted = [&only](const char* name) { return QString::fromLatin1(name).startsWith(only); };
    // The module's types register on its first import: done here, so that a scene chosen by
    // name, with no window made before it, finds the theme singleton.
    {
        // The engine and the component are dropped right away. What stays is the registration of
        // the types, which is made once for the process, and which qmlTypeId needs in each of the
        // later engines.
        auto engine = testing::makeQmlEngine();
        QQmlComponent(engine.get()).setData("import QtQml\nimport Quorvex\nQtObject {}", QUrl());
    }

    // The scenes that are about a phase itself and need no further step. The lists of the
    // subsystems follow, and the pictures are made in this order.
    QList<RootScene> rootScenes{
        {"splash", Phase::Splash, 1800},
        {"sign-in", Phase::SignIn, 700},
        {"sign-up", Phase::SignUp, 300},
        {"lock-screen", Phase::Locked, 700},
    };
    rootScenes << shellScenes() << callScenes() << pbxScenes() << pbxRoutingScenes() << teamChatScenes() << opsScenes();
    rootScenes << quickSheetScenes() << reports::scenes() << pbxHubScenes();
    rootScenes << billingVoicemailScenes();

    // A failed scene is counted and the run goes on, so one run shows all that is broken. A
    // service that cannot listen ends it at once instead, since the next scene would meet the
    // same.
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
                // Made after the tenant is served, because the address has to be in the
                // environment by the time the controller is made, and destroyed before it, being
                // declared later.
                MainStage shown = mainStage(mode, size);
                std::unique_ptr<QuorvexController>& controller = shown.controller;
                std::unique_ptr<QObject>& root = shown.root;
                QQuickWindow* window = shown.window;
                // The error text of the component names the file and place of the QML mistake,
                // which a null window alone would not tell.
                if (!window) {
                    std::fprintf(stderr, "%s\n", qPrintable(shown.component->errorString()));
                    ++failures;
                    continue;
                }
                // Shown before the phase is entered: the splash is to be seen while it runs, and
                // the sign-up looks up the screen in the shown window.
                testing::showAndWait(window);
                if (!enter(controller.get(), window, scene.phase, scene.account, scene.registers)) {
                    ++failures;
                    continue;
                }
                if (scene.stage) {
                    QTest::qWait(100); // the workspace has come in
                    // The step gets its Stage as a temporary, with pointers to what lives in this
                    // round. Leaving the round after a failure takes the window and the controller
                    // down through their owners.
                    if (!scene.stage({controller.get(), window, &service})) {
                        std::fprintf(stderr, "%s: the scene could not be set up\n", scene.name);
                        ++failures;
                        continue;
                    }
                }
                QTest::qWait(scene.settleMs);
                if (!save(window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
                // The window is taken down by hand and ahead of the controller, which lives until
                // the round ends. In the 50 ms after it the event loop delivers replies to a
                // controller that no longer has a window.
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
                // A new stage for each size, so a number dialled or a sheet opened in one picture
                // is not in the next. Its destructor does the clean-up, also when open() has
                // failed halfway.
                PageStage stage;
                if (!stage.open(mode, kAgent,
                                "ApplicationWindow { id: w; required property QuorvexController controller\n"
                                " DialerTab { objectName: \"page\"; anchors.fill: parent; controller: w.controller } }",
                                size, 500)) {
                    ++failures;
                    continue;
                }
                // The page is found by the name given in the QML above and the state by its type.
                // Both are needed: the state chooses the segment, and the openers are functions of
                // the page.
                auto* page = stage.window->findChild<QObject*>(QStringLiteral("page"));
                auto* dialer = stage.window->findChild<DialerTabState*>();
                if (!page || !dialer) {
                    ++failures;
                    continue;
                }
                // Gives the keypad something to show. It also applies to the two scenes with a
                // sheet over the keypad, since they use segment 0 as well.
                if (scene.segment == 0)
                    dialer->setDialedNumber(QStringLiteral("+44 20 7946"));
                dialer->selectSegment(scene.segment);
                // Whether the function exists is not checked here, so a renamed opener gives a
                // picture of the page without its sheet.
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
                // Without steps the page is rendered as it is. A step that fails is printed with
                // the scene's name, and the stage is cleaned up on leaving the round.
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

        // The call overlay in the shell, over real calls through the sample PBX, started
        // afresh for each theme.
        std::unique_ptr<sipserver::KamailioServer> pbx;
        // The tools are asked for first, and the media check runs just when the PBX can be had at
        // all. An empty list of complaints means that nothing is missing.
        if (testing::KamailioHarness::available() && media::MediaRuntime::checkRequirements().isEmpty()) {
            pbx = std::make_unique<sipserver::KamailioServer>(sample::samplePbxOptions());
            // A server that does not start is treated like one that is not installed: the pointer
            // is emptied, and the scenes are left out.
            if (!pbx->start())
                pbx.reset();
        }
        // Leaving the call scenes out is not a failure: it is printed, and the exit code stays as
        // it would have been. A run without them can therefore end with 0.
        if (!pbx) {
            std::fprintf(stderr, "quorvex-screenshots: no sample PBX (kamailio or GStreamer missing): call scenes left out\n");
        } else {
            for (const OverlayScene& scene : overlayScenes()) {
                if (!wanted(scene.name))
                    continue;
                for (const Size& size : {kWide, kNarrow}) {
                    forgetEverything();
                    SampleTenant tenant;
                    // Filled in before the service is started, so the controller is sent to the
                    // sample PBX with the credentials it gets at its sign-in.
                    tenant.state.sipServer = Json{{"wss_url", pbx->wsUrl().toStdString()}, {"stun_url", pbx->stunUrl().toStdString()}};
                    if (!tenant.serve()) {
                        std::fprintf(stderr, "quorvex-screenshots: the sample service cannot listen\n");
                        return 1;
                    }
                    // Sets g_callMedia, and so has to come before mainStage: the controller's
                    // engine is made with real media just when the global is set by then. The
                    // returned factory is held until the round ends.
                    std::shared_ptr<media::TestMediaFactory> sounds = testing::useControllerCallMedia(g_callMedia, true);
                    MainStage shown = mainStage(mode, size);
                    std::unique_ptr<QuorvexController>& controller = shown.controller;
                    std::unique_ptr<QObject>& root = shown.root;
                    QQuickWindow* window = shown.window;
                    // Names the stage reached, for the message below. It is moved on before each
                    // part is tried, so after a failure it says which part did not work.
                    const char* step = "window";
                    bool ok = window != nullptr;
                    if (ok) {
                        testing::showAndWait(window);
                        step = "registration";
                        // The registration is not reported by hand here, hence the false: the
                        // controller registers at the PBX itself, and eight seconds are given for
                        // it.
                        ok = enter(controller.get(), window, Phase::Workspace, kAgent, false)
                            && waitFor([&] { return controller->sipStatus() == SipRegStatus::registered; }, 8000);
                    }
                    auto farMedia = std::make_shared<WebRtcCallMediaFactory>(std::make_shared<media::TestMediaFactory>(440, 1000),
                                                                             QStringList{QStringLiteral("127.0.0.1")});
                    // The far phones are made after the controller is registered and before the
                    // call, so that somebody is there to be called. If an earlier part failed they
                    // stay null, and the parts that use them are skipped.
                    std::unique_ptr<testing::TestPhone> far = ok ? samplePhone(*pbx, QStringLiteral("1001"), farMedia) : nullptr;
                    // The third phone is for the transfer and the consult. It has scripted media,
                    // as no sound has to reach it in these scenes. It is there in all of them, so
                    // each starts from the same state.
                    std::unique_ptr<testing::TestPhone> third = ok ? samplePhone(*pbx, QStringLiteral("1003"), std::make_shared<testing::FakeCallMediaFactory>()) : nullptr;
                    if (ok) {
                        step = "the call";
                        controller->startOutboundCall(QStringLiteral("1001"), QStringLiteral("Avery Admin"), scene.video);
                        // Waits until the far side has noticed the call. Answering earlier would
                        // find nothing to answer.
                        ok = waitFor([&] { return far->sawPrefix(QStringLiteral("incoming:")); }, 8000);
                    }
                    if (ok) {
                        step = "the answer";
                        // Answered with video when the call was offered with it, so both sides
                        // agree on what is sent.
                        QCoro::waitFor(far->engine->answerIncoming(scene.video));
                        // Connected, then the first quality sample (two seconds).
                        ok = waitFor([&] { return controller->call()->callConnected(); }, 8000);
                        // The result is not used on purpose: the sample makes the overlay's
                        // quality line complete, but a call without it is still worth a picture.
                        waitFor([&] { return controller->call()->callQualitySample().has_value(); }, 4000);
                    }
                    // Looked up when the call is connected, since the overlay belongs to the call.
                    // Null after any earlier failure, which the test below relies on.
                    auto* overlay = ok ? window->findChild<ActiveCallOverlayState*>() : nullptr;
                    if (ok)
                        step = "the scene's steps";
                    // The empty overlay is tested first, so the steps are not run without one.
                    // Failures from all parts end here and go on to the same clean-up below.
                    if (!overlay || (scene.steps && !scene.steps({controller.get(), window, &tenant.service}, overlay))) {
                        std::fprintf(stderr, "%s: the scene could not be set up (%s)\n", scene.name, step);
                        ++failures;
                    } else {
                        QTest::qWait(scene.settleMs);
                        if (!save(window, sceneFile(out, scene.name, size, mode)))
                            ++failures;
                    }
                    // The clean-up is reached in each case, so that a call left open by a failed
                    // scene does not disturb the next one. Hanging up is waited for, three seconds
                    // at most, so the far side hears about it before the phones go.
                    if (controller->call()->activeCall())
                        controller->hangupCall();
                    waitFor([&] { return !controller->call()->activeCall(); }, 3000);
                    if (window)
                        window->hide();
                    // The order counts: the window lets go of the controller, then the far phones
                    // leave the PBX, and the event loop runs for a moment before the controller
                    // itself is dropped.
                    root.reset();
                    third.reset();
                    far.reset();
                    QTest::qWait(100);
                    controller.reset();
                    // Emptied after each scene, so that the controllers made afterwards, for the
                    // sheets and for the next theme, get the scripted agent again.
                    g_callMedia.reset();
                }
            }
        }

        // The kit on its own.
        for (const KitScene& scene : kitScenes()) {
            if (!wanted(scene.name))
                continue;
            // The engine is declared before the root, so the window is destroyed first. There is
            // no tenant and no sign-in, since the kit's parts work on the values written in their
            // source.
            auto engine = testing::makeQmlEngine();
            std::unique_ptr<QObject> root(testing::createQml(*engine, scene.qml));
            auto* window = qobject_cast<QQuickWindow*>(root.get());
            if (!window) {
                ++failures;
                continue;
            }
            // The theme is set after the window was made, and the colours follow because they are
            // bound to it. It still happens before the window is shown, so the picture has one
            // theme throughout.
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
            // The two openers are written into the window for each scene of this list, and the
            // scene's opener picks one. They pass the tab under different names, initialTab and
            // startSegment, as the sheets expect.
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
                    // The function is called on the window, as it is part of the window element.
                    // Whether it worked is not asked here: without a sheet neither state is found
                    // below, and the wait ends in false.
                    QMetaObject::invokeMethod(window, scene.opener, Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, scene.tab));
                    return waitFor([window] {
                        // A scene has one of the two sheets open, so one of the pointers is null,
                        // and the other one says when its loading is over. This works for both
                        // kinds of scene without asking which it is.
                        auto* ai = window->findChild<AiControlSheetState*>();
                        auto* ops = window->findChild<AdvancedOpsSheetState*>();
                        return (ai && !ai->loading()) || (ops && !ops->loading());
                    }, 5000);
                },
                scene.steps);
            // A negative count means that no tenant could be served, so the run ends here; a count
            // of 0 to 2 is added to the failures.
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
                    // The studio's opener takes no argument, the inbox's takes the number and the
                    // name. Two empty texts open the inbox on its list.
                    if (scene.studio)
                        QMetaObject::invokeMethod(window, "openVendorAi", Q_RETURN_ARG(QVariant, sheet));
                    else
                        QMetaObject::invokeMethod(window, "openMessages", Q_RETURN_ARG(QVariant, sheet),
                                                  Q_ARG(QVariant, QString::fromUtf8(scene.number)),
                                                  Q_ARG(QVariant, QString::fromUtf8(scene.contactName)));
                    QTest::qWait(300); // its reads land
                    // Here the sheet returned by the opener is what counts, and not that its
                    // loading has ended: several steps wait for their own part of the data, and
                    // one scene shows a load that fails.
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
                // The page is placed as the shell would place it. The entry for the user's own
                // activity is given to agents and is null for administrators, and a sheet that the
                // page asks for is opened with the controller added to its arguments.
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
                // The tab is needed because some steps call its functions. It is tested first, so
                // a step can use it without a check.
                if (!tab || !scene.steps(stage.window, tab)) {
                    std::fprintf(stderr, "%s: the scene could not be reached\n", scene.name);
                    ++failures;
                    continue;
                }
                // Half a second for the dialogs and sheets that a step has opened last. It is the
                // same for all scenes here, as they carry no settle time of their own.
                QTest::qWait(500);
                if (!save(stage.window, sceneFile(out, scene.name, size, mode)))
                    ++failures;
            }
        }
    }
    // 0 stands for a run in which each picture that was tried has been written, so a script can
    // rely on the exit code. A filter that fits no scene gives 0 as well, since nothing was tried.
    return failures == 0 ? 0 : 1;
}
