pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The studio's error or success box: the text on a tint of its tone, shown while there is one.
Rectangle {
    id: box
    property string text: ""
    property color tone: StatusTone.info

    visible: box.text !== ""
    height: visible ? message.implicitHeight + 20 : 0
    radius: 12
    color: StatusTone.tint(box.tone, 0.12)
    border.width: 1
    border.color: StatusTone.tint(box.tone, 0.3)
    Text {
        id: message
        objectName: box.objectName + "Text"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24
        text: box.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: box.tone
        font.pixelSize: 13
        font.weight: Font.DemiBold
        // Spoken as it appears, what went wrong or right.
        Accessible.role: Accessible.Notification
        Accessible.name: text
    }
}
