pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvex

// The title bar of a modal sheet; its close button closes the sheet it stands in.
Item {
    id: header
    required property string title
    property string subtitle: ""
    signal closeRequested()

    readonly property var palette: QuorvexTheme.palette

    function close() {
        header.closeRequested();
        for (let p = header.parent; p; p = p.parent) {
            if (typeof p.closeSheet === "function") {
                p.closeSheet();
                return;
            }
        }
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(texts.implicitHeight, closeButton.implicitHeight) + 8

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: closeButton.left
        anchors.top: parent.top
        Text {
            objectName: "sheetHeaderTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            color: header.palette.text
            font.pixelSize: 20
            font.weight: Font.ExtraBold
            // A long title ("Update Agent Presence • Ext 1002" on a narrow window) keeps its
            // end on a second line rather than losing it to an ellipsis.
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        Text {
            objectName: "sheetHeaderSubtitle"
            width: parent.width
            visible: text !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            color: header.palette.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    TextButton {
        id: closeButton
        objectName: "sheetHeaderClose"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.top: parent.top
        iconName: "close"
        iconSize: 22
        foreground: header.palette.textSecondary
        Accessible.name: "Close"
        ToolTip.visible: hovered
        ToolTip.delay: QuorvexTheme.current.tooltipDelay
        ToolTip.text: "Close"
        onClicked: header.close()
    }
}
