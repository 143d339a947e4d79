pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The call in progress while the call overlay is minimised: one line with the direction,
// number and timer, Expand and End Call. A tap anywhere else expands the overlay too. It
// takes no space otherwise.
Item {
    id: bar
    objectName: "minimizedCallBar"
    required property QuorvexController controller

    MinimizedCallBarState {
        id: barState
        controller: bar.controller
    }

    visible: barState.shown
    width: parent ? parent.width : 480
    implicitHeight: barState.shown ? 56 : 0
    height: implicitHeight

    Rectangle {
        id: fill
        objectName: "minimizedCallBarFill"
        anchors.fill: parent
        color: barState.onHold ? StatusTone.warning : StatusTone.good
        // Text and icons in the colour that reads on the fill (4.5:1 and more).
        readonly property color ink: StatusTone.onTone(color)

        KeyTap {
            objectName: "minimizedCallBarTap"
            ringColor: fill.ink
            ringRadius: 8
            ringInset: 3
            Accessible.name: "Expand call: " + barState.line
            onClicked: barState.expand()
        }

        QuorvexIcon {
            id: phoneIcon
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "phone"
            size: 20
            color: fill.ink
        }
        Text {
            objectName: "minimizedCallBarText"
            anchors.left: phoneIcon.right
            anchors.leftMargin: 10
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: barState.line
            textFormat: Text.PlainText
            color: fill.ink
            font.pixelSize: bar.width < 480 ? 13 : 14
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            TextButton {
                id: expand
                objectName: "minimizedCallBarExpand"
                // Narrow windows keep the room for the timer: the button shows its icon alone.
                readonly property bool compact: bar.width < 480
                text: compact ? "" : "Expand"
                iconName: compact ? "expand_less" : ""
                iconSize: 22
                leftPadding: compact ? 10 : 12
                rightPadding: compact ? 10 : 12
                foreground: fill.ink
                focusRingColor: fill.ink
                Accessible.name: "Expand"
                onClicked: barState.expand()
                ThemedToolTip { visible: expand.compact && expand.hovered; text: "Expand" }
            }
            TextButton {
                id: endCall
                objectName: "minimizedCallBarEnd"
                iconName: "call_end"
                iconSize: 22
                foreground: fill.ink
                focusRingColor: fill.ink
                Accessible.name: "End Call"
                onClicked: barState.hangUp()
                ThemedToolTip { visible: endCall.hovered; text: "End Call" }
            }
        }
    }
}
