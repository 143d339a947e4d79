import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The lock screen: a topmost modal layer over the whole window, popups and sheets included.
// It asks for biometrics as soon as it shows.
Item {
    id: lock
    property QtObject controller: null
    property bool verifying: false
    property string message: ""
    readonly property bool shown: layer.opened

    readonly property var user: controller ? controller.user : undefined
    readonly property bool hasUser: user !== undefined && user !== null
    readonly property string email: hasUser ? (user.email || "") : ((controller && controller.rememberedEmail) || "")
    readonly property string biometricLabel: (controller && controller.biometricLabel) || "Biometrics"
    readonly property bool face: !!(controller && controller.biometricHasFace)
    readonly property string logoUrl: (hasUser && user.logoUrl) ? user.logoUrl : ((controller && controller.rememberedLogoUrl) || "")
    readonly property string logoLabel: (hasUser && user.tenantName) ? user.tenantName
                                        : ((controller && controller.rememberedCompany) || "Quorvex")

    function triggerUnlock() {
        if (lock.verifying || !lock.shown || !lock.controller)
            return;
        lock.verifying = true;
        lock.message = "";
        const finish = function (ok) {
            if (!lock || !lock.shown)
                return;
            lock.verifying = false;
            if (!ok)
                lock.message = "Verification cancelled — tap Unlock to try " + lock.biometricLabel + " again.";
        };
        const answer = lock.controller.unlockWithBiometricsForQml();
        if (answer && typeof answer.then === "function")
            answer.then(finish);
        else
            finish(!!answer);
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
        onOpened: Qt.callLater(lock.triggerUnlock)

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
                    logoUrl: lock.logoUrl
                    label: lock.logoLabel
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
                    text: lock.email !== "" ? "Signed in as " + lock.email : "Unlock your protected business phone workspace"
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
                        name: lock.face ? "face" : "fingerprint"
                        size: 34
                        color: "#93C5FD"
                    }
                }
                Text {
                    objectName: "lockMessage"
                    visible: lock.message !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: lock.message
                    textFormat: Text.PlainText
                    color: StatusTone.warning
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                FilledButton {
                    id: unlockButton
                    objectName: "lockUnlockButton"
                    width: parent.width
                    enabled: !lock.verifying
                    text: lock.verifying ? "Verifying…" : "Unlock with " + lock.biometricLabel
                    iconName: lock.verifying ? "" : (lock.face ? "face" : "fingerprint")
                    onClicked: lock.triggerUnlock()
                    B.BusyIndicator {
                        visible: lock.verifying
                        running: lock.verifying
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        x: 14
                    }
                }
                TextButton {
                    objectName: "lockSwitchAccount"
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: !lock.verifying
                    text: "Switch account (Sign out)"
                    foreground: "#93C5FD"
                    onClicked: lock.controller.logoutForQml()
                }
            }
        }
    }
}
