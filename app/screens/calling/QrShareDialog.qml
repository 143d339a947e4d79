pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// A link or payload as a QR code on white, with "Copy Link" (the dialog stays open) and
// "Done".
B.Dialog {
    id: dialog
    objectName: "qrShareDialog"
    required property string payload
    property string subtitle: ""

    readonly property var palette: QuorvexTheme.palette

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    // The content is 300 wide.
    width: 340
    padding: 20

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Row {
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        spacing: 10
        QuorvexIcon { name: "qr_code"; size: 22; color: StatusTone.info; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "qrShareTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: 300 - 32
            text: dialog.title
            textFormat: Text.PlainText
            color: dialog.palette.text
            font.pixelSize: 18
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
    }

    contentItem: Column {
        width: 300
        spacing: 10
        Rectangle {
            objectName: "qrShareCodeBox"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 228
            height: 228
            radius: 16
            color: "#FFFFFF"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.08)
            QrCode {
                objectName: "qrShareCode"
                anchors.centerIn: parent
                // 200 px with a 10-px quiet margin around the modules.
                width: 200
                height: 200
                text: dialog.payload
                errorCorrection: "L"
                color: "#000000"
            }
        }
        Text {
            objectName: "qrShareSubtitle"
            visible: dialog.subtitle !== ""
            width: parent.width
            text: dialog.subtitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: dialog.palette.textSecondary
            font.pixelSize: 12
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 8
            TextButton {
                objectName: "qrShareCopy"
                text: "Copy Link"
                iconName: "copy"
                onClicked: {
                    if (UiKit.copyText(dialog.payload))
                        Sheets.showNotice(dialog.parent, "Copied QR payload to clipboard");
                }
            }
            FilledButton {
                objectName: "qrShareDone"
                text: "Done"
                onClicked: dialog.close()
            }
        }
    }
}
