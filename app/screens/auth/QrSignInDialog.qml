pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The confirmation before a linked QR sign-in code is used. Anything but "Sign in" is no.
B.Dialog {
    id: dialog
    objectName: "qrDialog"
    required property AuthScreenState form
    property bool confirmed: false
    property real hostWidth: 468
    readonly property var palette: QuorvexTheme.palette

    function ask() {
        confirmed = false;
        open();
    }

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, hostWidth - 48)
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        objectName: "qrDialogTitle"
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: "Sign in with this code?"
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 20
        font.weight: UiKit.faceWeight(Font.Bold)
        width: dialog.width
        wrapMode: Text.Wrap
    }

    // A fixed implicit width keeps the wrapped text from feeding back into the size.
    contentItem: Item {
        implicitWidth: 300
        implicitHeight: body.implicitHeight
        Column {
            id: body
            width: parent.width
            Text {
                width: parent.width
                text: "A Quorvex sign-in code was opened on this phone. Only continue if you created it yourself, from your own company dashboard."
                textFormat: Text.PlainText
                color: dialog.palette.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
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
                objectName: "qrCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "qrConfirm"
                text: "Sign in"
                onClicked: {
                    dialog.confirmed = true;
                    dialog.close();
                }
            }
        }
    }

    onClosed: {
        dialog.form.answerQrConfirmation(dialog.confirmed);
    }
}
