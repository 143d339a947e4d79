pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The in-call keypad: twelve keys, each sends its tone.
Rectangle {
    id: pad
    objectName: "dtmfPad"
    required property ActiveCallOverlayState overlayState

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: keys.implicitHeight + 24
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border

    Flow {
        id: keys
        // Three keys a row, centred.
        width: Math.min(parent.width - 24, 3 * 72 + 2 * 12)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        spacing: 12
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
            delegate: OutlinedButton {
                id: keyButton
                required property string modelData
                objectName: "dtmfKey_" + modelData
                width: 72
                text: keyButton.modelData
                foreground: pad.palette.text
                onClicked: pad.overlayState.sendDtmf(keyButton.modelData)
            }
        }
    }
}
