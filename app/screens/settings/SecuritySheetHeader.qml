pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvex

// The header row of an account-security sheet: a tinted icon, the title, what the sheet
// adds after it (a pill, a button) and the close button.
Item {
    id: header
    required property string title
    required property string icon
    property color tone: StatusTone.info
    default property alias trailing: extras.data
    signal closeRequested()

    readonly property var palette: QuorvexTheme.palette

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: 44

    QuorvexIcon {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        name: header.icon
        size: 24
        color: header.tone
    }
    Text {
        id: titleText
        objectName: "securitySheetTitle"
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, closeButton.x - extras.implicitWidth - x - 12)
        text: header.title
        textFormat: Text.PlainText
        color: header.palette.text
        font.pixelSize: 17
        font.weight: Font.ExtraBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Row {
        id: extras
        anchors.left: titleText.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
    TextButton {
        id: closeButton
        objectName: "securitySheetClose"
        anchors.right: parent.right
        anchors.rightMargin: -8
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 8
        rightPadding: 8
        iconName: "close"
        iconSize: 20
        foreground: header.palette.textSecondary
        Accessible.name: "Close"
        ToolTip.visible: hovered
        ToolTip.delay: QuorvexTheme.current.tooltipDelay
        ToolTip.text: "Close"
        onClicked: header.closeRequested()
    }
}
