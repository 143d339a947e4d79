pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A text of several lines in a form: its label on the outline, as the kit's dropdown has
// it, and `lines` lines high. Tab leaves it for the next control.
Column {
    id: field
    required property string label
    property alias text: area.text
    property int lines: 2

    readonly property var palette: QuorvexTheme.palette

    spacing: 4
    topPadding: 8 // room for the label on the outline

    B.TextArea {
        id: area
        objectName: field.objectName + "Input"
        width: field.width
        height: Math.max(implicitHeight, field.lines * 21 + topPadding + bottomPadding)
        leftPadding: 14
        rightPadding: 14
        topPadding: 13
        bottomPadding: 13
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: field.palette.text
        selectionColor: field.palette.accent
        font.pixelSize: 15
        Accessible.name: field.label
        KeyNavigation.priority: KeyNavigation.BeforeItem
        Keys.onTabPressed: function (event) {
            const next = area.nextItemInFocusChain(true);
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason);
            event.accepted = true;
        }
        Keys.onBacktabPressed: function (event) {
            const previous = area.nextItemInFocusChain(false);
            if (previous)
                previous.forceActiveFocus(Qt.BacktabFocusReason);
            event.accepted = true;
        }
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: area.activeFocus ? 1.6 : 1
            border.color: area.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
            Rectangle {
                x: caption.x - 4
                y: -1
                width: caption.width + 8
                height: 3
                color: QuorvexTheme.current.fieldFill
            }
            Text {
                id: caption
                objectName: field.objectName + "Label"
                x: 14
                y: -height / 2
                width: Math.min(implicitWidth, area.width - 28)
                text: field.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: area.activeFocus ? QuorvexTheme.current.fieldFocusBorder : field.palette.textSecondary
                font.pixelSize: 12
            }
        }
    }
}
