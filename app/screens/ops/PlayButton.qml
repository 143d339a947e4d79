pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The players' filled round play / pause button: a small spinner, disabled, while the
// recording is being fetched.
B.AbstractButton {
    id: button
    property bool busy: false
    property bool playing: false

    implicitWidth: 44
    implicitHeight: 44
    enabled: !busy
    Accessible.name: playing ? "Pause" : "Play"
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    background: Rectangle {
        radius: width / 2
        color: QuorvexTheme.current.primary
        opacity: button.down ? 0.85 : 1
        FocusRing { shown: button.visualFocus; radius: width / 2 + 3; inset: -3 }
    }
    contentItem: Item {
        QuorvexIcon {
            visible: !button.busy
            anchors.centerIn: parent
            name: button.playing ? "pause" : "play"
            size: 20
            color: QuorvexTheme.current.onPrimary
        }
        B.BusyIndicator {
            visible: button.busy
            running: button.busy
            anchors.centerIn: parent
            width: 18; height: 18
        }
    }
    ThemedToolTip { visible: button.hovered; text: button.playing ? "Pause" : "Play" }
}
