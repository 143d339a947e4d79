pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The do-not-disturb chip of the app bar: "DND" in red while on, "Available" in green while
// off; a press toggles it through the controller.
AccessibleButton {
    id: chip
    objectName: "dndChip"
    required property WorkspaceShellState shellState

    readonly property bool on: shellState.dndEnabled
    readonly property color tone: on ? StatusTone.critical : StatusTone.good

    checkable: false
    hoverEnabled: true
    activeFocusOnTab: true
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36
    Accessible.role: Accessible.Button
    accessibleCheckable: true
    accessibleChecked: on
    Accessible.name: shellState.dndAccessibleName
    onClicked: shellState.toggleDnd()
    Keys.onReturnPressed: shellState.toggleDnd()
    Keys.onEnterPressed: shellState.toggleDnd()

    background: Rectangle {
        radius: height / 2
        color: StatusTone.tint(chip.tone, chip.down ? 0.20 : chip.hovered ? 0.16 : 0.12)
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? chip.tone : StatusTone.tint(chip.tone, 0.35)
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            QuorvexIcon {
                objectName: "dndChipIcon"
                name: chip.on ? "do_not_disturb" : "check_circle"
                size: 16
                color: chip.tone
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "dndChipLabel"
                text: chip.shellState.dndLabel
                textFormat: Text.PlainText
                color: chip.tone
                font.pointSize: 12.5 * 0.75
                font.weight: Font.ExtraBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    ThemedToolTip {
        visible: chip.hovered
        text: chip.shellState.dndTooltip
    }
}
