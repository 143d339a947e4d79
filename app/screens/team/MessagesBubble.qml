pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One message of a thread: the user's (outbound) at the right in white on the info colour,
// the contact's at the left on the subtle fill; at most 320 px wide, corners of 14.
Item {
    id: bubble
    objectName: "messagesBubble"
    required property string direction
    required property string body

    readonly property bool outbound: bubble.direction === "outbound"
    readonly property real padding: 12
    height: card.height

    Rectangle {
        id: card
        objectName: "messagesBubbleCard"
        x: bubble.outbound ? bubble.width - width - 16 : 16
        width: Math.min(320, bubble.width - 32, bodyText.implicitWidth + 2 * bubble.padding)
        height: bodyText.height + 2 * 10
        radius: 14
        color: bubble.outbound ? StatusTone.info : QuorvexTheme.palette.subtleFill
        Text {
            id: bodyText
            objectName: "messagesBubbleText"
            x: bubble.padding
            y: 10
            width: card.width - 2 * bubble.padding
            text: bubble.body
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            color: bubble.outbound ? StatusTone.onTone(StatusTone.info) : QuorvexTheme.palette.text
            font.pixelSize: 13
        }
    }
}
