pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The rooms, in the service's order: avatar, title, last message, time and unread badge.
// Pulling the list down reloads it. While the pointer or the keyboard is on the list the
// rows keep their places (the state's `holdOrder`).
Item {
    id: view
    objectName: "teamChatRoomsView"
    required property TeamChatSheetState chat
    readonly property var palette: QuorvexTheme.palette

    B.BusyIndicator {
        objectName: "teamChatLoading"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: view.chat.loading
        running: visible
    }

    Column {
        objectName: "teamChatNoRooms"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !view.chat.loading && list.count === 0
        spacing: 8
        QuorvexIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "forum"
            size: 40
            color: view.palette.textMuted
        }
        Text {
            width: parent.width
            text: "No chats yet"
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: view.palette.text
            font.pixelSize: 16
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: "Tap the pencil to message a colleague."
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: view.palette.textMuted
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    ListView {
        id: list
        objectName: "teamChatRooms"
        anchors.fill: parent
        visible: !view.chat.loading && count > 0
        clip: true
        model: view.chat.rooms
        boundsBehavior: Flickable.DragOverBounds
        B.ScrollBar.vertical: B.ScrollBar {}
        // Rows hold still while the user aims at one: a message arriving elsewhere must not
        // slide another room under the pointer or the keyboard's focus.
        HoverHandler { id: pointerOver }
        Binding {
            target: view.chat
            property: "holdOrder"
            value: list.visible && (pointerOver.hovered || list.activeFocus || list.moving)
        }
        delegate: Item {
            id: row
            objectName: "teamChatRoomRow"
            required property teamChatRoom record
            required property string kind
            required property string lastPreview
            required property date lastMessageAt
            required property int unread
            required property bool muted
            required property int index
            readonly property string title: TeamChatRules.title(row.record, view.chat.userId)
            width: ListView.view.width
            height: 72

            KeyTap {
                objectName: "teamChatRoomRowTap"
                ringRadius: 8
                Accessible.name: row.title
                Accessible.description: TeamChatRules.roomReading(row.lastPreview, row.lastMessageAt, row.unread, row.muted)
                onClicked: view.chat.openRoom(row.record)
            }
            TeamChatAvatar {
                id: avatar
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: row.title
                group: row.kind === "group"
                presence: TeamChatRules.otherPresence(row.record, view.chat.userId)
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 12
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 4
                    Text {
                        objectName: "teamChatRoomTitle"
                        width: Math.min(implicitWidth, parent.width - (mutedIcon.visible ? mutedIcon.width + 4 : 0))
                        text: row.title
                        textFormat: Text.PlainText
                        // A right-to-left name or text still starts where the others do.
                        horizontalAlignment: Text.AlignLeft
                        color: view.palette.text
                        font.pixelSize: 15
                        font.weight: row.unread > 0 ? Font.ExtraBold : Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    QuorvexIcon {
                        id: mutedIcon
                        objectName: "teamChatRoomMuted"
                        visible: row.muted
                        anchors.verticalCenter: parent.verticalCenter
                        name: "notifications_off"
                        size: 14
                        color: view.palette.textMuted
                    }
                }
                Text {
                    objectName: "teamChatRoomPreview"
                    width: parent.width
                    text: row.lastPreview !== "" ? row.lastPreview : "No messages yet"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    color: view.palette.textSecondary
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Column {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "teamChatRoomTime"
                    anchors.right: parent.right
                    text: TeamChatRules.timeText(row.lastMessageAt)
                    textFormat: Text.PlainText
                    color: view.palette.textMuted
                    font.pixelSize: 11
                }
                Rectangle {
                    objectName: "teamChatRoomBadge"
                    anchors.right: parent.right
                    visible: row.unread > 0
                    width: Math.max(20, badgeText.implicitWidth + 10)
                    height: 20
                    radius: 10
                    color: row.muted ? "#94A3B8" : "#E11D48"
                    Text {
                        id: badgeText
                        objectName: "teamChatRoomBadgeText"
                        anchors.centerIn: parent
                        text: TeamChatRules.badgeText(row.unread)
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.pixelSize: 11
                        font.weight: Font.ExtraBold
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: 68
                width: parent.width - x
                height: 1
                color: view.palette.border
            }
        }
    }

    PullToRefresh {
        flickable: list
        refreshing: view.chat.loading
        onRefresh: view.chat.loadAll(false)
    }
}
