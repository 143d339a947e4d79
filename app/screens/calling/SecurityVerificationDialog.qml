pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The call's media security as it stood when the dialog opened: the short authentication
// code, signalling, transport, cipher, codec and both DTLS fingerprints.
B.Dialog {
    id: dialog
    objectName: "securityVerificationDialog"
    required property QuorvexController controller
    readonly property var palette: QuorvexTheme.palette

    SecurityVerificationDialogState {
        id: security
        controller: dialog.controller
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    padding: 22

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Row {
        topPadding: 22
        leftPadding: 22
        spacing: 10
        QuorvexIcon { name: "shield_check"; size: 22; color: StatusTone.good; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "End-to-End Media Security"
            textFormat: Text.PlainText
            color: dialog.palette.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
    }

    contentItem: Column {
        spacing: 6
        Text {
            objectName: "securityCode"
            width: parent.width
            text: security.codeLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: StatusTone.good
            font.pixelSize: 15
            font.weight: Font.Bold
            bottomPadding: 6
        }
        Repeater {
            model: security.lines
            delegate: Text {
                id: line
                required property string modelData
                objectName: "securityLine"
                width: parent.width
                text: line.modelData
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: dialog.palette.textSecondary
                font.pixelSize: 13
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + 16
        TextButton {
            id: closeButton
            objectName: "securityClose"
            anchors.right: parent.right
            anchors.rightMargin: 14
            text: "Close"
            onClicked: dialog.close()
        }
    }
}
