pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Withholds what it guards while the app is locked: the guarded content takes no input,
// focus or accessibility, and the lock screen lies over the whole window, popups included.
Item {
    id: gate
    objectName: "appLockGate"
    required property QuorvexController controller
    default property alias content: guarded.data

    readonly property bool hasUser: controller.user !== undefined && controller.user !== null
    readonly property bool locked: RootPhase.isLocked(controller.booting, hasUser, controller.appLocked)

    Item {
        id: guarded
        objectName: "lockGuarded"
        anchors.fill: parent
        enabled: !gate.locked
        Accessible.ignored: gate.locked
    }

    // A fresh lock screen each time the app locks. Loaded from its file: Qt 6.4's Loader
    // cannot create an inline component of a file with bound components.
    Loader {
        id: overlay
        objectName: "lockOverlayLoader"
        active: gate.locked
        Component.onCompleted: setSource("BiometricLockOverlay.qml", { controller: gate.controller })
    }
}
