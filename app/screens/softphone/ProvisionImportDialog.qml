pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Imports an account from a pasted provisioning URI, SIP address or JSON bundle; the
// controller decides whether it is usable and activates it.
SoftphoneDialog {
    id: dialog
    objectName: "provisionImportDialog"
    required property SoftphoneSettingsSheetState form

    heading: "Import SIP Provisioning URI / JSON"

    Text {
        width: parent.width
        text: "Paste a quorvex://provision?..., sip:user@domain, or JSON provisioning bundle."
        textFormat: Text.PlainText
        color: dialog.palette.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    B.TextArea {
        id: payload
        objectName: "provisionPayload"
        width: parent.width
        height: Math.max(implicitHeight, 4 * 20 + 24)
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        placeholderText: dialog.form.importHint
        Accessible.name: dialog.heading
        placeholderTextColor: dialog.palette.textMuted
        color: dialog.palette.text
        selectionColor: dialog.palette.accent
        font.pixelSize: 14
        padding: 12
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: payload.activeFocus ? 1.6 : 1
            border.color: payload.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
        }
    }

    actions: [
        TextButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "provisionImportCancel"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "provisionImportConfirm"
            text: "Import & Activate"
            onClicked: {
                dialog.form.importPayload(payload.text);
                dialog.close();
            }
        }
    ]
}
