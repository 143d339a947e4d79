pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One KPI of an operations page: the icon and title above the value and its caption.
Rectangle {
    id: tile
    required property string title
    required property string value
    required property string caption
    required property color tone
    required property string iconName
    readonly property var palette: QuorvexTheme.palette

    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            Rectangle {
                width: 28
                height: 28
                radius: 8
                color: StatusTone.tint(tile.tone, 0.12)
                QuorvexIcon { anchors.centerIn: parent; name: tile.iconName; size: 16; color: tile.tone }
            }
            Text {
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                text: tile.title
                textFormat: Text.PlainText
                // A long title ("ACD (Avg Duration)" in a quarter row) gives up a little size
                // before it loses its end.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tile.palette.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: tile.objectName + "Value"
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tile.palette.text
            font.pixelSize: 24
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: tile.objectName + "Caption"
            width: parent.width
            text: tile.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tile.tone
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
