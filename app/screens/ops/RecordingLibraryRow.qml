pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One recording of the library: direction, numbers and length; the QA, sentiment and
// language pills; the QA summary in up to two lines. A tap opens its detail.
Rectangle {
    id: row
    objectName: "libraryRow"
    required property recordingLibraryItem record
    readonly property var palette: QuorvexTheme.palette
    readonly property bool received: ReportsRules.receivedCall(row.record.direction)
    readonly property string sentimentText: row.record.sentiment === undefined ? "" : String(row.record.sentiment)
    readonly property string languageText: row.record.detectedLanguage === undefined ? "" : String(row.record.detectedLanguage)
    readonly property string summaryText: row.record.qaSummary === undefined ? "" : String(row.record.qaSummary)

    signal openRequested(recordingLibraryItem item)

    implicitHeight: body.implicitHeight + 24
    radius: 14
    color: palette.card
    border.width: 1
    border.color: palette.border

    KeyTap {
        objectName: "libraryRowTap"
        ringRadius: 16
        Accessible.name: row.record.callerId + " → " + row.record.calleeId
        onClicked: row.openRequested(row.record)
    }

    Column {
        id: body
        x: 12; y: 12
        width: parent.width - 24
        spacing: 8
        Item {
            width: parent.width
            height: numbers.implicitHeight
            QuorvexIcon {
                id: direction
                objectName: "libraryDirection"
                name: row.received ? "call_received" : "call_made"
                size: 16
                color: row.received ? StatusTone.good : StatusTone.info
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: numbers
                objectName: "libraryNumbers"
                anchors.left: direction.right
                anchors.leftMargin: 8
                anchors.right: length.left
                anchors.rightMargin: 8
                text: row.record.callerId + " → " + row.record.calleeId
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.palette.text
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            Text {
                id: length
                objectName: "libraryLength"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: OpsFormat.minutesSeconds(row.record.durationSec)
                textFormat: Text.PlainText
                color: row.palette.textSecondary
                font.pixelSize: 12
                font.family: "monospace"
            }
        }
        Flow {
            width: parent.width
            spacing: 6
            StatusPill {
                objectName: "libraryQaPill"
                label: ReportsRules.qaPillText(row.record.qaScore)
                tone: ReportsRules.qaScoreTone(row.record.qaScore)
            }
            StatusPill {
                objectName: "librarySentimentPill"
                visible: row.sentimentText !== ""
                label: row.sentimentText.toUpperCase()
                tone: ReportsRules.sentimentColor(row.record.sentiment)
            }
            StatusPill {
                objectName: "libraryLanguagePill"
                visible: row.languageText !== ""
                label: row.languageText.toUpperCase()
                tone: StatusTone.accent
            }
        }
        Text {
            objectName: "librarySummary"
            visible: row.summaryText !== ""
            width: parent.width
            text: row.summaryText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: row.palette.textSecondary
            font.pixelSize: 12
        }
    }
}
