pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A boxed block of lines under an icon and a heading.
Rectangle {
    id: box
    required property string title
    required property string icon
    property color tone: StatusTone.info
    property color fill: StatusTone.tint(tone, 0.12)
    property color outline: StatusTone.tint(tone, 0.28)
    property string text: ""
    default property alias extras: more.data
    readonly property var palette: QuorvexTheme.palette

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: box.fill
    border.width: 1
    border.color: box.outline

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            QuorvexIcon {
                name: box.icon
                size: 20
                color: box.tone
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                text: box.title
                textFormat: Text.PlainText
                color: box.palette.text
                font.pixelSize: 14
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: box.objectName + "Text"
            width: parent.width
            text: box.text
            textFormat: Text.PlainText
            color: box.palette.textSecondary
            font.pixelSize: 13
            lineHeight: 1.25
            wrapMode: Text.Wrap
        }
        Column {
            id: more
            width: parent.width
            spacing: 8
        }
    }
}
