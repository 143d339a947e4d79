pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The ring a control shows while the keyboard has its focus (Tab, Backtab, a shortcut; a
// press with the mouse shows none): 2 px in the accent, with a line of the card colour just
// inside, so it reads on a card, on a tinted fill and on a filled button, in both themes.
// It fills its parent, drawn over what the parent draws; a negative `inset` sets it just
// outside a button, chip or pill, with the line of the card colour as a gap between.
Item {
    id: ring
    property bool shown: false
    property real radius: 12
    property color color: QuorvexTheme.palette.accent
    // The line just inside the ring; transparent on a coloured ground, where the ground
    // itself is the gap.
    property color gapColor: QuorvexTheme.palette.card
    property real inset: 0

    anchors.fill: parent
    anchors.margins: inset
    visible: shown
    z: 10

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: ring.radius
        color: "transparent"
        border.width: 2
        border.color: ring.color
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, ring.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: ring.gapColor
    }
}
