pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A chip that stands for one choice of several (checked = the choice in force).
AccessibleButton {
    id: chip
    objectName: "choiceChip"
    property color accent: QuorvexTheme.palette.accent
    property string iconName: ""
    readonly property var palette: QuorvexTheme.palette

    checkable: true
    // As wide chosen as not: the label is measured bold, so a choice never moves the chips
    // beside it under the pointer.
    implicitWidth: (chip.iconName !== "" ? 16 + 6 : 0) + Math.ceil(boldLabel.advanceWidth) + 24
    implicitHeight: 34
    Accessible.role: Accessible.RadioButton
    Accessible.name: chip.text
    // A chip that shows a choice made elsewhere (`checkable: false`) still says it is the one.
    accessibleCheckable: true
    accessibleChecked: chip.checked
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    // A chip in a row that scrolls sideways comes into view when the keyboard reaches it.
    onVisualFocusChanged: if (visualFocus) UiKit.reveal(chip)

    TextMetrics {
        id: boldLabel
        text: chip.text
        font.pixelSize: 13
        font.weight: Font.Bold
    }

    contentItem: Item {}
    background: Rectangle {
        radius: height / 2
        color: chip.checked ? StatusTone.tint(chip.accent, 0.12) : chip.palette.subtleFill
        border.width: 1
        border.color: chip.checked ? StatusTone.tint(chip.accent, 0.35) : chip.palette.border
        FocusRing { shown: chip.visualFocus; radius: height / 2 + 3; inset: -3 }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            QuorvexIcon {
                visible: chip.iconName !== ""
                name: chip.iconName
                size: 16
                color: chip.checked ? chip.accent : chip.palette.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: chip.text
                textFormat: Text.PlainText
                color: chip.checked ? chip.accent : chip.palette.textSecondary
                font.pixelSize: 13
                font.weight: chip.checked ? Font.Bold : Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
