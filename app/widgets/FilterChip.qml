pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A chip that switches one filter on or off; a check mark shows it is on.
B.AbstractButton {
    id: chip
    objectName: "filterChip"
    property color accent: QuorvexTheme.palette.accent
    readonly property var palette: QuorvexTheme.palette

    checkable: true
    // As wide on as off: the check mark's room and the bold label are kept while off, so
    // switching a chip never moves the chips beside it under the pointer.
    implicitWidth: 16 + 6 + Math.ceil(boldLabel.advanceWidth) + 24
    implicitHeight: 34
    Accessible.name: chip.text
    // Return and Enter work it as Space does.
    function activate() {
        if (chip.checkable)
            chip.toggle();
        chip.clicked();
    }
    Keys.onReturnPressed: chip.activate()
    Keys.onEnterPressed: chip.activate()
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
        radius: 10
        color: chip.checked ? StatusTone.tint(chip.accent, 0.12) : "transparent"
        border.width: 1
        border.color: chip.checked ? StatusTone.tint(chip.accent, 0.35) : chip.palette.border
        FocusRing { shown: chip.visualFocus; radius: 13; inset: -3 }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            QuorvexIcon {
                objectName: "filterChipCheck"
                visible: chip.checked
                name: "check"
                size: 16
                color: chip.accent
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
