#pragma once

// What the screenshot renderer's scenes share (UI thread): the sample accounts and the
// window sizes, the stages a scene is set up on (the program's main window, a page or a
// sheet alone in a window), each over the real controller signed in to a sample tenant
// served in this process, and the scene lists of each subsystem, which main.cpp renders.

#include "controller/api_service.h"
#include "fake-service/fake_service.h"
#include "sample-service/sample_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_sip_user_agent.h"
#include "widgets/sheet_catalog.h"

#include <QByteArray>
#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace quorvex {
class ActiveCallOverlayState;
namespace sip {
class CallMediaFactory;
}
namespace sipserver {
class KamailioServer;
}
namespace testing {
struct TestPhone;
}
} // namespace quorvex

namespace quorvex::shots {

struct Account {
    const char* email;
    const char* password;
};
inline const Account kAgent{"agent@sample.quorvex.test", "sample-agent-1"};
inline const Account kAdmin{"admin@sample.quorvex.test", "sample-admin-1"};
inline const Account kSuper{"super@sample.quorvex.test", "sample-super-1"};
inline const Account kReseller{"reseller@sample.quorvex.test", "sample-reseller-1"};

// The state a root scene is rendered in, reached through the controller's own operations.
enum class Phase { Splash, SignIn, SignUp, Workspace, Locked };

struct Size {
    const char* name;
    int width;
    int height;
};
inline const Size kWide{"wide", 1200, 860};
inline const Size kMedium{"medium", 960, 760};
inline const Size kNarrow{"narrow", 420, 860};

// What a scene's last step works with.
struct Stage {
    QuorvexController* controller;
    QQuickWindow* window;
    testing::FakeService* service;
};

struct RootScene {
    const char* name;
    Phase phase;
    int settleMs;
    QList<Size> sizes{kWide, kNarrow};
    Account account = kAgent;
    // After the phase is reached: brings the screen to what the scene shows.
    std::function<bool(const Stage&)> stage = {};
    // Signed in, the registrar answers; false leaves the softphone registering.
    bool registers = true;
};

struct KitScene {
    const char* name;
    int width;
    int height;
    int settleMs;
    QByteArray qml;
};

// The scripted SIP agent of the controller made last, to report the registration, and the
// device's network as that controller sees it.
extern testing::FakeSipUserAgent* g_sipAgent;
extern std::shared_ptr<testing::FakeConnectivityMonitor> g_connectivity;
// The controller's calls: scripted by default; real media through the sample PBX when set.
extern std::shared_ptr<sip::CallMediaFactory> g_callMedia;

// A fresh sample tenant served from this process, which the controllers made next use.
struct SampleTenant {
    testing::FakeService service;
    sample::SampleState state;

