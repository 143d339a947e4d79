pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Staff chat is not available: why, and a way to ask again.
Item {
    id: view
    objectName: "teamChatBlockedView"
    required property TeamChatSheetState chat
    readonly property var palette: QuorvexTheme.palette

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        QuorvexIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "forum"
            size: 40
            color: view.palette.textMuted
        }
        Text {
            objectName: "teamChatBlockedText"
            width: parent.width
            text: view.chat.blockedError
            textFormat: Text.PlainText
            color: view.palette.textSecondary
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        OutlinedButton {
            objectName: "teamChatTryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Try again"
            onClicked: view.chat.loadAll(false)
        }
    }
}
