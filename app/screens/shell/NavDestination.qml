pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One navigation destination: its outlined icon, or the filled one when selected, with a
// count badge above 0, and its label. `mode` lays it out for the extended rail (label beside
// the icon), the compact rail or the bottom bar (label under the icon).
AccessibleButton {
    id: destination
    required property int tab
    required property string outlinedIcon
    required property string selectedIcon
    required property string label
    required property bool selected
    required property int badge
    required property string mode

    readonly property var theme: QuorvexTheme.current
    readonly property bool extended: mode === "extended"
    readonly property color tint: selected ? theme.railSelected : theme.railUnselected

    objectName: "navItem" + tab
    implicitWidth: extended ? 200 : 72
    implicitHeight: extended ? 48 : mode === "bar" ? 66 : 64
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    hoverEnabled: true
    Accessible.role: Accessible.PageTab
    Accessible.name: badge > 0 ? label + ", " + badge : label
    Accessible.selectable: true
    Accessible.selected: selected
    Keys.onReturnPressed: destination.clicked()
    Keys.onEnterPressed: destination.clicked()

    // The pill behind the icon (or behind icon and label on the extended rail).
    Rectangle {
        id: indicator
        objectName: "navIndicator"
        x: destination.extended ? 12 : (destination.width - width) / 2
        y: destination.extended ? (destination.height - height) / 2 : destination.mode === "bar" ? 9 : 6
        width: destination.extended ? destination.width - 24 : 56
        height: destination.extended ? 44 : 30
        radius: height / 2
        color: destination.selected ? destination.theme.railIndicator
             : destination.hovered ? StatusTone.tint(destination.theme.railUnselected, 0.10) : "transparent"
        border.width: destination.visualFocus ? 2 : 0
        border.color: QuorvexTheme.palette.accent
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    QuorvexIcon {
        id: glyph
        objectName: "navIcon"
        x: destination.extended ? indicator.x + 16 : (destination.width - width) / 2
        y: indicator.y + (indicator.height - height) / 2
        name: destination.selected ? destination.selectedIcon : destination.outlinedIcon
        size: 22
        strokeWidth: destination.selected ? 1.5 : 1.8
        color: destination.tint
    }

    Rectangle {
        id: badgeBubble
        objectName: "navBadge"
        visible: destination.badge > 0
        // On the extended rail the count stands at the end of the row, clear of the label
        // whatever its digits; elsewhere on the icon's corner.
        x: destination.extended ? indicator.x + indicator.width - width - 12 : glyph.x + glyph.width - 7
        y: destination.extended ? (destination.height - height) / 2 : glyph.y - 5
        width: Math.max(height, badgeText.implicitWidth + 8)
        height: 17
        radius: height / 2
        color: StatusTone.critical
        border.width: 2
        border.color: destination.theme.railBackground
        Text {
            id: badgeText
            objectName: "navBadgeText"
            anchors.centerIn: parent
            text: destination.badge > 99 ? "99+" : String(destination.badge)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }

    Text {
        objectName: "navLabel"
        x: destination.extended ? glyph.x + glyph.width + 14 : 2
        y: destination.extended ? (destination.height - height) / 2 : indicator.y + indicator.height + 4
        width: destination.extended ? (badgeBubble.visible ? badgeBubble.x - 8 : indicator.x + indicator.width - 12) - x
                                    : destination.width - 4
        text: destination.label
        textFormat: Text.PlainText
        color: destination.selected ? destination.theme.railSelected : QuorvexTheme.palette.textSecondary
        font.pixelSize: destination.extended ? 14 : 12
        font.weight: destination.selected ? Font.Bold : Font.DemiBold
        horizontalAlignment: destination.extended ? Text.AlignLeft : Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    ThemedToolTip {
        visible: destination.mode === "bar" && destination.hovered
        text: destination.label
    }

    background: Item {}
    contentItem: Item {}
}
