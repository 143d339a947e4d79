pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A payload shown as a QR code on white, with "Copy Link" and "Done".
SoftphoneDialog {
    id: dialog
    objectName: "provisionQrDialog"
    required property string payload
    property string subtitle: ""
    signal noticeRequested(string text)

    Text {
        objectName: "provisionQrSubtitle"
        width: parent.width
        text: dialog.subtitle
        textFormat: Text.PlainText
        color: dialog.palette.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 264)
        height: width
        radius: 12
        color: "#FFFFFF"
        QrCode {
            objectName: "provisionQrCode"
            anchors.fill: parent
            anchors.margins: 16
            text: dialog.payload
            color: "#000000"
        }
    }

    actions: [
        TextButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "provisionQrCopy"
            text: "Copy Link"
            iconName: "copy"
            onClicked: {
                UiKit.copyText(dialog.payload);
                dialog.noticeRequested("Copied to clipboard");
            }
        },
        FilledButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "provisionQrDone"
            text: "Done"
            onClicked: dialog.close()
        }
    ]
}
