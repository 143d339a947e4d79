pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One round key of the dial pad: the digit with its letters beneath. Only the "0" key has
// a hold action ("+"); a hold does not also tap.
Item {
    id: key
    required property string digit
    required property string letters
    property real size: 76
    property bool holdable: false
    signal tapped()
    signal held()

    readonly property var palette: QuorvexTheme.palette
    readonly property bool showsLetters: DialerRules.keyShowsLetters(digit, size)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Button
    Accessible.name: digit
    Accessible.description: showsLetters ? letters : ""

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? StatusTone.tint(key.palette.accent, 0.12) : key.palette.card
        border.width: 1
        border.color: key.palette.border
    }
    Column {
        id: face
        anchors.centerIn: parent
        // The pair is scaled down to fit the circle.
        scale: Math.min(1, (key.size * 0.86) / Math.max(1, height))
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: key.digit
            textFormat: Text.PlainText
            color: key.palette.text
            font.pixelSize: key.size * 0.38
            font.weight: Font.DemiBold
            lineHeight: 1.05
        }
        Text {
            visible: key.showsLetters
            anchors.horizontalCenter: parent.horizontalCenter
            text: key.letters
            textFormat: Text.PlainText
            color: key.palette.textMuted
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1.2
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        pressAndHoldInterval: 500
        property bool wasHeld: false
        onPressed: wasHeld = false
        onPressAndHold: {
            if (!key.holdable)
                return;
            wasHeld = true;
            key.held();
        }
        onClicked: {
            if (!wasHeld)
                key.tapped();
        }
    }
}
