pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A strip that warns of a setting in force (do not disturb, forwarding): the icon, the
// message and the action word in its tone. The whole strip is the tap target.
Rectangle {
    id: notice
    required property string iconName
    required property string message
    required property string action
    required property color tone
    signal activated()
    readonly property var palette: QuorvexTheme.palette

    implicitHeight: 52
    radius: 14
    color: StatusTone.tint(tone, 0.10)
    border.width: 1
    border.color: StatusTone.tint(tone, 0.35)

    KeyTap {
        objectName: notice.objectName + "Tap"
        ringRadius: 14
        ringInset: 0
        Accessible.name: notice.message + ", " + notice.action
        onClicked: notice.activated()
    }
    QuorvexIcon {
        id: icon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: notice.iconName
        size: 22
        color: notice.tone
    }
    Text {
        objectName: notice.objectName + "Message"
        x: icon.x + icon.width + 12
        width: actionText.x - x - 12
        anchors.verticalCenter: parent.verticalCenter
        text: notice.message
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: notice.palette.text
        font.pixelSize: 14
        font.weight: Font.Bold
    }
    Text {
        id: actionText
        objectName: notice.objectName + "Action"
        x: notice.width - width - 16
        anchors.verticalCenter: parent.verticalCenter
        text: notice.action
        textFormat: Text.PlainText
        color: notice.tone
        font.pixelSize: 14
        font.weight: Font.Bold
    }
}
