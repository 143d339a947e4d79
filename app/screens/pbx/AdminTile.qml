pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A shortcut card of the administration home: a tinted icon square, the title and a line
// under it; the whole card is one control.
Rectangle {
    id: tile
    required property string icon
    required property color tone
    required property string title
    required property string subtitle
    signal activated()

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: content.implicitHeight + 28
    radius: 18
    color: tap.down ? StatusTone.tint(palette.text, 0.04) : palette.card
    border.width: 1
    border.color: palette.border

    KeyTap {
        id: tap
        objectName: tile.objectName + "Tap"
        ringRadius: tile.radius - 3
        Accessible.name: tile.title
        Accessible.description: tile.subtitle
        onClicked: tile.activated()
    }

    Column {
        id: content
        x: 14
        y: 14
        width: tile.width - 28
        Rectangle {
            width: 44
            height: 44
            radius: 12
            color: StatusTone.tint(tile.tone, 0.12)
            QuorvexIcon {
                anchors.centerIn: parent
                name: tile.icon
                size: 22
                color: tile.tone
            }
        }
        Item {
            width: 1
            height: 12
        }
        Text {
            objectName: tile.objectName + "Title"
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            color: tile.palette.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        Item {
            width: 1
            height: 2
        }
        Text {
            objectName: tile.objectName + "Subtitle"
            width: parent.width
            text: tile.subtitle
            textFormat: Text.PlainText
            color: tile.palette.textMuted
            font.pointSize: 12.5 * 0.75
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
    }
}
