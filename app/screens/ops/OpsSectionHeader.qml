pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A section's heading: an icon and a title in the section's tone, and a pill with a count.
Item {
    id: header
    required property string title
    required property string iconName
    required property color tone
    required property string pill

    implicitHeight: 36

    Row {
        width: parent.width - countPill.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        QuorvexIcon { anchors.verticalCenter: parent.verticalCenter; name: header.iconName; size: 20; color: header.tone }
        Text {
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: header.tone
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    StatusPill {
        id: countPill
        objectName: header.objectName + "Pill"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: header.pill
        tone: header.tone
    }
}
