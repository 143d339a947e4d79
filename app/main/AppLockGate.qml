import QtQuick
import Quorvex

// Withholds what it guards while the app is locked: the guarded content takes no input,
// focus or accessibility, and the lock screen lies over the whole window, popups included.
Item {
    id: gate
    objectName: "appLockGate"
    property QtObject controller: null
    default property alias content: guarded.data

    readonly property bool hasUser: !!controller && controller.user !== undefined && controller.user !== null
    readonly property bool locked: !!controller && RootPhase.isLocked(!!controller.booting, hasUser, !!controller.appLocked)

    Item {
        id: guarded
        objectName: "lockGuarded"
        anchors.fill: parent
        enabled: !gate.locked
        Accessible.ignored: gate.locked
    }

    Loader {
        id: overlay
        objectName: "lockOverlayLoader"
        active: gate.locked
        sourceComponent: Component {
            BiometricLockOverlay { controller: gate.controller }
        }
    }
}
