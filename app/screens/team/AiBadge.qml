pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The AI sheets' small label: the tone at 14 % fill and 35 % outline, the text bold in it.
Rectangle {
    id: badge
    required property string label
    property color tone: StatusTone.info

    implicitWidth: Math.min(labelText.implicitWidth + 16, 240)
    implicitHeight: labelText.implicitHeight + 6
    radius: height / 2
    color: StatusTone.tint(badge.tone, 0.14)
    border.width: 1
    border.color: StatusTone.tint(badge.tone, 0.35)

    Text {
        id: labelText
        objectName: "aiBadgeLabel"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, badge.width - 16)
        text: badge.label
        textFormat: Text.PlainText
        color: badge.tone
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 0.3
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
