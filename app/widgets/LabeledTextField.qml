pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A text field with its label inside the outline, an optional leading icon, an optional
// trailing button and the validator's text (or a help line) under it. The label rests in the field while it
// is empty and unfocused, and floats onto the outline otherwise.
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
    // A line under the field that says what it is for; the validator's text replaces it.
    property string helpText: ""
    property bool secret: false
    // A value is kept back (a stored password before the check that shows it): the empty
    // field shows a row of mask characters, so it looks filled while no text item holds it.
    property bool keptBack: false
    // The on-screen keyboard's kind (Qt.ImhDialableCharactersOnly for a number).
    property int inputHints: Qt.ImhNone
    // The platform's credential autofill hint; the desktop build has no autofill service.
    property string autofillHint: ""
    signal accepted()
    signal trailingClicked()

    readonly property var palette: QuorvexTheme.palette
    readonly property bool floating: input.activeFocus || input.text !== "" || input.preeditText !== "" || field.keptBack
    readonly property color outlineColor: field.errorText !== "" ? StatusTone.critical
                                        : input.activeFocus ? QuorvexTheme.current.fieldFocusBorder
                                        : QuorvexTheme.current.fieldBorder
    spacing: 4
    topPadding: 8 // room for the floated label above the outline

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
        // The hint shows only under a floated label, never behind a resting one.
        placeholderText: field.floating ? field.placeholder : ""
        placeholderTextColor: field.palette.textMuted
        color: field.palette.text
        selectionColor: field.palette.accent
        font.pixelSize: 15
        Accessible.name: field.label
        // Qt 6.4 withholds Accessible.name while the field hides its text; the kit's text
        // input interface reads this instead (widgets/accessibility.h).
        property string accessibleName: field.label
        onAccepted: field.accepted()
        // Unfocused, a text longer than the field shows from its start, not cut at the left.
        onTextChanged: if (!activeFocus) cursorPosition = 0
        onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: input.activeFocus ? 1.6 : 1
            border.color: field.outlineColor
        }
        Text {
            objectName: field.objectName + "KeptBack"
            visible: field.keptBack && !input.activeFocus && input.text === "" && input.preeditText === ""
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            text: input.passwordCharacter.repeat(12)
            textFormat: Text.PlainText
            color: field.palette.text
            font: input.font
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        // The gap in the outline behind the floated label.
        Rectangle {
            visible: field.floating && field.label !== ""
            x: fieldLabel.x - 4
            y: -1
            width: fieldLabel.width * fieldLabel.scale + 8
            height: 3
            color: QuorvexTheme.current.fieldFill
        }
        Text {
            id: fieldLabel
            objectName: field.objectName + "Label"
            x: input.leftPadding
            y: field.floating ? -height / 2 : (input.height - height) / 2
            width: Math.min(implicitWidth, input.width - input.leftPadding - input.rightPadding)
            text: field.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: field.errorText !== "" ? StatusTone.critical
                 : input.activeFocus ? QuorvexTheme.current.fieldFocusBorder : field.palette.textSecondary
            font.pixelSize: 15
            // Floated, it shrinks towards its start, keeping its middle on the outline.
            transformOrigin: Item.Left
            scale: field.floating ? 0.8 : 1
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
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
            // Tab reaches it after the text, as any other button.
            focusPolicy: Qt.StrongFocus
            Accessible.name: field.trailingTip
            Keys.onReturnPressed: trailing.clicked()
            Keys.onEnterPressed: trailing.clicked()
            onClicked: {
                const held = trailing.activeFocus;
                field.trailingClicked();
                // A button that went with what it did (a search cleared) hands the keyboard
                // back to the text.
                if (held && !trailing.visible)
                    input.forceActiveFocus(Qt.TabFocusReason);
            }
            contentItem: QuorvexIcon {
                name: field.trailingIcon
                size: 20
                color: field.palette.textSecondary
            }
            background: Item {
                FocusRing { shown: trailing.visualFocus; radius: 20 }
            }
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
        // Spoken as it appears (a field the check refused).
        Accessible.role: Accessible.Notification
        Accessible.name: text
    }

    Text {
        objectName: field.objectName + "Help"
        visible: field.errorText === "" && field.helpText !== ""
        width: field.width
        text: field.helpText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: field.palette.textSecondary
        font.pixelSize: 12
        leftPadding: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
