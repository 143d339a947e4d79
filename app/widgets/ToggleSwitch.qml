pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The one on/off switch every screen draws (the Me tab, the call-handling sheet, the phone
// settings). It only shows a value; the row around it takes the press. On: the accent track
// with a white knob; off: the surface shows through a muted outline around a muted knob,
// so either state stands out from the card, the subtle fill and the page.
Item {
    id: toggle
    property bool checked: false
    // The row around it has the keyboard focus: a ring outside the track.
    property bool focusRing: false

    readonly property var palette: QuorvexTheme.palette

    implicitWidth: 46
    implicitHeight: 28
    // A disabled switch fades, as every disabled control does.
    opacity: enabled ? 1 : 0.45

    Rectangle {
        objectName: "toggleFocusRing"
        visible: toggle.focusRing
        anchors.fill: track
        anchors.margins: -3
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: toggle.palette.accent
    }
    Rectangle {
        id: track
        objectName: "toggleTrack"
        anchors.fill: parent
        radius: height / 2
        color: toggle.checked ? toggle.palette.switchTrackOn : "transparent"
        border.width: toggle.checked ? 0 : 2
        border.color: toggle.palette.switchOutlineOff
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            objectName: "toggleKnob"
            readonly property real size: toggle.checked ? track.height - 8 : track.height - 12
            width: size
            height: size
            radius: size / 2
            anchors.verticalCenter: parent.verticalCenter
            x: toggle.checked ? track.width - width - 4 : 6
            color: toggle.checked ? toggle.palette.switchKnobOn : toggle.palette.switchKnobOff
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
}
