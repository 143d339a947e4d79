pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A list's empty state: a card in the subtle fill with the text centred.
Rectangle {
    id: card
    required property string text

    width: parent ? parent.width : 320
    implicitHeight: label.implicitHeight + 40
    radius: 16
    color: QuorvexTheme.palette.subtleFill
    border.width: 1
    border.color: QuorvexTheme.palette.border

    Text {
        id: label
        objectName: "aiEmptyText"
        anchors.centerIn: parent
        width: parent.width - 40
        text: card.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: QuorvexTheme.palette.textSecondary
        font.pixelSize: 13
        lineHeight: 1.15
    }
}
