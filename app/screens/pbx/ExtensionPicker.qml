pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Picks extensions where the order they are picked in matters (ring order, agents): one
// chip per extension (a list of `pbxExtension`), then each picked number that is no
// extension; a marked chip is appended to the selection, an unmarked one leaves it with the
// others in their order. With more than one picked, the order shows under the chips.
Column {
    id: picker
    property var extensions: []
    property list<string> selected: []
    signal selectionEdited(var selection)

    readonly property var palette: QuorvexTheme.palette
    readonly property var entries: PbxFormFields.pickerEntries(picker.extensions, picker.selected)
    // The chips without their marks: a toggle leaves this list as it was, so the chips stay
    // (and the keyboard on the one it worked) and only their marks change.
    readonly property var chips: picker.entries.map(function (entry) { return { number: entry.number, text: entry.text }; })
    readonly property string orderLine: PbxFormFields.pickerOrderLine(picker.selected)

    width: parent ? parent.width : implicitWidth
    spacing: 6

    Text {
        objectName: "extensionPickerEmpty"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: picker.entries.length === 0
        width: picker.width
        text: "No extensions yet. Add one first."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: picker.palette.textSecondary
        font.pixelSize: 14
    }

    Flow {
        width: picker.width
        spacing: 8
        // 4 px between the rows of chips, 8 between chips.
        Repeater {
            model: picker.chips
            delegate: Item {
                id: slot
                required property var modelData
                readonly property bool marked: picker.selected.indexOf(slot.modelData.number) >= 0
                width: Math.min(chip.implicitWidth, picker.width)
                height: chip.implicitHeight - 4
                FilterChip {
                    id: chip
                    objectName: "pick_" + slot.modelData.number
                    width: slot.width
                    text: slot.modelData.text
                    checked: slot.marked
                    checkable: false
                    onClicked: picker.selectionEdited(PbxFormFields.pickerToggled(picker.selected, slot.modelData.number,
                                                                                  !slot.marked))
                }
            }
        }
    }

    Text {
        objectName: "extensionPickerOrder"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: picker.orderLine !== ""
        width: picker.width
        text: picker.orderLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: picker.palette.textSecondary
        font.pixelSize: 12
    }
}
