pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One live call of the wallboard: who talks to whom, where and for how long, its state,
// the primary action (Intercept a queued caller, Coach / Join an agent's call) and, for
// administrators, Listen, Whisper and Barge. The duration is the snapshot's: the card does
// not count between polls.
PooledDelegate {
    id: card
    required property liveCallItem record
    property bool inbound: true
    property bool supervisor: false
    signal primaryRequested()
    signal superviseRequested(string action)

    readonly property var palette: QuorvexTheme.palette
    readonly property color tone: inbound ? StatusTone.info : StatusTone.outbound
    implicitHeight: LiveOpsRules.callRowHeight(supervisor)

    Rectangle {
        id: face
        width: parent.width
        height: parent.height - 10
        radius: 16
        color: card.palette.card
        border.width: 1
        border.color: card.palette.border

        Rectangle {
            id: badge
            x: 12
            y: 12
            width: 40
            height: 40
            radius: 12
            color: StatusTone.tint(card.tone, 0.12)
            QuorvexIcon {
                anchors.centerIn: parent
                name: card.inbound ? "call_received" : "call_made"
                size: 20
                color: card.tone
            }
        }
        Column {
            x: badge.x + badge.width + 12
            width: statePill.x - x - 8
            anchors.verticalCenter: badge.verticalCenter
            spacing: 3
            Row {
                width: parent.width
                spacing: 6
                Text {
                    id: title
                    objectName: "liveCallTitle"
                    width: Math.min(implicitWidth, parent.width - (priority.visible ? priority.width + 6 : 0))
                    text: LiveOpsRules.callTitle(card.record, card.inbound)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.palette.text
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    anchors.verticalCenter: parent.verticalCenter
                }
                StatusPill {
                    id: priority
                    objectName: "liveCallPriority"
                    visible: LiveOpsRules.showsPriority(card.record.priority)
                    label: card.record.priority
                    tone: StatusTone.critical
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "liveCallSubtitle"
                width: parent.width
                text: LiveOpsRules.callSubtitle(card.record)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.palette.textSecondary
                font.pixelSize: 12
            }
        }
        StatusPill {
            id: statePill
            objectName: "liveCallState"
            x: primary.x - width - 6
            anchors.verticalCenter: badge.verticalCenter
            width: Math.min(implicitWidth, 110)
            label: card.record.state
            tone: LiveOpsRules.callStateTone(card.record.state)
            dot: true
        }
        IconAction {
            id: primary
            objectName: card.inbound ? "interceptButton" : "coachJoinButton"
            x: face.width - width - 8
            anchors.verticalCenter: badge.verticalCenter
            iconName: "phone_forwarded"
            tone: card.tone
            fillOpacity: 0.10
            tip: card.inbound ? "Answer / Intercept" : "Coach / Join"
            onClicked: card.primaryRequested()
        }
        Row {
            objectName: "supervisorActions"
            visible: card.supervisor
            x: 12
            y: badge.y + badge.height + 12
            spacing: 8
            Repeater {
                model: [{ label: "Listen", action: "spy", icon: "headset" },
                        { label: "Whisper", action: "whisper", icon: "mic" },
                        { label: "Barge", action: "barge", icon: "groups" }]
                delegate: ChoiceChip {
                    id: chip
                    required property var modelData
                    objectName: "supervise" + chip.modelData.label
                    checkable: false
                    implicitHeight: 32
                    text: chip.modelData.label
                    iconName: chip.modelData.icon
                    accent: card.tone
                    onClicked: card.superviseRequested(chip.modelData.action)
                }
            }
        }
    }
}
