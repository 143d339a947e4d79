pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A voicemail's round play / pause button: a solid info fill with a white icon while the
// message is unheard or loaded, a light accent fill once heard; a small ring while its
// audio is being fetched.
B.AbstractButton {
    id: button
    property bool loading: false
    property bool playing: false
    // Unheard or the loaded one: the strong look.
    property bool strong: true

    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: playing ? "Pause" : "Play"
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onTabPressed: function (event) { UiKit.prepareTab(button); event.accepted = false; }
    Keys.onBacktabPressed: function (event) { UiKit.prepareTab(button); event.accepted = false; }
    onVisualFocusChanged: if (visualFocus) UiKit.reveal(button)

    background: Rectangle {
        radius: width / 2
        color: button.strong ? StatusTone.info : StatusTone.tint(QuorvexTheme.palette.accent, 0.12)
        opacity: button.down ? 0.85 : 1
        FocusRing { shown: button.visualFocus; radius: width / 2 + 3; inset: -3 }
    }
    contentItem: Item {
        QuorvexIcon {
            visible: !button.loading
            anchors.centerIn: parent
            name: button.playing ? "pause" : "play"
            size: 20
            color: button.strong ? StatusTone.onTone(StatusTone.info) : QuorvexTheme.palette.accent
        }
        B.BusyIndicator {
            objectName: "voicemailLoading"
            visible: button.loading
            running: button.loading
            anchors.centerIn: parent
            width: 18
            height: 18
            contentItem: Item {
                implicitWidth: 18
                implicitHeight: 18
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(1, 1, 1, 0.35)
                }
                Rectangle {
                    width: 6
                    height: 6
                    radius: 3
                    color: "#FFFFFF"
                    x: 6 + 6 * Math.cos(spin.angle)
                    y: 6 + 6 * Math.sin(spin.angle)
                }
                QtObject {
                    id: spin
                    property real angle: 0
                }
                NumberAnimation {
                    target: spin
                    property: "angle"
                    from: 0
                    to: Math.PI * 2
                    duration: 900
                    loops: Animation.Infinite
                    running: button.loading && !ReduceMotion.reduced
                }
            }
        }
    }
    ThemedToolTip { visible: button.hovered; text: button.playing ? "Pause" : "Play" }
}
