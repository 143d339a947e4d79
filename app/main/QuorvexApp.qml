import QtQuick
import QtQuick.Controls.Basic
import Quorvex

// The root: picks the phase from the controller (starting, signed out, workspace),
// cross-fades between their screens with a slight zoom, follows the theme mode and the
// language's direction, guards everything with the lock gate and forwards lifecycle changes.
Item {
    id: root
    objectName: "quorvexApp"
    property QtObject controller: null

    // The screens of the three phases. The sign-in screen and the workspace shell take the
    // placeholders' places when they land.
    property Component startupScreen: Component {
        QuorvexStartupLoader { stage: root.controller ? root.controller.startupStage : undefined }
    }
    property Component signedOutScreen: Component {
        AuthScreen { controller: root.controller }
    }
    property Component workspaceScreen: Component {
        WorkspaceFramePlaceholder { controller: root.controller }
    }

    readonly property bool booting: !!(controller && controller.booting)
    readonly property bool hasUser: !!controller && controller.user !== undefined && controller.user !== null
    readonly property string phase: RootPhase.phaseOf(booting, hasUser)
    readonly property string themeMode: (controller && controller.themeMode) || "system"
    readonly property string localeCode: (controller && controller.appLocale) || "en"
    readonly property alias stack: switcher

    Binding {
        target: QuorvexTheme
        property: "mode"
        value: root.themeMode
    }

    LayoutMirroring.enabled: RootPhase.isRightToLeft(localeCode)
    LayoutMirroring.childrenInherit: true

    LifecycleForwarder {
        controller: root.controller
        window: root.Window.window
    }

    function screenFor(phase) {
        if (phase === "starting")
            return startupScreen;
        if (phase === "signedOut")
            return signedOutScreen;
        return workspaceScreen;
    }

    // Only a change of phase cross-fades; other notifications rebuild within the screen.
    onPhaseChanged: switcher.replace(null, screenFor(phase))

    AppLockGate {
        id: gate
        anchors.fill: parent
        controller: root.controller

        StackView {
            id: switcher
            objectName: "phaseSwitcher"
            anchors.fill: parent
            initialItem: root.screenFor(root.phase)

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
}
