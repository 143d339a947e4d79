pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A labelled single-line field of the add-contact dialog.
Column {
    id: field
    property string label: ""
    property string iconName: ""
    property alias text: input.text
    property alias inputHints: input.inputMethodHints
    readonly property alias input: input
    readonly property var palette: QuorvexTheme.palette
    spacing: 4
    Text {
        text: field.label
        textFormat: Text.PlainText
        color: field.palette.textSecondary
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    B.TextField {
        id: input
        objectName: field.objectName + "Input"
        width: field.width
        height: 42
        leftPadding: field.iconName !== "" ? 38 : 12
        color: field.palette.text
        selectionColor: field.palette.accent
        font.pixelSize: 14
        Accessible.name: field.label
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: input.activeFocus ? 1.6 : 1
            border.color: input.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
        }
        QuorvexIcon {
            visible: field.iconName !== ""
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 18
            color: field.palette.textSecondary
        }
    }
}
