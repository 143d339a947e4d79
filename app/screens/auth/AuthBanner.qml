pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A message box in one tone: the tone at 10 % behind, at 35 % around, icon and text in it.
// It is a live region: assistive technology reads a new message out.
Rectangle {
    id: banner
    property string text: ""
    property color tone: StatusTone.good
    property string iconName: "check_circle"

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: StatusTone.tint(tone, 0.10)
    border.width: 1
    border.color: StatusTone.tint(tone, 0.35)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Row {
        id: row
        x: 12
        y: 12
        width: banner.width - 24
        spacing: 10
        QuorvexIcon {
            name: banner.iconName
            size: 20
            color: banner.tone
        }
        Text {
            objectName: banner.objectName + "Text"
            width: row.width - 30
            text: banner.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: banner.tone
            font.weight: UiKit.faceWeight(Font.DemiBold)
            font.pixelSize: 14
            lineHeight: 1.35
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
