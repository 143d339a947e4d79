pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The chat's header: back (but on the rooms), the view's or room's title and its line,
// and the actions of the view: call and mute in a room, new group and new chat on the rooms.
Item {
    id: header
    required property TeamChatSheetState chat
    readonly property var palette: QuorvexTheme.palette

    implicitHeight: Math.max(48, texts.implicitHeight)

    Row {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: header.chat.showsBack ? 4 : 12
        anchors.verticalCenter: parent.verticalCenter
        TextButton {
            id: backButton
            objectName: "teamChatBack"
            visible: header.chat.showsBack
            leftPadding: 8
            rightPadding: 8
            iconName: "chevron_left"
            iconSize: 22
            foreground: header.palette.text
            Accessible.name: "Back"
            onClicked: header.chat.back()
            ThemedToolTip { visible: backButton.hovered; text: "Back" }
        }
    }

    Column {
        id: texts
        anchors.left: leading.right
        anchors.leftMargin: 4
        anchors.right: actions.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "teamChatTitle"
            width: parent.width
            text: header.chat.title
            textFormat: Text.PlainText
            // A right-to-left name or text still starts where the others do.
            horizontalAlignment: Text.AlignLeft
            color: header.palette.text
            font.pixelSize: 17
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "teamChatSubtitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            visible: text !== ""
            text: header.chat.subtitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: header.palette.textMuted
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        TextButton {
            id: callButton
            objectName: "teamChatCall"
            visible: header.chat.canCall
            leftPadding: 8
            rightPadding: 8
            iconName: "phone"
            foreground: header.palette.text
            Accessible.name: header.chat.callTip
            onClicked: header.chat.callOther()
            ThemedToolTip { visible: callButton.hovered; text: header.chat.callTip }
        }
        TextButton {
            id: muteButton
            objectName: "teamChatMute"
            visible: header.chat.view === TeamChatSheetState.Chat && header.chat.roomOpen
            leftPadding: 8
            rightPadding: 8
            iconName: header.chat.muted ? "notifications_off" : "notifications"
            foreground: header.palette.text
            Accessible.name: header.chat.muted ? "Unmute" : "Mute"
            onClicked: header.chat.toggleMute()
            ThemedToolTip { visible: muteButton.hovered; text: header.chat.muted ? "Unmute" : "Mute" }
        }
        TextButton {
            id: groupButton
            objectName: "teamChatNewGroup"
            visible: header.chat.view === TeamChatSheetState.Rooms && !header.chat.blocked
            leftPadding: 8
            rightPadding: 8
            iconName: "group_add"
            foreground: header.palette.text
            Accessible.name: "New group"
            onClicked: header.chat.showGroup()
            ThemedToolTip { visible: groupButton.hovered; text: "New group" }
        }
        TextButton {
            id: newChatButton
            objectName: "teamChatNewChat"
            visible: header.chat.view === TeamChatSheetState.Rooms && !header.chat.blocked
            leftPadding: 8
            rightPadding: 8
            iconName: "edit"
            foreground: header.palette.text
            Accessible.name: "New chat"
            onClicked: header.chat.showPeople()
            ThemedToolTip { visible: newChatButton.hovered; text: "New chat" }
        }
    }
}
