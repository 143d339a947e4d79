pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Four bars aligned at their bottoms, 7 to 16 high; the first `bars` in the full colour,
// the others faint. Screen readers skip them.
Row {
    id: indicator
    required property int bars
    required property color color

    spacing: 2
    leftPadding: 2
    Accessible.ignored: true

    Repeater {
        model: 4
        delegate: Rectangle {
            id: bar
            required property int index
            objectName: "signalBar" + (index + 1)
            readonly property bool lit: index + 1 <= indicator.bars
            anchors.bottom: parent ? parent.bottom : undefined
            width: 3.5
            height: 3 * (index + 1) + 4
            radius: 2
            color: lit ? indicator.color : StatusTone.tint(indicator.color, 0.22)
        }
    }
}
