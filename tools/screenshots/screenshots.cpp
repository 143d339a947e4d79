// Renders the splash, the phases of the root, the lock screen and each part of the widget
// kit, in the light and the dark theme, to PNG files for a human look (offscreen).
//   quorvex-screenshots <output folder>

#include "config/timing.h"
#include "support/qml_harness.h"

#include <QCoroQml>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

namespace {

struct Scene {
    const char* name;
    int width;
    int height;
    int settleMs;
    QByteArray qml;
};

const QByteArray kController =
    "QtObject { id: ctl; property bool booting: false; property var startupStage: undefined; property var user: undefined;"
    " property bool appLocked: false; property string themeMode: \"light\"; property string appLocale: \"en\";"
    " property int selectedTab: 0; property string rememberedEmail: \"ada@acme.test\"; property string rememberedCompany: \"Acme Telecom\";"
    " property string rememberedLogoUrl: \"\"; property string biometricLabel: \"Touch ID\"; property bool biometricHasFace: false;"
    " function initialize() {} function logoutForQml() { user = undefined } function unlockWithBiometricsForQml() { return false }"
    " function handleAppLifecycleState(s) {} function handleDeepLink(l) {} function setSelectedTab(i) { selectedTab = i } }";

QList<Scene> scenes()
{
    const QByteArray app = "ApplicationWindow { id: win; width: 900; height: 640; property QtObject controller: " + kController
        + "\n QuorvexApp { anchors.fill: parent; controller: win.controller } \n";
    return {
        {"splash", 420, 860, 1800, "Window { width: 420; height: 860; QuorvexStartupLoader { anchors.fill: parent; stage: \"Restoring your session…\" } }"},
        {"signed-out", 900, 640, 200, app + "}"},
        {"sign-in", 1200, 860, 200,
         "Window { id: w; width: 1200; height: 860; property QtObject controller: " + kController
             + "\n AuthScreen { anchors.fill: parent; controller: w.controller } }"},
        {"sign-up", 1200, 900, 200,
         "Window { id: w; width: 1200; height: 900; property QtObject controller: " + kController
             + "\n AuthScreen { id: a; anchors.fill: parent; controller: w.controller; Component.onCompleted: a.form.toggleMode() } }"},
        {"sign-up-narrow", 420, 900, 200,
         "Window { id: w; width: 420; height: 900; property QtObject controller: " + kController
             + "\n AuthScreen { id: a; anchors.fill: parent; controller: w.controller; Component.onCompleted: a.form.toggleMode() } }"},
        {"workspace", 900, 640, 200, app + "Component.onCompleted: controller.user = ({ name: \"Ada Lovelace\", email: \"ada@acme.test\", tenantName: \"Acme Telecom\", logoUrl: \"\" }) }"},
        {"lock-screen", 900, 640, 300, app + "Component.onCompleted: { controller.user = ({ name: \"Ada Lovelace\", email: \"ada@acme.test\", tenantName: \"Acme Telecom\", logoUrl: \"\" }); controller.appLocked = true } }"},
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QCoro::Qml::registerTypes();
    quorvex::Timing::reset(); // real clocks: the splash is caught mid-run
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    int failures = 0;
    for (const char* mode : {"light", "dark"}) {
        for (const Scene& scene : scenes()) {
            auto engine = quorvex::testing::makeQmlEngine();
            QByteArray qml = scene.qml;
            // The theme mode of the scene's engine, and for the root the controller's.
            qml.replace("property string themeMode: \"light\"", QByteArray("property string themeMode: \"") + mode + "\"");
            std::unique_ptr<QObject> root(quorvex::testing::createQml(*engine, qml));
            auto* window = qobject_cast<QQuickWindow*>(root.get());
            if (!window) {
                ++failures;
                continue;
            }
            engine->singletonInstance<QObject*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"))->setProperty("mode", QString::fromLatin1(mode));
            window->resize(scene.width, scene.height);
            quorvex::testing::showAndWait(window);
            QTest::qWait(scene.settleMs);
            const QString file = QStringLiteral("%1/%2-%3.png").arg(out, QString::fromLatin1(scene.name), QString::fromLatin1(mode));
            if (!window->grabWindow().save(file))
                ++failures;
            else
                std::printf("%s\n", qPrintable(file));
        }
    }
    return failures == 0 ? 0 : 1;
}
