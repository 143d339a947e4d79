pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// "Delete your account?": the password confirms a permanent deletion. While it runs both
// buttons wait; a refusal shows under the field and the dialog stays for another try.
B.Dialog {
    id: dialog
    objectName: "deleteAccountDialog"
    required property SettingsTabState form
    property real hostWidth: 468
    readonly property var palette: QuorvexTheme.palette

    function openDialog() {
        passwordField.text = "";
        open();
        passwordField.input.forceActiveFocus();
    }

    modal: true
    closePolicy: dialog.form.deleteBusy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, Math.max(280, hostWidth - 48))
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Row {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        spacing: 10
        QuorvexIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "warning"
            size: 24
            color: StatusTone.critical
        }
        Text {
            objectName: "deleteDialogTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Delete your account?"
            textFormat: Text.PlainText
            color: dialog.palette.text
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }

    contentItem: Flickable {
        implicitWidth: 320
        implicitHeight: Math.min(body.implicitHeight, 360)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: body
            width: parent.width
            spacing: 14
            Text {
                width: parent.width
                text: "This permanently deletes your login, profile and personal settings, signs you out everywhere and frees your extension. It cannot be undone."
                textFormat: Text.PlainText
                color: dialog.palette.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "deleteCompanyWarning"
                visible: dialog.form.deleteWarnsCompany
                width: parent.width
                text: "You are the company admin: the whole company workspace is scheduled for closure after 7 days. Contact support within that time to cancel."
                textFormat: Text.PlainText
                color: dialog.palette.text
                font.pixelSize: 14
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            LabeledTextField {
                id: passwordField
                objectName: "deletePassword"
                width: parent.width
                label: "Password"
                secret: true
                input.passwordCharacter: "•"
                errorText: dialog.form.deleteError
                onAccepted: deleteButton.clicked()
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
                objectName: "deleteCancel"
                text: "Cancel"
                enabled: !dialog.form.deleteBusy
                onClicked: dialog.close()
            }
            FilledButton {
                id: deleteButton
                objectName: "deleteConfirm"
                text: dialog.form.deleteBusy ? "Deleting…" : "Delete permanently"
                fill: StatusTone.critical
                foreground: "#FFFFFF"
                enabled: !dialog.form.deleteBusy
                onClicked: dialog.form.deletePermanently(passwordField.text)
            }
        }
    }

    // The typed password goes with the dialog.
    onClosed: {
        passwordField.text = "";
        dialog.form.deleteDialogClosed();
    }
}
