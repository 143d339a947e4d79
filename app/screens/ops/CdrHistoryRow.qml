pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One call record of the reports page's history: a bordered card, tappable as a whole
// (the recording preview), with the direction badge, the title, the disposition and the
// subtitle, and the AI summary, CRM and recording buttons.
Item {
    id: row
    required property cdrRecord record
    readonly property var palette: QuorvexTheme.palette
    readonly property bool inbound: row.record.direction === "inbound"

    signal aiSummaryRequested(cdrRecord record)
    signal crmRequested(string number, string callUuid)
    signal recordingRequested(cdrRecord record)

    implicitHeight: 96

    Rectangle {
        id: cardBox
        width: parent.width
        height: parent.height - 8
        radius: 14
        color: row.palette.card
        border.width: 1
        border.color: row.palette.border

        KeyTap {
            objectName: "cdrRowTap"
            ringRadius: 16
            Accessible.name: ReportsRules.cdrTitle(row.record)
            onClicked: row.recordingRequested(row.record)
        }

        Rectangle {
            id: badge
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 38; height: 38; radius: 10
            color: StatusTone.tint(row.inbound ? StatusTone.info : StatusTone.outbound, 0.12)
            QuorvexIcon {
                anchors.centerIn: parent
                name: row.inbound ? "call_received" : "call_made"
                size: 18
                color: row.inbound ? StatusTone.info : StatusTone.outbound
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 10
            anchors.right: buttons.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "cdrTitle"
                width: parent.width
                text: ReportsRules.cdrTitle(row.record)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.palette.text
                font.pixelSize: 13
                font.weight: Font.Bold
            }
            Text {
                objectName: "cdrSubtitle"
                width: parent.width
                text: ReportsRules.cdrSubtitle(row.record)
                textFormat: Text.PlainText
                // Two lines when narrow, so the time and the cost stay in sight.
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: row.palette.textSecondary
                font.pixelSize: 11
            }
            StatusPill {
                objectName: "cdrDisposition"
                label: row.record.disposition
                tone: ReportsRules.dispositionTone(row.record.disposition)
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            IconAction {
                objectName: "cdrAiSummary"
                width: 34; height: 34
                iconName: "sparkle"
                iconSize: 18
                tone: StatusTone.accent
                tip: "AI Call Summary & Sentiment"
                onClicked: row.aiSummaryRequested(row.record)
            }
            IconAction {
                objectName: "cdrCrm"
                width: 34; height: 34
                iconName: row.record.noteCount >= 1 ? "notes" : "note_add"
                iconSize: 18
                tone: StatusTone.outbound
                tip: "Caller CRM History & Notes"
                onClicked: row.crmRequested(ReportsRules.otherParty(row.record), row.record.id)
            }
            IconAction {
                objectName: "cdrRecording"
                width: 34; height: 34
                iconName: row.record.hasRecording ? "play_circle" : "play"
                iconSize: 18
                tone: row.record.hasRecording ? StatusTone.good : row.palette.accent
                fillOpacity: row.record.hasRecording ? 0.12 : 0
                tip: row.record.hasRecording ? "Play Cloud Recording" : "Preview Call Audio Recording"
                onClicked: row.recordingRequested(row.record)
            }
        }
    }
}
