pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// A floating message at the bottom of the window in the inverse colours of the page; it
// closes by itself after the notice time. A tone colours a leading bar.
B.Popup {
    id: notice
    objectName: "floatingNotice"
    property string message: ""
    property var tone: null
    property string actionLabel: ""
    // Room kept free under it (a bottom navigation bar).
    property real bottomClearance: 0
    signal actionTriggered()

    parent: Overlay.overlay
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    width: parent ? Math.min(parent.width - 32, 560) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 - bottomClearance : 0
    padding: 14
    leftPadding: tone !== null ? 24 : 14

    onOpened: timer.restart()

    Timer {
        id: timer
        objectName: "floatingNoticeTimer"
        interval: UiTiming.floatingNotice
        onTriggered: notice.close()
    }

    background: Rectangle {
        radius: QuorvexTheme.current.snackRadius
        color: QuorvexTheme.current.snackBackground
        Rectangle {
            visible: notice.tone !== null
            width: 4
            height: parent.height - 16
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            radius: 2
            color: notice.tone !== null ? notice.tone : "transparent"
        }
    }

    contentItem: Row {
        spacing: 12
        Text {
            objectName: "floatingNoticeText"
            width: notice.availableWidth - (action.visible ? action.width + 12 : 0)
            text: notice.message
            textFormat: Text.PlainText
            color: QuorvexTheme.current.snackText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
            // A screen reader speaks a notification as it shows.
            Accessible.role: Accessible.Notification
            Accessible.name: text
        }
        TextButton {
            id: action
            visible: notice.actionLabel !== ""
            text: notice.actionLabel
            foreground: QuorvexTheme.current.snackAction
            anchors.verticalCenter: parent.verticalCenter
            onClicked: {
                notice.actionTriggered();
                notice.close();
            }
        }
    }
}
