pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A message in a box of one tone: red for what went wrong, green for what went right.
// Hidden while there is no text.
Rectangle {
    id: box
    property string text: ""
    property color tone: StatusTone.critical

    visible: text !== ""
    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: visible ? label.implicitHeight + 24 : 0
    radius: 10
    color: StatusTone.tint(tone, 0.12)

    Text {
        id: label
        objectName: box.objectName + "Text"
        x: 12
        y: 12
        width: box.width - 24
        text: box.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: box.tone
        font.pointSize: 12.5 * 0.75
        font.weight: Font.DemiBold
        // Spoken as it appears, what went wrong or right.
        Accessible.role: Accessible.Notification
        Accessible.name: text
    }
}
