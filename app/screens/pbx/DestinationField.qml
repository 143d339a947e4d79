pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Where a call goes: a dropdown over destination choices (a list of `destinationChoice`,
// from the kit's `destinationChoices`). A stored target no choice holds is offered as its
// own entry, so opening and saving a form never loses it; with nothing to offer the field
// says so instead.
Item {
    id: field
    required property string label
    property var choices: []
    property string value: ""
    property string helpText: ""
    signal picked(string value)

    readonly property var palette: QuorvexTheme.palette
    readonly property var items: PbxFormFields.destinationItems(field.choices, field.value)

    implicitWidth: 320
    implicitHeight: field.items.length === 0 ? empty.implicitHeight : dropdown.implicitHeight

    FormDropdown {
        id: dropdown
        objectName: field.objectName + "Dropdown"
        visible: field.items.length > 0
        width: field.width
        label: field.label
        items: field.items
        value: field.value
        helpText: field.helpText
        onPicked: function (value) { field.picked(value); }
    }

    Column {
        id: empty
        objectName: field.objectName + "Empty"
        visible: field.items.length === 0
        width: field.width
        spacing: 4
        Text {
            width: parent.width
            text: field.label
            textFormat: Text.PlainText
            color: field.palette.textMuted
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Text {
            objectName: field.objectName + "EmptyText"
            width: parent.width
            text: "Nothing to choose yet"
            textFormat: Text.PlainText
            color: field.palette.textSecondary
            font.pixelSize: 15
        }
        Text {
            visible: field.helpText !== ""
            width: parent.width
            text: field.helpText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: field.palette.textSecondary
            font.pixelSize: 12
        }
    }
}
