pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Live coaching for the call in progress: a remark (typed or a topic chip) goes to the AI
// copilot, whose suggested reply and reading of the caller's mood show below.
BottomSheet {
    id: sheet
    objectName: "aiCopilotSheet"
    required property QuorvexController controller
    required property activeSoftphoneCall call
    readonly property alias coach: coach

    AiCopilotSheetState {
        id: coach
        controller: sheet.controller
        call: sheet.call
    }

    Column {
        x: 18
        width: parent.width - 36
        spacing: 12
        // Above the on-screen keyboard.
        bottomPadding: 18 + Qt.inputMethod.keyboardRectangle.height

        Item {
            width: parent.width
            height: 32
            QuorvexIcon { id: sparkles; name: "sparkle"; size: 22; color: StatusTone.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.left: sparkles.right
                anchors.leftMargin: 8
                anchors.right: sentiment.visible ? sentiment.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Live AI Call Copilot"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 17
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            StatusPill {
                id: sentiment
                objectName: "copilotSentiment"
                visible: coach.hasSuggestion
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: coach.sentimentPill
                tone: coach.sentimentCritical ? StatusTone.critical : StatusTone.good
            }
        }

        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: coach.topics
                delegate: ChoiceChip {
                    id: topic
                    required property string modelData
                    objectName: "copilotTopic"
                    checkable: false
                    enabled: !coach.busy
                    text: topic.modelData
                    onClicked: coach.pickTopic(topic.modelData)
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            LabeledTextField {
                id: remark
                objectName: "copilotRemark"
                width: parent.width - coachButton.width - 8
                label: "Caller remark"
                placeholder: "Type what the caller said..."
                text: coach.remark
                onTextChanged: coach.remark = text
                // Not held back while busy: the newest request's answer is the one shown.
                onAccepted: coach.coach(coach.remark)
            }
            FilledButton {
                id: coachButton
                objectName: "copilotCoach"
                anchors.verticalCenter: parent.verticalCenter
                text: coach.busy ? "..." : "Coach"
                enabled: !coach.busy
                onClicked: coach.coach(coach.remark)
            }
        }

        Text {
            objectName: "copilotError"
            // Spoken as it appears.
            Accessible.role: Accessible.Notification
            Accessible.name: text
            visible: coach.error !== ""
            width: parent.width
            text: coach.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: StatusTone.critical
            font.pixelSize: 13
        }

        Rectangle {
            objectName: "copilotSuggestion"
            visible: coach.hasSuggestion
            width: parent.width
            height: suggestion.implicitHeight + 24
            radius: 14
            color: StatusTone.tint(StatusTone.accent, 0.1)
            border.width: 1
            border.color: StatusTone.tint(StatusTone.accent, 0.3)
            Column {
                id: suggestion
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Text {
                    text: "Suggested Live Response"
                    textFormat: Text.PlainText
                    color: StatusTone.accent
                    font.pixelSize: 12
                    font.weight: Font.ExtraBold
                }
                TextEdit {
                    objectName: "copilotReply"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: coach.suggestedReply
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 14
                }
            }
        }
    }
}
