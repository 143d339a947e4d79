pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvex

// The title bar of a modal sheet; its close button closes the sheet it stands in. Two
// forms: the bar across the sheet (a 20 px title and the line under it, the close button
// at the sheet's edge), and the compact row a sheet puts inside its own margins
// (`compact`: an icon, a 17 px title and its line, what the sheet adds before the close
// button, all centred on one line).
Item {
    id: header
    required property string title
    property string subtitle: ""
    property bool compact: false
    // The compact row: the icon before the title (none when empty) and its colour.
    property string icon: ""
    property color iconColor: StatusTone.info
    // The compact row: the line under the title in a small fixed-width face (an id).
    property bool subtitleIsCode: false
    // The compact row: a round close action rather than a text button, and the room
    // between what the sheet adds and the close button.
    property bool roundClose: false
    property real trailingGap: 0
    // The compact row is at least this tall.
    property real minimumHeight: 0
    // The close button's name for tests, where a sheet over another has its own.
    property string closeName: "sheetHeaderClose"
    // What the compact row shows between the title and the close button (a pill, a refresh).
    default property alias trailing: trailingRow.data
    signal closeRequested()

    readonly property var palette: QuorvexTheme.palette
    readonly property Item closeControl: header.compact && header.roundClose ? roundCloseButton : closeButton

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
    implicitHeight: header.compact
        ? Math.max(header.minimumHeight, texts.implicitHeight, trailingRow.implicitHeight, header.closeControl.implicitHeight)
        : Math.max(texts.implicitHeight, closeButton.implicitHeight) + 8

    QuorvexIcon {
        id: glyph
        visible: header.compact && header.icon !== ""
        anchors.verticalCenter: parent.verticalCenter
        name: header.icon
        size: 20
        color: header.iconColor
    }

    Column {
        id: texts
        anchors.left: glyph.visible ? glyph.right : parent.left
        anchors.leftMargin: header.compact ? (glyph.visible ? 8 : 0) : 20
        anchors.right: header.compact ? trailingRow.left : header.closeControl.left
        anchors.rightMargin: header.compact ? 8 : 0
        anchors.top: header.compact ? undefined : parent.top
        anchors.verticalCenter: header.compact ? parent.verticalCenter : undefined
        spacing: header.compact ? 2 : 0
        Text {
            objectName: "sheetHeaderTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            color: header.palette.text
            font.pixelSize: header.compact ? 17 : 20
            font.weight: Font.ExtraBold
            // A long title ("Update Agent Presence • Ext 1002" on a narrow window) keeps its
            // end on a second line rather than losing it to an ellipsis; in the compact row
            // it takes one line.
            wrapMode: header.compact ? Text.NoWrap : Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: header.compact ? 1 : 2
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "sheetHeaderSubtitle"
            width: parent.width
            visible: text !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            color: header.subtitleIsCode ? header.palette.textMuted : header.palette.textSecondary
            font.pixelSize: header.subtitleIsCode ? 11 : 13
            font.family: header.subtitleIsCode ? "monospace" : Qt.application.font.family
            wrapMode: header.compact ? Text.NoWrap : Text.Wrap
            elide: header.compact ? Text.ElideRight : Text.ElideNone
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Row {
        id: trailingRow
        visible: header.compact
        anchors.right: header.closeControl.left
        anchors.rightMargin: children.length > 0 ? header.trailingGap : 0
        anchors.verticalCenter: parent.verticalCenter
    }

    TextButton {
        id: closeButton
        objectName: closeButton.visible ? header.closeName : ""
        visible: !(header.compact && header.roundClose)
        anchors.right: parent.right
        anchors.rightMargin: header.compact ? 0 : 8
        anchors.top: header.compact ? undefined : parent.top
        anchors.verticalCenter: header.compact ? parent.verticalCenter : undefined
        leftPadding: header.compact ? 8 : 12
        rightPadding: header.compact ? 8 : 12
        iconName: "close"
        iconSize: header.compact ? 18 : 22
        foreground: header.palette.textSecondary
        Accessible.name: "Close"
        ToolTip.visible: hovered
        ToolTip.delay: QuorvexTheme.current.tooltipDelay
        ToolTip.text: "Close"
        onClicked: header.close()
    }
    IconAction {
        id: roundCloseButton
        objectName: roundCloseButton.visible ? header.closeName : ""
        visible: header.compact && header.roundClose
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        tip: "Close"
        onClicked: header.close()
    }
}
