pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One thread of the inbox: the channel's avatar, "<contact name> (<number>)", the last
// message and the unread count (a chevron when there is none), over a one-pixel divider.
Item {
    id: row
    objectName: "messagesThreadRow"
    required property messageThreadItem record
    required property int index
    required property string channel
    required property string contactName
    required property string contactNumber
    required property string lastMessagePreview
    required property int unreadCount
    signal opened(messageThreadItem thread)

    readonly property var palette: QuorvexTheme.palette
    readonly property color tone: MessagesRules.channelTone(row.channel)
    readonly property string title: MessagesRules.threadTitle(row.record)
    height: 72

    KeyTap {
        objectName: "messagesThreadRowTap"
        ringRadius: 8
        Accessible.name: row.title
        onClicked: row.opened(row.record)
    }
    Rectangle {
        visible: row.index > 0
        x: 16
        width: parent.width - 32
        height: 1
        color: row.palette.border
    }
    Rectangle {
        id: avatar
        objectName: "messagesThreadAvatar"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: StatusTone.tint(row.tone, 0.14)
        QuorvexIcon {
            objectName: "messagesThreadIcon"
            anchors.centerIn: parent
            name: MessagesRules.channelIcon(row.channel)
            size: 22
            color: row.tone
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "messagesThreadTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: row.palette.text
            font.pixelSize: 15
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "messagesThreadPreview"
            width: parent.width
            text: row.lastMessagePreview
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: row.palette.textSecondary
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(badge.width, 20)
        height: 22
        Rectangle {
            id: badge
            objectName: "messagesThreadBadge"
            visible: row.unreadCount > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(22, badgeText.implicitWidth + 12)
            height: 22
            radius: 11
            color: StatusTone.critical
            Text {
                id: badgeText
                objectName: "messagesThreadBadgeText"
                anchors.centerIn: parent
                text: MessagesRules.badgeText(row.unreadCount)
                textFormat: Text.PlainText
                color: StatusTone.onTone(StatusTone.critical)
                font.pixelSize: 11
                font.weight: Font.ExtraBold
            }
        }
        QuorvexIcon {
            objectName: "messagesThreadChevron"
            visible: row.unreadCount <= 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20
            color: row.palette.textMuted
        }
    }
}
