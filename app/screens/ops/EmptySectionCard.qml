pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A section with nothing to list: one message in a bordered card.
Rectangle {
    id: card
    required property string message
    readonly property var palette: QuorvexTheme.palette

    implicitHeight: text.implicitHeight + 32
    radius: 16
    color: palette.card
    border.width: 1
    border.color: palette.border

    Text {
        id: text
        objectName: card.objectName + "Text"
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        text: card.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: card.palette.textSecondary
        font.pixelSize: 14
    }
}
