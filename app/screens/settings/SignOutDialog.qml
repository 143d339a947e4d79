pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// "Sign out?": only "Sign out" confirms; Cancel, Escape and a press outside do nothing.
B.Dialog {
    id: dialog
    objectName: "signOutDialog"
    property real hostWidth: 468
    readonly property var palette: QuorvexTheme.palette
    signal confirmed()

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, Math.max(280, hostWidth - 48))
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: "Sign out?"
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 20
        font.weight: Font.Bold
    }
    // A fixed implicit width keeps the wrapped text from feeding back into the size.
    contentItem: Item {
        implicitWidth: 300
        implicitHeight: body.implicitHeight
        Text {
            id: body
            objectName: "signOutDialogText"
            width: parent.width
            text: "You will stop receiving calls on this device until you sign in again."
            textFormat: Text.PlainText
            color: dialog.palette.textSecondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 8
            TextButton {
                objectName: "signOutCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "signOutConfirm"
                text: "Sign out"
                onClicked: {
                    dialog.close();
                    dialog.confirmed();
                }
            }
        }
    }
}
