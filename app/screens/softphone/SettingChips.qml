pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A row of choice chips for one setting: the chip whose value is `current` is selected; a
// tap always reports its own value, also on the selected chip, and never unselects it.
Flow {
    id: chips
    property var choices: []
    property var current
    property color accent: QuorvexTheme.palette.accent
    signal chosen(var value)

    spacing: 8
    Repeater {
        model: chips.choices
        ChoiceChip {
            id: chip
            required property var modelData
            objectName: chips.objectName + "_" + String(chip.modelData.value)
            text: chip.modelData.label
            accent: chips.accent
            checkable: false
            checked: chip.modelData.value === chips.current
            onClicked: chips.chosen(chip.modelData.value)
        }
    }
}
