pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// What can be done with a message: reply to it, and delete it when it is the user's own.
BottomSheet {
    id: menu
    objectName: "teamChatMessageMenu"
    required property teamChatMessage message
    property bool own: false
    signal replyChosen()
    signal deleteChosen()
    maxWidth: 480

    Column {
        width: parent.width
        bottomPadding: 8
        TextButton {
            objectName: "teamChatMenuReply"
            width: parent.width
            leftPadding: 24
            labelAlignment: Qt.AlignLeft
            iconName: "reply"
            text: "Reply"
            foreground: QuorvexTheme.palette.text
            onClicked: {
                menu.replyChosen();
                menu.close();
            }
        }
        TextButton {
            objectName: "teamChatMenuDelete"
            visible: menu.own
            width: parent.width
            leftPadding: 24
            labelAlignment: Qt.AlignLeft
            iconName: "delete"
            text: "Delete"
            foreground: StatusTone.critical
            onClicked: {
                menu.deleteChosen();
                menu.close();
            }
        }
    }
}
