pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// "Reset your password": asks the service to e-mail a reset link.
B.Dialog {
    id: dialog
    objectName: "resetDialog"
    required property AuthScreenState form
    property real hostWidth: 468
    readonly property var palette: QuorvexTheme.palette

    // Opens with the sign-in form's e-mail.
    function openWith(formEmail) {
        emailField.text = dialog.form.openResetDialog(formEmail);
        open();
        emailField.input.forceActiveFocus();
    }

    modal: true
    closePolicy: dialog.form.resetSending ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, hostWidth - 48)
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        objectName: "resetDialogTitle"
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: "Reset your password"
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 20
        font.weight: UiKit.faceWeight(Font.Bold)
        wrapMode: Text.Wrap
    }

    // A fixed implicit width keeps the wrapped text from feeding back into the size.
    contentItem: Item {
        implicitWidth: 300
        implicitHeight: body.implicitHeight
        Column {
            id: body
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: "We will email you a secure link to choose a new password."
                textFormat: Text.PlainText
                color: dialog.palette.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            LabeledTextField {
                id: emailField
                objectName: "resetEmail"
                width: parent.width
                label: "Work email"
                autofillHint: "email"
                input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: dialog.form.resetError
                onAccepted: sendButton.clicked()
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
                objectName: "resetCancel"
                text: "Cancel"
                enabled: !dialog.form.resetSending
                onClicked: dialog.close()
            }
            FilledButton {
                id: sendButton
                objectName: "resetSend"
                text: dialog.form.resetSending ? "Sending…" : "Send link"
                enabled: !dialog.form.resetSending
                onClicked: dialog.form.sendResetLink(emailField.text)
            }
        }
    }

    Connections {
        target: dialog.form
        function onResetDialogFinished() { dialog.close(); }
    }
    onClosed: {
        dialog.form.resetDialogClosed();
    }
}
