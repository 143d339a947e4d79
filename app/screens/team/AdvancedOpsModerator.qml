pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The Moderator segment: the room chosen among the company's conference rooms, its lock
// and everybody's microphone, and each live participant's microphone and removal.
Column {
    id: segment
    required property AdvancedOpsSheetState form

    width: parent ? parent.width : 360
    spacing: 12

    Text {
        objectName: "moderatorNoRooms"
        visible: segment.form.rooms.count === 0
        width: parent.width
        topPadding: 24
        text: "No conference bridges provisioned yet."
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: QuorvexTheme.palette.textSecondary
        font.pixelSize: 14
    }

    Column {
        visible: segment.form.rooms.count > 0
        width: parent.width
        spacing: 12

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: segment.form.rooms
                delegate: ChoiceChip {
                    id: roomChip
                    required property pbxConference record
                    objectName: "moderatorRoom_" + roomChip.record.id
                    text: roomChip.record.roomNumber + " • " + roomChip.record.name
                    checkable: false
                    checked: segment.form.selectedRoom === roomChip.record.id
                    onClicked: segment.form.chooseRoom(roomChip.record.id)
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            FilledButton {
                objectName: "moderatorMuteAll"
                enabled: segment.form.selectedRoom !== ""
                text: "Mute All"
                iconName: "mic_off"
                fill: StatusTone.tint(QuorvexTheme.palette.accent, 0.14)
                foreground: QuorvexTheme.palette.accent
                onClicked: segment.form.sendConfAction("mute", "all")
            }
            FilledButton {
                objectName: "moderatorUnmuteAll"
                enabled: segment.form.selectedRoom !== ""
                text: "Unmute All"
                iconName: "mic"
                fill: StatusTone.tint(QuorvexTheme.palette.accent, 0.14)
                foreground: QuorvexTheme.palette.accent
                onClicked: segment.form.sendConfAction("unmute", "all")
            }
            OutlinedButton {
                objectName: "moderatorLock"
                enabled: segment.form.selectedRoom !== ""
                text: segment.form.roomLocked ? "Unlock Room" : "Lock Room"
                iconName: segment.form.roomLocked ? "lock_open" : "lock"
                onClicked: segment.form.sendConfAction(segment.form.roomLocked ? "unlock" : "lock", "all")
            }
        }

        Text {
            objectName: "moderatorNoMembers"
            visible: segment.form.members.count === 0
            width: parent.width
            topPadding: 8
            text: "No live callers in this conference bridge right now."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 14
        }

        Repeater {
            model: segment.form.members
            delegate: Rectangle {
                id: member
                required property liveConferenceMember record
                objectName: "moderatorMember"
                width: segment.width
                height: 64
                radius: 16
                color: QuorvexTheme.palette.card
                border.width: 1
                border.color: QuorvexTheme.palette.border
                Rectangle {
                    id: avatar
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40; height: 40; radius: 20
                    readonly property color tone: member.record.muted ? StatusTone.warning : StatusTone.good
                    color: StatusTone.tint(avatar.tone, 0.14)
                    QuorvexIcon {
                        anchors.centerIn: parent
                        name: member.record.muted ? "mic_off" : "mic"
                        size: 20
                        color: avatar.tone
                    }
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: micButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "moderatorMemberName"
                        width: parent.width
                        text: member.record.name
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: member.record.number + " • Member #" + member.record.id
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                TextButton {
                    id: micButton
                    objectName: "moderatorMemberMic"
                    anchors.right: kickButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: member.record.muted ? "mic" : "mic_off"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: member.record.muted ? "Unmute Member" : "Mute Member"
                    onClicked: segment.form.sendConfAction(member.record.muted ? "unmute" : "mute", member.record.id)
                    ThemedToolTip { visible: micButton.hovered; text: micButton.Accessible.name }
                }
                TextButton {
                    id: kickButton
                    objectName: "moderatorMemberKick"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "person_remove"
                    foreground: StatusTone.critical
                    Accessible.name: "Kick Member"
                    onClicked: segment.form.sendConfAction("kick", member.record.id)
                    ThemedToolTip { visible: kickButton.hovered; text: "Kick Member" }
                }
            }
        }
    }
}
