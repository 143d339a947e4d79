pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The question before the AI kill switch is engaged. `finished` reports true only for
// "Engage Kill Switch"; Cancel, Escape and a press outside report false.
B.Dialog {
    id: dialog
    objectName: "aiKillSwitchDialog"
    property bool confirmed: false
    signal finished(bool confirmed)

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    // Fixed from the window's width alone: the wrapped text's height must not feed back into it.
    readonly property real textWidth: Math.min(420, (parent ? parent.width : 420) - 48) - 48
    width: dialog.textWidth + 48
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: "Engage AI Kill Switch?"
        textFormat: Text.PlainText
        color: QuorvexTheme.palette.text
        font.pixelSize: 20
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    // The text wraps within the dialog's width, which is set, never taken from it.
    contentItem: Item {
        implicitWidth: dialog.textWidth
        implicitHeight: warning.implicitHeight
        Text {
            id: warning
            width: dialog.textWidth
            text: "Every incoming AI call will bypass AI and route straight to a human until you release the kill switch."
            textFormat: Text.PlainText
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            TextButton {
                objectName: "aiKillSwitchCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "aiKillSwitchEngage"
                text: "Engage Kill Switch"
                fill: StatusTone.critical
                foreground: StatusTone.onTone(StatusTone.critical)
                onClicked: {
                    dialog.confirmed = true;
                    dialog.close();
                }
            }
        }
    }

    property bool reported: false
    onClosed: {
        reported = true;
        finished(confirmed);
    }
    // Gone with the sheet beneath it: that is no confirmation.
    Component.onDestruction: {
        if (!reported) {
            reported = true;
            finished(false);
        }
    }
}
