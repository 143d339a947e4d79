pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A labelled text field with an optional leading icon, an optional trailing button and
// the validator's text under it.
Column {
    id: field
    property alias text: input.text
    property alias input: input
    property string label: ""
    property string placeholder: ""
    property string leadingIcon: ""
    property string trailingIcon: ""
    property string trailingTip: ""
    property string errorText: ""
    property bool secret: false
    // The on-screen keyboard's kind (Qt.ImhDialableCharactersOnly for a number).
    property int inputHints: Qt.ImhNone
    // The platform's credential autofill hint; the desktop build has no autofill service.
    property string autofillHint: ""
    signal accepted()
    signal trailingClicked()

    readonly property var palette: QuorvexTheme.palette
    spacing: 4

    Text {
        text: field.label
        textFormat: Text.PlainText
        color: field.palette.textSecondary
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    B.TextField {
        id: input
        objectName: field.objectName + "Input"
        width: field.width
        leftPadding: field.leadingIcon !== "" ? 42 : 14
        rightPadding: field.trailingIcon !== "" ? 46 : 14
        topPadding: 13
        bottomPadding: 13
        echoMode: field.secret ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.inputHints
        placeholderText: field.placeholder
        placeholderTextColor: field.palette.textMuted
        color: field.palette.text
        selectionColor: field.palette.accent
        font.pixelSize: 15
        Accessible.name: field.label
        onAccepted: field.accepted()
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: input.activeFocus ? 2 : 1
            border.color: field.errorText !== "" ? StatusTone.critical
                        : input.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
        }
        QuorvexIcon {
            visible: field.leadingIcon !== ""
            name: field.leadingIcon
            size: 20
            color: field.palette.textSecondary
            x: 13
            anchors.verticalCenter: parent.verticalCenter
        }
        B.ToolButton {
            id: trailing
            objectName: field.objectName + "Trailing"
            visible: field.trailingIcon !== ""
            width: 40
            height: 40
            x: input.width - width - 4
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            Accessible.name: field.trailingTip
            onClicked: field.trailingClicked()
            contentItem: QuorvexIcon {
                name: field.trailingIcon
                size: 20
                color: field.palette.textSecondary
            }
            background: Item {}
            ThemedToolTip {
                visible: trailing.hovered && field.trailingTip !== ""
                text: field.trailingTip
            }
        }
    }

    Text {
        objectName: field.objectName + "Error"
        visible: field.errorText !== ""
        width: field.width
        text: field.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: StatusTone.critical
        font.pixelSize: 12
        leftPadding: 12
    }
}
