pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The lock screen: a topmost modal layer over the whole window, popups and sheets included.
// It asks for biometrics as soon as it shows; its state object does the work.
Item {
    id: lock
    required property QuorvexController controller

    BiometricLockOverlayState {
        id: lockState
        controller: lock.controller
    }

    B.Popup {
        id: layer
        objectName: "lockScreen"
        parent: Overlay.overlay
        x: 0
        y: 0
        z: 100000
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        visible: true
        onOpened: lockState.start()

        background: Rectangle { color: "#070D1D" }

        contentItem: Flickable {
            id: scroller
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: Math.min(380, scroller.width - 48)
                x: (scroller.width - width) / 2
                y: Math.max(24, (scroller.height - implicitHeight) / 2)
                spacing: 14

                TenantBrandLogo {
                    objectName: "lockLogo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 84
                    logoUrl: lockState.logoUrl
                    label: lockState.logoLabel
                }
                Text {
                    objectName: "lockTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Quorvex Locked"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                }
                Text {
                    objectName: "lockSignedInAs"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: lockState.signedInAs
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.72)
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    objectName: "lockBadge"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 72
                    height: 72
                    radius: 36
                    color: Qt.rgba(0x3B / 255, 0x82 / 255, 0xF6 / 255, 0.18)
                    border.width: 1
                    border.color: Qt.rgba(0x3B / 255, 0x82 / 255, 0xF6 / 255, 0.4)
                    QuorvexIcon {
                        anchors.centerIn: parent
                        name: lockState.face ? "face" : "fingerprint"
                        size: 34
                        color: "#93C5FD"
                    }
                }
                Text {
                    objectName: "lockMessage"
                    visible: lockState.message !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: lockState.message
                    textFormat: Text.PlainText
                    color: StatusTone.warning
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                FilledButton {
                    id: unlockButton
                    objectName: "lockUnlockButton"
                    width: parent.width
                    enabled: !lockState.verifying
                    text: lockState.unlockText
                    iconName: lockState.verifying ? "" : (lockState.face ? "face" : "fingerprint")
                    onClicked: lockState.unlock()
                    B.BusyIndicator {
                        visible: lockState.verifying
                        running: lockState.verifying
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        x: 14
                    }
                }
                TextButton {
                    objectName: "lockSwitchAccount"
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: !lockState.verifying
                    text: "Switch account (Sign out)"
                    foreground: "#93C5FD"
                    onClicked: lockState.signOut()
                }
            }
        }
    }
}
