pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorvex

// The root: picks the phase from the controller (starting, signed out, workspace),
// cross-fades between their screens with a slight zoom, follows the theme mode and the
// language's direction, guards everything with the lock gate and forwards lifecycle changes.
Item {
    id: root
    objectName: "quorvexApp"
    required property QuorvexController controller

    // The screens of the three phases. Only the splash is named here: the other two are
    // made from their files, so the first frame waits for the splash's types alone. The
    // sign-in screen's are read in the background once the splash shows (a screen still
    // being read when its phase comes is finished at once), and a start that ends at the
    // sign-in screen never reads the workspace shell and everything it names.
    property Component startupScreen: Component {
        QuorvexStartupLoader { stage: root.controller.startupStage; signalingUrl: root.controller.sipSignalingUrl }
    }
    property Component signedOutScreen: null
    property Component workspaceScreen: null
    readonly property string signedOutFile: "qrc:/Quorvex/screens/auth/AuthScreen.qml"
    readonly property string workspaceFile: "qrc:/Quorvex/screens/shell/QuorvexWorkspaceShell.qml"

    readonly property bool hasUser: controller.user !== undefined && controller.user !== null
    readonly property string phase: RootPhase.phaseOf(controller.booting, hasUser)
    readonly property string themeMode: controller.themeMode
    // The drawn theme is the controller's dark flag (in the system mode the desktop's
    // setting): one source for the theme and everything that names it.
    readonly property bool dark: controller.isDarkMode
    readonly property string localeCode: controller.appLocale
    readonly property alias stack: switcher

    Component.onCompleted: QuorvexTheme.mode = dark ? "dark" : "light"
    onDarkChanged: changeTheme()

    // A theme change cross-fades: the old look is captured, the new theme applied under it,
    // and the capture fades out.
    function changeTheme() {
        const mode = () => root.dark ? "dark" : "light";
        if (!ReduceMotion.reduced && root.visible && root.width > 0 && root.height > 0) {
            const capturing = gate.grabToImage(function (result) {
                crossFade.source = result.url;
                crossFade.opacity = 1;
                crossFade.visible = true;
                QuorvexTheme.mode = mode();
                fadeOut.restart();
            });
            if (capturing)
                return;
        }
        QuorvexTheme.mode = mode();
    }

    LayoutMirroring.enabled: RootPhase.isRightToLeft(localeCode)
    LayoutMirroring.childrenInherit: true

    LifecycleForwarder {
        controller: root.controller
        window: root.Window.window
    }

    function screenFor(phase: string): Component {
        if (phase === "starting")
            return startupScreen;
        if (phase === "signedOut") {
            if (!signedOutScreen || signedOutScreen.status !== Component.Ready)
                signedOutScreen = Qt.createComponent(signedOutFile);
            return signedOutScreen;
        }
        if (!workspaceScreen)
            workspaceScreen = Qt.createComponent(workspaceFile);
        return workspaceScreen;
    }
    function propertiesFor(phase: string): var {
        return phase === "starting" ? {} : { controller: root.controller };
    }
    function readSignedOutScreen() {
        if (!signedOutScreen)
            signedOutScreen = Qt.createComponent(signedOutFile, Component.Asynchronous);
    }

    Connections {
        target: root.Window.window
        enabled: root.signedOutScreen === null && root.phase === "starting"
        function onFrameSwapped() { Qt.callLater(root.readSignedOutScreen); }
    }

    // Only a change of phase cross-fades; other notifications rebuild within the screen.
    // The first phase is set while the root is being made, before the switcher holds a
    // screen: the switcher pushes that one itself, so it is not made twice.
    onPhaseChanged: {
        if (switcher.depth > 0)
            switcher.replace(null, screenFor(phase), propertiesFor(phase));
    }

    AppLockGate {
        id: gate
        anchors.fill: parent
        controller: root.controller

        StackView {
            id: switcher
            objectName: "phaseSwitcher"
            anchors.fill: parent
            Component.onCompleted: push(root.screenFor(root.phase), root.propertiesFor(root.phase), StackView.Immediate)

            replaceEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: UiTiming.rootCrossFade; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "scale"; from: 0.985; to: 1; duration: UiTiming.rootCrossFade; easing.type: Easing.OutCubic }
                }
            }
            replaceExit: Transition {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: UiTiming.rootCrossFade; easing.type: Easing.InCubic }
            }
        }
    }

    Image {
        id: crossFade
        objectName: "themeCrossFade"
        readonly property int duration: QuorvexTheme.changeDuration
        anchors.fill: parent
        visible: false
        NumberAnimation {
            id: fadeOut
            target: crossFade
            property: "opacity"
            from: 1
            to: 0
            duration: crossFade.duration
            onFinished: {
                crossFade.visible = false;
                crossFade.source = "";
            }
        }
    }
}
