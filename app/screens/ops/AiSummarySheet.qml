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

        Item {
            width: parent.width
            height: Math.max(headTitle.implicitHeight, sentimentPill.implicitHeight, closeButton.implicitHeight)
            QuorvexIcon { id: headIcon; name: "sparkle"; size: 20; color: StatusTone.info; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: headTitle
                anchors.left: headIcon.right
                anchors.leftMargin: 8
                anchors.right: sentimentPill.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "AI Call Summary"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: QuorvexTheme.palette.text
                font.pixelSize: 17
                font.weight: Font.ExtraBold
            }
            StatusPill {
                id: sentimentPill
                objectName: "aiSentiment"
                anchors.right: closeButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                label: summaryState.sentiment
                tone: StatusTone.good
            }
            TextButton {
                id: closeButton
                objectName: "aiSummaryClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 8
                iconName: "close"
                foreground: QuorvexTheme.palette.textSecondary
                Accessible.name: "Close"
                onClicked: sheet.close()
                ThemedToolTip { visible: closeButton.hovered; text: "Close" }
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
