pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The AI call summary: the sentiment pill, the summary (or the disposition fallback) and
// the next steps. Asked for as the sheet opens; an answer after it closed is dropped.
BottomSheet {
    id: sheet
    objectName: "aiSummarySheet"
    required property QuorvexController controller
    required property cdrRecord record
    readonly property alias summary: summaryState

    AiSummarySheetState {
        id: summaryState
        controller: sheet.controller
        record: sheet.record
    }
    Component.onCompleted: summaryState.load()

    Column {
        x: 20
        width: parent.width - 40
        spacing: 12
        bottomPadding: 20

        SheetHeader {
            compact: true
            icon: "sparkle"
            title: "AI Call Summary"
            closeName: "aiSummaryClose"
            trailingGap: 4
            StatusPill {
                objectName: "aiSentiment"
                label: summaryState.sentiment
                tone: StatusTone.good
            }
        }
        Item {
            objectName: "aiSummaryLoading"
            visible: summaryState.loading
            width: parent.width
            height: visible ? 72 : 0
            B.BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: summaryState.loading }
        }
        Text {
            objectName: "aiSummaryText"
            visible: !summaryState.loading
            width: parent.width
            text: summaryState.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QuorvexTheme.palette.text
            font.pixelSize: 14
            lineHeight: 1.35
        }
        Column {
            id: steps
            objectName: "aiNextSteps"
            visible: !summaryState.loading && summaryState.nextSteps.length > 0
            width: parent.width
            spacing: 4
            Text {
                text: "Next Steps"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 12
                font.weight: Font.ExtraBold
                bottomPadding: 2
            }
            Repeater {
                model: summaryState.nextSteps
                delegate: Text {
                    required property string modelData
                    objectName: "aiNextStep"
                    width: steps.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 13
                }
            }
        }
    }
}
