pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// A new password, with its four rules checked as the user types. Opened only after a
// passed sensitive-action check; closes itself after a change.
BottomSheet {
    id: sheet
    objectName: "changePasswordSheet"
    required property QuorvexController controller
    // Escape closes it, as on every desktop sheet.
    focus: true
    readonly property alias form: form
    signal noticeRequested(string text)

    readonly property var palette: QuorvexTheme.palette
    readonly property var rules: SettingsRules.passwordRules(nextField.text, confirmField.text)

    ChangePasswordSheetState {
        id: form
        controller: sheet.controller
        onFinished: function (message) {
            sheet.close();
            sheet.noticeRequested(message);
        }
    }

    Flickable {
        id: scroll
        width: parent.width
        height: Math.min(contentHeight, (sheet.parent ? sheet.parent.height * 0.92 : 900) - 48)
        contentHeight: content.implicitHeight + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: content
            x: 20
            y: 4
            width: scroll.width - 40
            spacing: 14

            SecuritySheetHeader {
                title: "Change Password"
                icon: "key"
                tone: StatusTone.info
                onCloseRequested: sheet.close()
            }
            MessageBox {
                objectName: "passwordError"
                text: form.error
                tone: StatusTone.critical
            }
            LabeledTextField {
                id: currentField
                objectName: "currentPassword"
                width: parent.width
                label: "Current password"
                leadingIcon: "lock"
                secret: form.obscure
            }
            LabeledTextField {
                id: nextField
                objectName: "newPassword"
                width: parent.width
                label: "New password (min 10 chars)"
                leadingIcon: "password"
                secret: form.obscure
            }
            LabeledTextField {
                id: confirmField
                objectName: "confirmPassword"
                width: parent.width
                label: "Confirm new password"
                leadingIcon: "shield_check"
                secret: form.obscure
                onAccepted: saveButton.clicked()
            }
            // The rules and, beside them under the fields, the one switch that shows or hides
            // all three passwords.
            Item {
                width: parent.width
                height: Math.max(rulesFlow.height, eye.height)
                Flow {
                    id: rulesFlow
                    objectName: "passwordRules"
                    width: parent.width - eye.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Repeater {
                        model: sheet.rules
                        Row {
                            id: rule
                            required property var modelData
                            required property int index
                            readonly property bool met: rule.modelData.met
                            readonly property color tone: met ? StatusTone.good : sheet.palette.textMuted
                            objectName: "passwordRule" + index
                            spacing: 5
                            QuorvexIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: rule.met ? "check_circle" : "circle"
                                size: 14
                                strokeWidth: 2.2
                                color: rule.tone
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: String(rule.modelData.label)
                                textFormat: Text.PlainText
                                color: rule.tone
                                font.pointSize: 11.5 * 0.75
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
                TextButton {
                    id: eye
                    objectName: "togglePasswords"
                    readonly property string tip: form.obscure ? "Show passwords" : "Hide passwords"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    text: eye.tip
                    iconName: form.obscure ? "eye" : "eye_off"
                    foreground: sheet.palette.textSecondary
                    Accessible.name: eye.tip
                    onClicked: form.obscure = !form.obscure
                }
            }
            FilledButton {
                id: saveButton
                objectName: "savePassword"
                width: parent.width
                iconName: "shield"
                text: form.busy ? "Updating Password..." : "Update Password"
                enabled: !form.busy
                onClicked: form.submit(currentField.text, nextField.text, confirmField.text)
            }
        }
    }
}
