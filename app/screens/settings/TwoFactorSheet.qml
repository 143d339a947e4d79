pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// Two-step sign-in: turned on in three steps (a secret from the service, the QR code or
// the manual key in an authenticator app, one code as proof), with the backup codes shown
// once; turned off with the current code behind the sensitive-action check.
BottomSheet {
    id: sheet
    objectName: "twoFactorSheet"
    required property QuorvexController controller
    // Escape closes it, as on every desktop sheet.
    focus: true
    readonly property alias form: form
    signal noticeRequested(string text)

    TwoFactorSheetState {
        id: form
        controller: sheet.controller
    }
    Connections {
        target: form
        function onCodeCleared() {
            setupCode.text = "";
            disableCode.text = "";
        }
    }
    Component.onCompleted: form.start()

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
                title: "Two-Factor Authentication (2FA)"
                icon: "shield"
                tone: StatusTone.accent
                onCloseRequested: sheet.close()
                StatusPill {
                    objectName: "twoFactorPill"
                    label: form.enabled ? "ENABLED" : "OFF"
                    tone: form.enabled ? StatusTone.good : StatusTone.warning
                }
            }
            Text {
                width: parent.width
                text: "Protect your Quorvex sign-in with RFC 6238 6-digit codes from Google Authenticator, Authy, 1Password, or Apple Passwords."
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            MessageBox {
                objectName: "twoFactorError"
                text: form.error
                tone: StatusTone.critical
            }
            MessageBox {
                objectName: "twoFactorNotice"
                text: form.notice
                tone: StatusTone.good
            }

            Column {
                objectName: "backupCodesBlock"
                visible: form.backupCodes.length > 0
                width: parent.width
                spacing: 10
                Rectangle {
                    width: parent.width
                    height: codes.implicitHeight + 24
                    radius: 12
                    color: QuorvexTheme.palette.card
                    border.width: 1
                    border.color: QuorvexTheme.palette.border
                    TextEdit {
                        id: codes
                        objectName: "backupCodes"
                        x: 16
                        y: 12
                        width: parent.width - 32
                        text: form.backupCodesText
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        color: QuorvexTheme.palette.text
                        selectionColor: QuorvexTheme.palette.accent
                        font.family: "monospace"
                        font.pixelSize: 16
                        wrapMode: TextEdit.Wrap
                    }
                }
                OutlinedButton {
                    objectName: "copyBackupCodes"
                    text: "Copy backup codes"
                    iconName: "copy"
                    onClicked: UiKit.copyText(form.backupCodesText)
                }
            }

            B.BusyIndicator {
                objectName: "twoFactorLoading"
                visible: form.loading
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
            }

            FilledButton {
                objectName: "start2faSetup"
                visible: !form.loading && !form.enabled && !form.hasSetup
                width: parent.width
                iconName: "qr_code"
                text: form.busy ? "Generating Secret..." : "Set up Authenticator App"
                enabled: !form.busy
                onClicked: form.startSetup()
            }

            Column {
                objectName: "disableBlock"
                visible: !form.loading && form.enabled
                width: parent.width
                spacing: 12
                LabeledTextField {
                    id: disableCode
                    objectName: "disable2faCode"
                    width: parent.width
                    label: "Current 6-digit code (to disable)"
                    placeholder: "123456"
                    leadingIcon: "lock_open"
                    input.maximumLength: 6
                    input.inputMethodHints: Qt.ImhDigitsOnly
                    onAccepted: disableButton.clicked()
                }
                FilledButton {
                    id: disableButton
                    objectName: "disable2faButton"
                    width: parent.width
                    fill: StatusTone.critical
                    foreground: "#FFFFFF"
                    iconName: "shield_off"
                    text: form.busy ? "Disabling..." : "Disable 2FA"
                    enabled: !form.busy
                    onClicked: form.disable(disableCode.text)
                }
            }

            Column {
                objectName: "setupBlock"
                visible: !form.loading && !form.enabled && form.hasSetup
                width: parent.width
                spacing: 14
                Rectangle {
                    objectName: "qrTile"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 164 + 24
                    height: 164 + 24
                    radius: 14
                    color: "#FFFFFF"
                    border.width: 1
                    border.color: QuorvexTheme.palette.border
                    QrCode {
                        objectName: "totpQrCode"
                        anchors.centerIn: parent
                        width: 164
                        height: 164
                        text: form.otpauthUrl
                        color: "#000000"
                    }
                }
                Rectangle {
                    width: parent.width
                    height: keyColumn.implicitHeight + 24
                    radius: 12
                    color: QuorvexTheme.palette.card
                    border.width: 1
                    border.color: QuorvexTheme.palette.border
                    Column {
                        id: keyColumn
                        x: 14
                        y: 12
                        width: parent.width - 28 - copySecret.width
                        spacing: 4
                        Text {
                            objectName: "manualKeyLabel"
                            width: parent.width
                            text: form.manualKeyLabel
                            textFormat: Text.PlainText
                            color: QuorvexTheme.palette.textSecondary
                            font.pointSize: 11.5 * 0.75
                            elide: Text.ElideRight
                        }
                        TextEdit {
                            objectName: "manualKey"
                            width: parent.width
                            text: form.secret
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            color: QuorvexTheme.palette.text
                            selectionColor: QuorvexTheme.palette.accent
                            font.family: "monospace"
                            font.pointSize: 13.5 * 0.75
                            font.weight: Font.ExtraBold
                        }
                    }
                    TextButton {
                        id: copySecret
                        objectName: "copySecretKey"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        rightPadding: 8
                        iconName: "copy"
                        foreground: QuorvexTheme.palette.textSecondary
                        Accessible.name: "Copy secret key"
                        ToolTip.visible: hovered
                        ToolTip.delay: QuorvexTheme.current.tooltipDelay
                        ToolTip.text: "Copy secret key"
                        onClicked: {
                            if (UiKit.copyText(form.secret))
                                sheet.noticeRequested("Secret key copied");
                        }
                    }
                }
                LabeledTextField {
                    id: setupCode
                    objectName: "setup2faCode"
                    width: parent.width
                    label: "Enter 6-digit code to activate"
                    placeholder: "123456"
                    leadingIcon: "dialpad"
                    input.maximumLength: 6
                    input.inputMethodHints: Qt.ImhDigitsOnly
                    onAccepted: verifyButton.clicked()
                }
                Row {
                    width: parent.width
                    spacing: 10
                    OutlinedButton {
                        objectName: "cancel2faSetup"
                        width: (parent.width - parent.spacing) / 3
                        text: "Cancel"
                        enabled: !form.busy
                        onClicked: form.cancelSetup()
                    }
                    FilledButton {
                        id: verifyButton
                        objectName: "verify2faButton"
                        width: (parent.width - parent.spacing) * 2 / 3
                        text: form.busy ? "Verifying..." : "Verify & Enable 2FA"
                        enabled: !form.busy
                        onClicked: form.verifyAndEnable(setupCode.text)
                    }
                }
            }
        }
    }
}
