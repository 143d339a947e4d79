pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One message: a centred line for the service's notices; otherwise a bubble, the user's own
// at the right in the accent colour, with the sender in groups, the quoted message, the
// text, its files and a footer with the time and, under the user's newest message, the
// read receipt. Enter, a click or a long press opens the message menu (not for deleted ones).
Item {
    id: bubble
    objectName: "teamChatBubble"
    required property TeamChatSheetState chat
    required property teamChatMessage record
    required property var senderId
    required property string senderName
    required property string kind
    required property string body
    required property bool deleted
    required property date createdAt
    required property bool edited
    required property list<string> attachments
    required property bool quoted
    required property string quoteSender
    required property string quoteText
    // `origin` takes the keyboard back when the menu closes.
    signal menuRequested(teamChatMessage message, Item origin)

    readonly property var palette: QuorvexTheme.palette
    readonly property bool system: kind === "system"
    readonly property bool own: senderId !== null && senderId !== undefined && senderId === chat.userId
    readonly property bool showsQuote: !deleted && quoted
    readonly property bool receipt: own && !deleted && record.key === chat.lastMineId
    readonly property color textColor: deleted ? palette.textMuted : own ? "#FFFFFF" : palette.text
    // At most 78 % of the width; the text wraps inside it, long words included.
    readonly property real maxBubbleWidth: Math.floor(width * 0.78)
    readonly property real padding: 12
    readonly property real contentLimit: maxBubbleWidth - 2 * padding

    height: system ? notice.implicitHeight + 8 : card.height

    Text {
        id: notice
        objectName: "teamChatSystemLine"
        visible: bubble.system
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, bubble.width - 48)
        y: 4
        text: bubble.body
        textFormat: Text.PlainText
        color: bubble.palette.textMuted
        font.pixelSize: 11
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        horizontalAlignment: Text.AlignHCenter
    }

    Rectangle {
        id: card
        objectName: "teamChatBubbleCard"
        visible: !bubble.system
        x: bubble.own ? bubble.width - width - 12 : 12
        width: Math.min(bubble.maxBubbleWidth, content.implicitWidth + 2 * bubble.padding)
        height: content.implicitHeight + 2 * bubble.padding - 2
        radius: 16
        color: bubble.own && !bubble.deleted ? bubble.palette.accent : bubble.palette.subtleFill
        // A deleted message opens no menu: it reads as text.
        Accessible.role: Accessible.StaticText
        Accessible.name: TeamChatRules.messageReading(bubble.record, bubble.chat.userId)
        Accessible.ignored: !bubble.deleted

        KeyTap {
            id: bubbleTap
            objectName: "teamChatBubbleTap"
            enabled: !bubble.deleted && !bubble.system
            ringRadius: 16
            ringInset: -3
            // Who wrote it and when, with the text: a screen reader reads the bubble as one.
            Accessible.name: TeamChatRules.messageReading(bubble.record, bubble.chat.userId)
            Accessible.description: bubble.receipt ? bubble.chat.receiptText : ""
            Accessible.ignored: bubble.deleted
            onClicked: bubble.menuRequested(bubble.record, bubbleTap)
            onPressAndHold: bubble.menuRequested(bubble.record, bubbleTap)
        }

        Column {
            id: content
            x: bubble.padding
            y: bubble.padding - 1
            width: card.width - 2 * bubble.padding
            spacing: 4

            Text {
                objectName: "teamChatBubbleSender"
                visible: bubble.chat.groupRoom && !bubble.own && !bubble.deleted
                width: Math.min(implicitWidth, bubble.contentLimit)
                text: bubble.senderName
                textFormat: Text.PlainText
                // A right-to-left name or text still starts where the others do.
                horizontalAlignment: Text.AlignLeft
                color: bubble.palette.accent
                font.pixelSize: 11
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Rectangle {
                id: quote
                objectName: "teamChatBubbleQuote"
                visible: bubble.showsQuote
                width: Math.min(Math.max(quoteTexts.implicitWidth + 14, 80), bubble.contentLimit)
                height: quoteTexts.implicitHeight + 10
                radius: 6
                color: Qt.rgba(bubble.textColor.r, bubble.textColor.g, bubble.textColor.b, 0.12)
                Rectangle {
                    width: 3
                    height: parent.height
                    radius: 1.5
                    color: Qt.rgba(bubble.textColor.r, bubble.textColor.g, bubble.textColor.b, 0.6)
                }
                Column {
                    id: quoteTexts
                    x: 10
                    y: 5
                    width: quote.width - 14
                    Text {
                        objectName: "teamChatQuoteSender"
                        width: Math.min(implicitWidth, bubble.contentLimit - 14)
                        text: bubble.quoteSender
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        color: bubble.textColor
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "teamChatQuoteText"
                        visible: text !== ""
                        width: Math.min(implicitWidth, bubble.contentLimit - 14)
                        text: bubble.quoteText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        color: bubble.textColor
                        opacity: 0.85
                        font.pixelSize: 12
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        elide: Text.ElideRight
                        maximumLineCount: 2
                    }
                }
            }

            Text {
                id: bodyText
                objectName: "teamChatBubbleBody"
                visible: text !== ""
                width: Math.min(implicitWidth, bubble.contentLimit)
                text: bubble.deleted ? "This message was deleted" : bubble.body
                textFormat: Text.PlainText
                color: bubble.textColor
                font.pixelSize: 15
                font.italic: bubble.deleted
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }

            Repeater {
                model: bubble.deleted ? [] : bubble.attachments
                delegate: Row {
                    id: file
                    required property string modelData
                    spacing: 6
                    QuorvexIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "attach_file"
                        size: 16
                        color: bubble.textColor
                    }
                    Text {
                        objectName: "teamChatAttachment"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, bubble.contentLimit - 22)
                        text: file.modelData
                        textFormat: Text.PlainText
                        color: bubble.textColor
                        font.pixelSize: 13
                        font.underline: true
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }

            Row {
                id: footer
                spacing: 4
                Text {
                    objectName: "teamChatBubbleTime"
                    anchors.verticalCenter: parent.verticalCenter
                    text: TeamChatRules.timeText(bubble.createdAt) + (bubble.edited && !bubble.deleted ? " · edited" : "")
                    textFormat: Text.PlainText
                    color: bubble.textColor
                    opacity: 0.7
                    font.pixelSize: 10
                }
                QuorvexIcon {
                    objectName: "teamChatReceiptTick"
                    visible: bubble.receipt
                    anchors.verticalCenter: parent.verticalCenter
                    name: "done_all"
                    size: 14
                    // Only the receipt's bubble reads the count, so a read wakes no other.
                    color: bubble.receipt && bubble.chat.seenCount >= 1 ? "#86EFAC" : Qt.rgba(bubble.textColor.r, bubble.textColor.g, bubble.textColor.b, 0.6)
                }
                Text {
                    objectName: "teamChatReceipt"
                    visible: bubble.receipt
                    anchors.verticalCenter: parent.verticalCenter
                    text: bubble.receipt ? bubble.chat.receiptText : ""
                    textFormat: Text.PlainText
                    color: bubble.textColor
                    opacity: 0.7
                    font.pixelSize: 10
                }
            }
        }
    }
}
