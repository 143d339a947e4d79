pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One lead or order an AI agent captured: who and what, how to reach them, the details,
// and the two status steps not yet taken.
Rectangle {
    id: card
    objectName: "aiLeadCard"
    required property aiLeadItem record
    // Null once the console's state has gone, before the card (the sheet closing): the
    // bindings then read nothing from it.
    required property AiControlSheetState form
    readonly property string contact: card.form ? card.form.leadContact(card.record) : ""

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
                objectName: "aiLeadTitle"
                width: Math.min(implicitWidth, parent.width)
                text: card.record.name + " (" + card.record.kind + ")"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AiBadge {
                objectName: "aiLeadStatus"
                label: card.record.status.toUpperCase()
                tone: card.form ? card.form.toneColor(card.record.status) : "transparent"
            }
        }
        Text {
            objectName: "aiLeadContact"
            visible: card.contact !== ""
            width: parent.width
            text: card.contact
            textFormat: Text.PlainText
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Text {
            objectName: "aiLeadDetails"
            visible: card.record.details !== ""
            width: parent.width
            text: card.record.details
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QuorvexTheme.palette.text
            font.pixelSize: 13
        }
        Row {
            readonly property int shown: (card.record.status !== "contacted" ? 1 : 0) + (card.record.status !== "won" ? 1 : 0)
            visible: shown > 0
            width: parent.width
            spacing: 10
            topPadding: 2
            OutlinedButton {
                id: contacted
                objectName: "aiLeadContacted"
                visible: card.record.status !== "contacted"
                width: (parent.width - 10 * (parent.shown - 1)) / Math.max(1, parent.shown)
                text: "Mark Contacted"
                iconName: "phone_callback"
                enabled: card.form ? !card.form.busy : false
                onClicked: card.form.updateLead(card.record, "contacted")
            }
            FilledButton {
                id: won
                objectName: "aiLeadWon"
                visible: card.record.status !== "won"
                width: (parent.width - 10 * (parent.shown - 1)) / Math.max(1, parent.shown)
                text: "Mark Won"
                iconName: "verified"
                fill: StatusTone.good
                foreground: StatusTone.onTone(StatusTone.good)
                enabled: card.form ? !card.form.busy : false
                onClicked: card.form.updateLead(card.record, "won")
            }
        }
    }
}
