pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The frame of the softphone sheet's dialogs: a title, the body, and the actions at the
// bottom right. Escape and a press outside close it as Cancel does.
B.Dialog {
    id: dialog
    property string heading: ""
    default property alias body: content.data
    property alias actions: buttons.data
    readonly property var palette: QuorvexTheme.palette

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (Overlay.overlay ? Overlay.overlay.width : 520) - 32)
    padding: 24
    focus: true

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        objectName: "softphoneDialogTitle"
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: dialog.heading
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 20
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
    contentItem: Column {
        id: content
        spacing: 12
    }
    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 8
        }
    }
}
