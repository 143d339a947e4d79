pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The NOC Audit segment: the core's health, the webhook the service posts signed health
// alerts to, and the recent security and audit events. Without diagnostics (a refused
// read) only a note shows.
Column {
    id: segment
    required property AdvancedOpsSheetState form

    width: parent ? parent.width : 360
    spacing: 12

    Connections {
        target: segment.form
        function onSecretSaved() { secretField.text = ""; }
    }

    Text {
        objectName: "nocRefused"
        visible: !segment.form.hasDiagnostics
        width: parent.width
        topPadding: 24
        text: "NOC diagnostics require Super Admin role on live gateway."
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: QuorvexTheme.palette.textSecondary
        font.pixelSize: 14
    }

    Rectangle {
        objectName: "nocHealth"
        visible: segment.form.hasDiagnostics
        width: parent.width
        height: visible ? healthBody.implicitHeight + 28 : 0
        radius: 16
        color: StatusTone.tint(StatusTone.good, 0.08)
        border.width: 1
        border.color: StatusTone.tint(StatusTone.good, 0.3)
        Column {
            id: healthBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            Text {
                width: parent.width
                text: "Core Softswitch Health & Infrastructure"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Repeater {
                model: segment.form.healthLines
                delegate: Text {
                    id: line
                    required property string modelData
                    objectName: "nocHealthLine"
                    width: healthBody.width
                    text: line.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 13
                }
            }
        }
    }

    Rectangle {
        objectName: "nocAlerts"
        visible: segment.form.hasDiagnostics
        width: parent.width
        height: visible ? alertsBody.implicitHeight + 28 : 0
        radius: 16
        color: QuorvexTheme.palette.card
        border.width: 1
        border.color: QuorvexTheme.palette.border
        Column {
            id: alertsBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Item {
                width: parent.width
                height: Math.max(alertSwitch.implicitHeight, alertsHeading.implicitHeight)
                QuorvexIcon {
                    id: bell
                    anchors.verticalCenter: parent.verticalCenter
                    name: "notifications"
                    size: 20
                    color: StatusTone.info
                }
                Text {
                    id: alertsHeading
                    anchors.left: bell.right
                    anchors.leftMargin: 8
                    anchors.right: alertSwitch.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Proactive NOC Webhook Alerts"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                AccessibleButton {
                    id: alertSwitch
                    objectName: "nocAlertsSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 46
                    implicitHeight: 28
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: "Proactive NOC Webhook Alerts"
                    accessibleCheckable: true
                    accessibleChecked: segment.form.alertsEnabled
                    onClicked: segment.form.alertsEnabled = !segment.form.alertsEnabled
                    Keys.onReturnPressed: alertSwitch.clicked()
                    Keys.onEnterPressed: alertSwitch.clicked()
                    background: null
                    contentItem: ToggleSwitch {
                        checked: segment.form.alertsEnabled
                        focusRing: alertSwitch.visualFocus
                    }
                }
            }
            Text {
                width: parent.width
                text: "Sends HMAC-SHA256 signed JSON alerts when PostgreSQL, Redis, or FreeSWITCH health degrades."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
            }
            LabeledTextField {
                id: urlField
                objectName: "nocWebhookField"
                width: parent.width
                label: "Alert Webhook URL"
                placeholder: "https://hooks.slack.com/services/..."
                inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: segment.form.webhookError
                text: segment.form.webhookUrl
                onTextChanged: {
                    segment.form.webhookUrl = text;
                    if (!input.activeFocus)
                        input.cursorPosition = 0;
                }
            }
            LabeledTextField {
                id: secretField
                objectName: "nocSecretField"
                width: parent.width
                label: "Signing Secret (Optional)"
                placeholder: segment.form.secretHint
                secret: true
            }
            Flow {
                width: parent.width
                spacing: 10
                FilledButton {
                    objectName: "nocSave"
                    text: segment.form.saving ? "Saving..." : "Save Alert Rule"
                    iconName: "save"
                    enabled: !segment.form.saving
                    onClicked: segment.form.saveNocAlerts(secretField.text)
                }
                OutlinedButton {
                    objectName: "nocTest"
                    text: segment.form.sending ? "Sending..." : "Send Test Alert"
                    iconName: "send"
                    enabled: !segment.form.sending
                    onClicked: segment.form.sendTestAlert()
                }
            }
        }
    }

    Rectangle {
        objectName: "nocAudit"
        visible: segment.form.hasDiagnostics
        width: parent.width
        height: visible ? auditBody.implicitHeight + 28 : 0
        radius: 16
        color: QuorvexTheme.palette.card
        border.width: 1
        border.color: QuorvexTheme.palette.border
        Column {
            id: auditBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Item {
                width: parent.width
                height: auditHeading.implicitHeight
                QuorvexIcon {
                    id: historyIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "history"
                    size: 20
                    color: StatusTone.accent
                }
                Text {
                    id: auditHeading
                    anchors.left: historyIcon.right
                    anchors.leftMargin: 8
                    anchors.right: auditCount.left
                    anchors.rightMargin: 8
                    text: "Recent Security & Audit Trail"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    id: auditCount
                    objectName: "nocAuditCount"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(segment.form.auditCount)
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
            }
            Text {
                objectName: "nocAuditEmpty"
                visible: segment.form.auditEntries.count === 0
                width: parent.width
                text: "No recent audit log events recorded."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
            }
            Repeater {
                model: segment.form.auditEntries
                delegate: Item {
                    id: entry
                    required property string category
                    required property string summary
                    required property string detail
                    objectName: "nocAuditRow"
                    width: auditBody.width
                    height: Math.max(categoryBadge.height, entryTexts.implicitHeight)
                    AiBadge {
                        id: categoryBadge
                        label: entry.category
                        tone: StatusTone.info
                    }
                    Column {
                        id: entryTexts
                        anchors.left: categoryBadge.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        spacing: 2
                        Text {
                            objectName: "nocAuditSummary"
                            width: parent.width
                            text: entry.summary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: QuorvexTheme.palette.text
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "nocAuditDetail"
                            width: parent.width
                            text: entry.detail
                            textFormat: Text.PlainText
                            color: QuorvexTheme.palette.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