    bool serve();
};

// Runs the event loop until `done` holds (a screen's action has answered), at most `ms`.
bool waitFor(const std::function<bool()>& done, int ms);
// A controller of the program's kind on fakes of the device layers: biometrics that are
// there but cancelled (so the lock screen shows its message), no SIP server, no desktop
// notifications.
QuorvexController* makeController();
// Nothing of an earlier scene stays: no stored session, no remembered account.
void forgetEverything();
bool signIn(QuorvexController* controller, const Account& account = kAgent);
// Starts the controller without the splash's five seconds.
void startWithoutSplash(QuorvexController* controller);
// A new controller in the theme, started and signed in; none when the sign-in fails.
std::unique_ptr<QuorvexController> signedInController(const char* mode, const Account& account);
// The registrar answers: the phone status reads "Online".
void reportRegistered();
// Takes the controller to the scene's phase; the window already shows it.
bool enter(QuorvexController* controller, QQuickWindow* window, Phase phase, const Account& account, bool registers);

QQuickItem* findNamed(QQuickWindow* window, const QString& name);
// Waits for the first item of that name and presses it; false when none came.
bool clickFirst(QQuickWindow* window, const char* name);
// A child of the window of type `T`, once there is one; null when none came.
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
// A sheet of the catalogue opened over `context` the one way the screens open it,
// `Sheets.open`; null when it could not be made.
QObject* openSheet(QQuickItem* context, SheetCatalog::Sheet sheet, const QVariantMap& properties);

// One page alone in a window of the theme and size, over a controller signed in to a
// fresh sample tenant served here, so what a scene changes stays in its own tenant.
struct PageStage {
    SampleTenant tenant;
    std::unique_ptr<QuorvexController> controller;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    // `qml`: an ApplicationWindow with `required property QuorvexController controller`.
    // False (with a line on stderr) when the tenant, the sign-in or the page failed.
    bool open(const char* mode, const Account& account, const QByteArray& qml, const Size& size, int settleMs);
    ~PageStage();
};

// The program's main window (Main.qml) over a new controller in the theme, at the size.
// Members go in reverse order: the window before the controller.
struct MainStage {
    std::unique_ptr<QuorvexController> controller;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};
MainStage mainStage(const char* mode, const Size& size);

// An application window in the theme over the controller, `size` large, holding `body`
// (QML with `w` the window); shown. Its window is null when the QML does not load.
struct SceneWindow {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};
SceneWindow sceneWindow(const char* mode, QuorvexController* controller, const Size& size, const QByteArray& body);

bool save(QQuickWindow* window, const QString& file);
// "<out>/<scene>-<size>-<mode>.png"
QString sceneFile(const QString& out, const char* scene, const Size& size, const char* mode);

// One sheet over an empty page at both sizes, each signed in to a fresh sample tenant:
// `answers` replaces some of the sample's answers, `open` opens the sheet (true once it is
// there) and `steps` brings it to the scene. How many images failed; -1 when the sample
// service cannot listen.
int renderSheetScene(const QString& out, const char* mode, const char* name, const Account& account,
                     const QByteArray& openers,
                     const std::function<void(testing::FakeService&, QuorvexController*)>& answers,
                     const std::function<bool(QQuickWindow*)>& open, const std::function<bool(QQuickWindow*)>& steps);

// ---- the scenes, by subsystem ------------------------------------------------------------

// The workspace shell (shell_scenes.cpp) and the widget kit on its own.
QList<RootScene> shellScenes();
QList<KitScene> kitScenes();

// The call screens (calling_scenes.cpp): the banner and bar in the shell's slots, the
// sheets over it; and the call overlay over real calls through the sample PBX.
QList<RootScene> callScenes();
// The call overlay over a real call through the sample PBX, test tones for microphones and
// test pictures for cameras: Sam Agent (1002) calls Avery Admin (1001), who answers.
struct OverlayScene {
    const char* name;
    bool video;
    // Brings the overlay to the scene; false when it cannot.
    std::function<bool(const Stage&, ActiveCallOverlayState*)> steps = {};
    int settleMs = 600;
};
QList<OverlayScene> overlayScenes();
// A phone of the sample PBX beside the controller, with test media.
std::unique_ptr<testing::TestPhone> samplePhone(const sipserver::KamailioServer& pbx, const QString& extension,
                                                std::shared_ptr<sip::CallMediaFactory> media);

// A page of the workspace on its own, signed in to the sample tenant: the dialer's
// segments and sheets (dialer_scenes.cpp).
struct PageScene {
    const char* name;
    int segment;        // the dialer's segment
    const char* opener; // a function of the page that opens a sheet, or none
};
QList<PageScene> pageScenes();

// The Me tab as the shell places it, for an administrator or another user, and the
// account-security sheets and dialogs it opens, driven through their state objects
// (settings_scenes.cpp).
struct MeScene {
    const char* name;
    Account account;
    // Brings the page to the scene; false when it cannot.
    std::function<bool(QQuickWindow*, QQuickItem*)> steps;
};
QList<MeScene> meScenes();

// The administration sheets, the PBX hub, the administration home and the More page
// (pbx_scenes.cpp).
QList<RootScene> pbxScenes();
QList<RootScene> pbxRoutingScenes();
QList<RootScene> quickSheetScenes();
QList<RootScene> pbxHubScenes();

// Home and the wallboard, the reports with their sheets and the recording library, billing
// and voicemail (ops_scenes.cpp).
QList<RootScene> opsScenes();
QList<RootScene> reportsScenes();
QList<RootScene> billingVoicemailScenes();
// The wallboard on its own, as a user who is no administrator sees it (the shell offers
// it to administrators only): no SLA pill, no supervisor actions.
struct OpsPageScene {
    const char* name;
    // After the page is shown: brings it to the scene; false when it cannot.
    std::function<bool(QQuickWindow*)> steps = {};
};
QList<OpsPageScene> opsPageScenes();

// The staff chat, the AI control sheet and the advanced operations console, the messages
// inbox and the vendor AI studio (team_scenes.cpp).
QList<RootScene> teamChatScenes();
// The AI control sheet and the advanced operations console over an empty page, as their
// opener makes them, signed in as a tenant administrator, the super administrator or an
// agent; empty and refused reads come from the sample tenant's answers replaced.
struct TeamScene {
    const char* name;
    Account account;
    const char* opener; // "openAiControl" or "openAdvancedOps"
    int tab;
    // Answers replaced before the sheet opens.
    std::function<void(testing::FakeService&)> answers = {};
    // Steps once it has loaded; false when the scene cannot be reached.
    std::function<bool(QQuickWindow*)> steps = {};
};
QList<TeamScene> teamScenes();
// One of the two sheets over an empty page, as its opener makes it, signed in to the sample
// tenant; empty and refused states come from the sample's answers replaced.
struct InboxStudioScene {
    const char* name;
    Account account;
    bool studio = false;
    // The inbox's opener values (a number opens compose mode).
    const char* number = "";
    const char* contactName = "";
    std::function<void(testing::FakeService&, QuorvexController*)> answers = {};
    // Steps once it has opened; false when the scene cannot be reached.
    std::function<bool(QQuickWindow*)> steps = {};
};
QList<InboxStudioScene> inboxStudioScenes();

} // namespace quorvex::shots
