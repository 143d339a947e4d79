pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One open room: its messages (older ones on request), who is typing, the message being
// answered, and the composer.
Item {
    id: view
    objectName: "teamChatView"
    required property TeamChatSheetState chat
    readonly property var palette: QuorvexTheme.palette
    signal menuRequested(teamChatMessage message, Item origin)

    function focusComposer() {
        if (view.visible && composerInput.visible)
            composerInput.forceActiveFocus(Qt.OtherFocusReason);
    }
    // Jumps to the newest message once the list has laid out what changed, and keeps it
    // there while the list's room changes (typing line, reply banner, a taller composer).
    function toBottom() {
        list.followsEnd = true;
        Qt.callLater(list.toEnd);
    }
    Connections {
        target: view.chat
        function onScrollToEndRequested() { view.toBottom(); }
        // A room just opened: the user writes next (after the view has come up).
        function onRoomOpened() { Qt.callLater(view.focusComposer); }
        // The first message in view stays where it was when older ones go in front of it.
        function onOlderArriving() {
            const first = list.itemAtIndex(0);
            let offset = 0;
            if (first !== null)
                offset = first.y - list.contentY;
            list.keptOffset = offset;
        }
        function onOlderArrived(count: int) {
            list.forceLayout();
            list.positionViewAtIndex(count, ListView.Beginning);
            list.contentY -= list.keptOffset;
        }
    }

    Item {
        id: listArea
        anchors.top: parent.top
        anchors.bottom: typingLine.top
        anchors.bottomMargin: 8
        width: parent.width
        clip: true

        ListView {
            id: list
            objectName: "teamChatMessages"
            visible: view.chat.roomOpen
            anchors.fill: parent
            model: view.chat.messages
            spacing: 6
            // Room above the first message for "Load earlier messages".
            topMargin: view.chat.canLoadOlder ? olderButton.height + 18 : 12
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar {}
            // At the newest message until the user scrolls away from it.
            property bool followsEnd: true
            // Where the first message stood in view before older ones went in front of it.
            property real keptOffset: 0
            function toEnd() {
                list.forceLayout();
                list.positionViewAtEnd();
                // Rows measured by that jump may move the end once more.
                Qt.callLater(list.positionViewAtEnd);
            }
            onMovementEnded: followsEnd = atYEnd
            onHeightChanged: if (followsEnd) Qt.callLater(list.toEnd)
            // The view makes the newest messages first: their delegates stand in the order
            // they are shown, for Tab and for a screen reader.
            function orderRows() { UiKit.orderByPosition(list.contentItem); }
            onContentYChanged: Qt.callLater(list.orderRows)
            onCountChanged: Qt.callLater(list.orderRows)
            delegate: TeamChatBubble {
                chat: view.chat
                width: ListView.view.width
                onMenuRequested: function (message, origin) { view.menuRequested(message, origin); }
            }
        }

        // The list's first line while older messages can be asked for: it stands in the
        // list's top margin and scrolls with the messages. (Qt 6.4 cannot make a list's
        // header from a component of a bound file.)
        TextButton {
            id: olderButton
            objectName: "teamChatLoadOlder"
            visible: view.chat.roomOpen && view.chat.canLoadOlder && y + height > 0
            enabled: !view.chat.loadingOlder
            anchors.horizontalCenter: parent.horizontalCenter
            y: list.originY - list.topMargin - list.contentY + 6
            text: "Load earlier messages"
            onClicked: view.chat.loadOlder()
        }
    }

    Text {
        objectName: "teamChatNoMessages"
        visible: view.chat.roomOpen && !view.chat.opening && list.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        width: parent.width - 48
        text: "No messages yet. Say hello."
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: view.palette.textMuted
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
    }

    Item {
        id: typingLine
        anchors.bottom: replyBanner.top
        x: 16
        width: parent.width - 32
        height: visible ? typingText.implicitHeight + 4 : 0
        visible: view.chat.roomOpen && view.chat.typingText !== ""
        Text {
            id: typingText
            objectName: "teamChatTyping"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: view.chat.typingText
            textFormat: Text.PlainText
            color: view.palette.textMuted
            font.pixelSize: 12
            font.italic: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // The message being answered.
    Rectangle {
        id: replyBanner
        objectName: "teamChatReplyBanner"
        anchors.bottom: composer.top
        anchors.bottomMargin: visible ? 8 : 0
        x: 12
        width: parent.width - 24
        height: visible ? Math.max(48, replyTexts.implicitHeight + 16) : 0
        visible: view.chat.roomOpen && view.chat.replying
        radius: 10
        color: view.palette.subtleFill
        clip: true
        Rectangle {
            width: 4
            height: parent.height
            color: view.palette.accent
        }
        Column {
            id: replyTexts
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: replyClose.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "teamChatReplyTitle"
                width: parent.width
                text: view.chat.replyTitle
                textFormat: Text.PlainText
                // A right-to-left name or text still starts where the others do.
                horizontalAlignment: Text.AlignLeft
                color: view.palette.accent
                font.pixelSize: 12
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "teamChatReplyBody"
                width: parent.width
                text: view.chat.replyBody
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: view.palette.textSecondary
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        TextButton {
            id: replyClose
            objectName: "teamChatReplyClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            rightPadding: 8
            iconName: "close"
            foreground: view.palette.textSecondary
            Accessible.name: "Cancel reply"
            onClicked: view.chat.clearReply()
            ThemedToolTip { visible: replyClose.hovered; text: "Cancel reply" }
        }
    }

    // The composer, above the on-screen keyboard.
    Item {
        id: composer
        visible: view.chat.roomOpen
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12 + Qt.inputMethod.keyboardRectangle.height
        x: 12
        width: parent.width - 24
        height: visible ? Math.max(sendButton.height, field.height) : 0

        Rectangle {
            id: field
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            height: composerInput.height + 4
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: composerInput.activeFocus ? 1.6 : 1
            border.color: composerInput.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
            B.TextArea {
                id: composerInput
                objectName: "teamChatComposer"
                x: 2
                y: 2
                width: parent.width - 4
                // One to five lines.
                height: Math.min(Math.max(contentHeight, lineHeight), 5 * lineHeight) + topPadding + bottomPadding
                readonly property real lineHeight: font.pixelSize * 1.4
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                placeholderText: "Write a message"
                placeholderTextColor: view.palette.textMuted
                color: view.palette.text
                selectionColor: view.palette.accent
                font.pixelSize: 15
                background: null
                Accessible.name: "Write a message"
                text: view.chat.draft
                onTextChanged: view.chat.draft = text
                // Return sends; Shift+Return starts a new line.
                Keys.onReturnPressed: function (event) {
                    if (event.modifiers & Qt.ShiftModifier)
                        event.accepted = false;
                    else
                        view.chat.send();
                }
                Keys.onEnterPressed: function (event) {
                    if (event.modifiers & Qt.ShiftModifier)
                        event.accepted = false;
                    else
                        view.chat.send();
                }
                // Tab leaves the composer, as in any other field.
                Keys.onTabPressed: function (event) { composerInput.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); }
                Keys.onBacktabPressed: function (event) { composerInput.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); }
            }
        }
        FilledButton {
            id: sendButton
            objectName: "teamChatSend"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            leftPadding: 16
            rightPadding: 16
            iconName: "send"
            text: ""
            enabled: !view.chat.sending
            Accessible.name: "Send"
            onClicked: view.chat.send()
            ThemedToolTip { visible: sendButton.hovered; text: "Send" }
        }
    }
}
