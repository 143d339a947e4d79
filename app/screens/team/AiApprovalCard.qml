pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One tool execution an AI agent asked to run: tool, risk and status, agent and effect,
// the request's summary, and Approve / Deny while it waits for a decision.
Rectangle {
    id: card
    objectName: "aiApprovalCard"
    required property aiToolApprovalItem record
    // Null once the console's state has gone, before the card (the sheet closing): the
    // bindings then read nothing from it.
    required property AiControlSheetState form

    width: parent ? parent.width : 360
    implicitHeight: body.implicitHeight + 28
    radius: 16
    color: QuorvexTheme.palette.card
    border.width: 1
    border.color: QuorvexTheme.palette.border

    Column {
        id: body
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        Flow {
            width: parent.width
            spacing: 8
            Text {
                objectName: "aiApprovalTool"
                width: Math.min(implicitWidth, parent.width)
                text: card.record.toolName
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AiBadge { objectName: "aiApprovalRisk"; label: card.record.risk.toUpperCase(); tone: card.form ? card.form.toneColor(card.record.risk) : "transparent" }
            AiBadge {
                objectName: "aiApprovalStatus"
                label: card.record.status.replace(/_/g, " ")
                tone: card.form ? card.form.toneColor(card.record.status) : "transparent"
            }
        }
        Text {
            width: parent.width
            text: card.record.agentName + " · " + card.record.effect
            textFormat: Text.PlainText
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Text {
            objectName: "aiApprovalRequest"
            visible: card.record.requestRedacted !== ""
            width: parent.width
            text: card.record.requestRedacted
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QuorvexTheme.palette.text
            font.family: "monospace"
            font.pixelSize: 12
        }
        Row {
            visible: card.record.status === "pending_approval"
            width: parent.width
            spacing: 10
            topPadding: 2
            FilledButton {
                objectName: "aiApprove"
                width: (parent.width - 10) / 2
                text: "Approve"
                iconName: "check"
                fill: StatusTone.good
                foreground: StatusTone.onTone(StatusTone.good)
                enabled: card.form ? !card.form.busy : false
                onClicked: card.form.decideApproval(card.record, true)
            }
            OutlinedButton {
                objectName: "aiDeny"
                width: (parent.width - 10) / 2
                text: "Deny"
                iconName: "close"
                foreground: StatusTone.critical
                enabled: card.form ? !card.form.busy : false
                onClicked: card.form.decideApproval(card.record, false)
            }
        }
    }
}
