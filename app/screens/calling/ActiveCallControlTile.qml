pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One tile of the call controls: a round button with the icon and the label under it.
// Highlighted, the circle is filled in the tile's tone; the whole tile is the tap target.
Item {
    id: tile
    required property string icon
    required property string label
    property bool active: false
    // A tile that switches something on and off (mute, hold, recording): assistive
    // technology hears it as a toggle, pressed while `active`.
    property bool toggles: false
    property color tone: StatusTone.info

    signal tapped()

    readonly property var palette: QuorvexTheme.palette

    implicitWidth: 76
    // Two lines of label on every tile, whether it takes them or not: a tile whose label
    // wraps once highlighted (bold is wider) does not make its row taller and move the rows
    // under it. Room under the label keeps the rows of the grid apart.
    implicitHeight: circle.height + 6 + 2 * captionMetrics.height + 10

    FontMetrics {
        id: captionMetrics
        font: caption.font
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tile.label
    Accessible.checkable: tile.toggles
    Accessible.checked: tile.toggles && tile.active
    Accessible.pressed: tile.toggles && tile.active
    Accessible.onPressAction: tile.tapped()
    Keys.onSpacePressed: tile.tapped()
    Keys.onReturnPressed: tile.tapped()

    Rectangle {
        id: circle
        objectName: "controlTileCircle"
        width: 52
        height: 52
        radius: 26
        anchors.horizontalCenter: parent.horizontalCenter
        color: tile.active ? tile.tone : tile.palette.subtleFill
        border.width: tile.activeFocus ? 2 : 1
        border.color: tile.active ? tile.tone : (tile.activeFocus ? tile.tone : tile.palette.border)
        opacity: hit.pressed ? 0.8 : 1.0
        QuorvexIcon {
            anchors.centerIn: parent
            name: tile.icon
            size: 22
            color: tile.active ? "#FFFFFF" : tile.palette.text
        }
    }
    Text {
        id: caption
        objectName: "controlTileLabel"
        anchors.top: circle.bottom
        anchors.topMargin: 6
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        // Lines break between words only: "3-Way" keeps its hyphen's two halves together.
        text: tile.label.replace(/-/g, "\u2011")
        textFormat: Text.PlainText
        color: tile.active ? tile.tone : tile.palette.textSecondary
        font.pixelSize: 11
        font.weight: tile.active ? Font.Bold : Font.Medium
        // A long label ("Transfer / 3-Way") takes a second line rather than being cut.
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    MouseArea {
        id: hit
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
