pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The confirmation before a destructive action. `finished` reports true only for the red action.
B.Dialog {
    id: dialog
    objectName: "confirmDeleteDialog"
    property string what: ""
    property string action: "Delete"
    property string warning: "This cannot be undone."
    property bool confirmed: false
    signal finished(bool confirmed)

    readonly property var palette: QuorvexTheme.palette

    modal: true
    // Takes the keyboard as it opens, also when the menu that asked closes after it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    // Sized by the window, not by the item that asked (a sheet's delete button is narrow).
    width: Math.min(400, (Overlay.overlay ? Overlay.overlay.width : 448) - 48)
    padding: 24

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        objectName: "confirmDeleteTitle"
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: UiKit.confirmDeleteTitle(dialog.action, dialog.what)
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 20
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    contentItem: Text {
        objectName: "confirmDeleteWarning"
        text: dialog.warning
        textFormat: Text.PlainText
        color: dialog.palette.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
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
                objectName: "confirmDeleteCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "confirmDeleteAction"
                text: dialog.action
                fill: StatusTone.critical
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
    // Gone with the page beneath it: that is no confirmation.
    Component.onDestruction: {
        if (!reported) {
            reported = true;
            finished(false);
        }
    }
}
