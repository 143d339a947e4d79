pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A colleague's or a group's round avatar: the name's first letter or the groups icon, with
// the presence dot at the bottom right when a presence is given.
Item {
    id: avatar
    property string name: ""
    // Empty: no dot.
    property string presence: ""
    property bool group: false
    readonly property var palette: QuorvexTheme.palette

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.palette.subtleFill
        QuorvexIcon {
            visible: avatar.group
            anchors.centerIn: parent
            name: "groups"
            size: 20
            color: avatar.palette.textSecondary
        }
        Text {
            objectName: "teamChatAvatarLetter"
            visible: !avatar.group
            anchors.centerIn: parent
            text: TeamChatRules.avatarLetter(avatar.name)
            textFormat: Text.PlainText
            color: avatar.palette.text
            font.pixelSize: 16
            font.weight: Font.Bold
        }
    }
    // The dot with a ring in the card colour, one pixel over the circle's edge.
    Rectangle {
        objectName: "teamChatPresenceDot"
        visible: avatar.presence !== ""
        width: 12
        height: 12
        radius: 6
        x: avatar.width - width + 1
        y: avatar.height - height + 1
        color: TeamChatRules.dotColor(avatar.presence)
        border.width: 2
        border.color: avatar.palette.card
    }
}
