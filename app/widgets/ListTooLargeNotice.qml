pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Said where a list is shown when the service's last answer for it was too large to read
// (over the largest answer read): the list keeps what it held before, if anything.
Rectangle {
    id: notice
    objectName: "listTooLargeNotice"
    property bool shown: false
    readonly property string text: "The list is too large to load"
    readonly property var palette: QuorvexTheme.palette

    visible: shown
    implicitHeight: visible ? line.implicitHeight + 20 : 0
    radius: 12
    color: StatusTone.tint(StatusTone.warning, 0.12)
    border.width: 1
    border.color: StatusTone.tint(StatusTone.warning, 0.4)
    // Read out as it appears.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: notice.text

    QuorvexIcon {
        id: glyph
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "warning"
        size: 18
        color: StatusTone.warning
    }
    Text {
        id: line
        objectName: "listTooLargeText"
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: notice.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: notice.palette.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
