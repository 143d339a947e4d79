pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The staff chat: colleagues' direct and group rooms, a picker to start either, and the
// open room's messages with replies, receipts and typing. A header, a divider and the view
// the state names (or the blocked view while staff chat is not available).
BottomSheet {
    id: sheet
    objectName: "teamChatSheet"
    required property QuorvexController controller
    // Where notices show (the opener's page), so one sent as the sheet closes still shows.
    property Item noticeHost: null
    readonly property alias chat: chatState
    maxWidth: 720
    // The sheet fills 94 % of the window's height, whatever it holds.
    implicitHeight: parent ? parent.height * 0.94 : 720
    height: implicitHeight

    Connections {
        target: chatState
        function onNoticeRequested(text: string) { Sheets.showNotice(sheet.noticeHost !== null ? sheet.noticeHost : frame, text); }
        function onCloseRequested() { sheet.close(); }
    }
    // Nothing lands once the sheet is on its way out.
    onAboutToHide: chatState.shown = false
    // Once it has closed, no room of it is on screen any more, so the controller notifies of
    // every room again.
    onClosed: chatState.sheetClosed()

    // The message menu, made for one message and gone when it closes.
    function openMenu(message: teamChatMessage, origin: Item) {
        const menu = Sheets.open(SheetCatalog.ChatMessageMenu, frame,
                                 { message: message, own: message.senderId === chatState.userId });
        if (!menu)
            return;
        menu.replyChosen.connect(function () { chatState.replyTo(menu.message); });
        // The confirmation opens once the menu has closed: the menu hands the keyboard back
        // as it closes, which would take it from a confirmation already open.
        let deleting = "";
        menu.deleteChosen.connect(function () { deleting = menu.message.id; });
        menu.closed.connect(function () {
            // The keyboard goes back to the message, or to the sheet when it has gone.
            if (origin)
                origin.forceActiveFocus(Qt.TabFocusReason);
            else
                sheet.forceActiveFocus(Qt.TabFocusReason);
            if (deleting !== "")
                sheet.confirmDelete(deleting);
        });
    }
    function confirmDelete(messageId: string) {
        Sheets.confirmDelete(frame, "message", { warning: "It is removed for everyone in this chat." }).then(function (confirmed) {
            if (confirmed)
                chatState.deleteMessage(messageId);
        });
    }

    Item {
        id: frame
        width: parent.width
        height: parent.height

        TeamChatHeader {
            id: header
            width: parent.width
            chat: chatState
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 8
            width: parent.width
            height: 1
            color: QuorvexTheme.palette.border
        }
        Item {
            id: body
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            TeamChatBlockedView {
                anchors.fill: parent
                visible: chatState.blocked
                chat: chatState
            }
            TeamChatRoomsView {
                anchors.fill: parent
                visible: !chatState.blocked && chatState.view === TeamChatSheetState.Rooms
                chat: chatState
            }
            TeamChatPickerView {
                anchors.fill: parent
                visible: !chatState.blocked && (chatState.view === TeamChatSheetState.People || chatState.view === TeamChatSheetState.Group)
                chat: chatState
            }
            TeamChatView {
                anchors.fill: parent
                visible: !chatState.blocked && chatState.view === TeamChatSheetState.Chat
                chat: chatState
                onMenuRequested: function (message, origin) { sheet.openMenu(message, origin); }
            }
        }

        // Declared after the views, so they go before it when the sheet is destroyed.
        TeamChatSheetState {
            id: chatState
            controller: sheet.controller
        }
    }
}
