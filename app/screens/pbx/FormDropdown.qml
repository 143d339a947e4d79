pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A dropdown of a form: its label on the outline, the items ({"value", "label"}, as the
// kit's rules make them), the value picked (none selected while it matches no item) and an
// optional help line. It keeps no selection of its own: a pick is told through `picked`,
// and the box shows `value` as the sheet's state has it.
Column {
    id: field
    required property string label
    property var items: []
    property string value: ""
    property string helpText: ""
    // The box's height: a text field's beside it in a row of a quick sheet.
    property real boxHeight: 50
    signal picked(string value)

    readonly property var palette: QuorvexTheme.palette
    // Another label, value or list of items makes it another dropdown.
    readonly property string identity: PbxFormFields.destinationIdentity(field.label, field.value, field.items)
    readonly property int selectedIndex: PbxFormFields.indexOfValue(field.items, field.value)

    spacing: 4
    topPadding: 8 // room for the label on the outline

    B.ComboBox {
        id: box
        objectName: field.objectName + "Box"
        width: field.width
        height: field.boxHeight
        model: field.items
        textRole: "label"
        valueRole: "value"
        currentIndex: field.selectedIndex
        displayText: field.selectedIndex >= 0 ? field.items[field.selectedIndex].label : ""
        leftPadding: 14
        rightPadding: 40
        font.pixelSize: 15
        Accessible.name: field.label
        // Qt 6.4 gives a combo box no press action of its own.
        Accessible.onPressAction: box.popup.open()
        onActivated: function (index) {
            // The state's value moves the box; the box does not keep the pick itself.
            box.currentIndex = Qt.binding(function () { return field.selectedIndex; });
            const picked = field.items[index].value;
            if (picked !== "")
                field.picked(picked);
        }

        contentItem: Text {
            objectName: field.objectName + "Text"
            text: box.displayText
            textFormat: Text.PlainText
            // The value in force, as a combo box's child: what a screen reader says after the label.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: field.palette.text
            font.pixelSize: 15
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
        }
        indicator: QuorvexIcon {
            x: box.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            name: box.popup.visible ? "expand_less" : "expand_more"
            size: 20
            color: field.palette.textSecondary
        }
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: box.activeFocus ? 1.6 : 1
            border.color: box.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
            // The label sits on the outline, in a gap of the field's fill.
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
                width: Math.min(implicitWidth, box.width - 28)
                text: field.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: box.activeFocus ? QuorvexTheme.current.fieldFocusBorder : field.palette.textSecondary
                font.pixelSize: 12
            }
        }
        delegate: B.ItemDelegate {
            id: option
            required property int index
            required property var modelData
            objectName: field.objectName + "Option" + index
            width: box.width
            height: 44
            highlighted: box.highlightedIndex === option.index
            contentItem: Text {
                text: option.modelData.label
                textFormat: Text.PlainText
                color: option.index === field.selectedIndex ? field.palette.accent : field.palette.text
                font.pixelSize: 15
                font.weight: option.index === field.selectedIndex ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: option.highlighted || option.hovered ? field.palette.subtleFill : "transparent"
            }
        }
        popup: B.Popup {
            y: box.height + 4
            width: box.width
            implicitHeight: Math.min(list.contentHeight + 12, 320)
            padding: 6
            contentItem: ListView {
                id: list
                objectName: field.objectName + "List"
                clip: true
                model: box.popup.visible ? box.delegateModel : null
                currentIndex: box.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollIndicator.vertical: B.ScrollIndicator {}
            }
            background: Rectangle {
                radius: 12
                color: QuorvexTheme.current.dialogBackground
                border.width: 1
                border.color: field.palette.border
            }
        }
    }

    Text {
        objectName: field.objectName + "Help"
        visible: field.helpText !== ""
        width: field.width
        leftPadding: 12
        text: field.helpText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: field.palette.textSecondary
        font.pixelSize: 12
    }
}
