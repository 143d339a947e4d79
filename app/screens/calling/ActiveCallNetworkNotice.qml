pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The network warning, in the warning tone; the overlay places it three times.
Rectangle {
    id: notice
    required property string text

    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: StatusTone.tint(StatusTone.warning, 0.12)
    border.width: 1
    border.color: StatusTone.tint(StatusTone.warning, 0.3)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 24
        spacing: 8
        QuorvexIcon {
            name: "network_check"
            size: 18
            color: StatusTone.warning
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "networkNoticeText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width - 26
            text: notice.text
            textFormat: Text.PlainText
            color: StatusTone.warning
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
