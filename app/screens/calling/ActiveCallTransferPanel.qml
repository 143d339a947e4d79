pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvex

// Warm consult, blind transfer and the way to a three-way merge: four quick-consult
// chips, the target field and the two buttons. The field keeps its text after either.
Rectangle {
    id: panel
    objectName: "transferPanel"
    required property ActiveCallOverlayState overlayState

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: content.implicitHeight + 28
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        Text {
            width: parent.width
            text: "Warm Consult, Blind Transfer & 3-Way Merge"
            textFormat: Text.PlainText
            color: panel.palette.text
            font.pixelSize: 14
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: panel.overlayState.quickConsults
                delegate: ChoiceChip {
                    id: chip
                    required property var modelData
                    objectName: "quickConsult_" + chip.modelData.number
                    checkable: false
                    text: chip.modelData.text
                    accent: StatusTone.outbound
                    iconName: "phone_forwarded"
                    onClicked: panel.overlayState.quickConsult(chip.modelData.number)
                }
            }
        }
        LabeledTextField {
            id: targetField
            objectName: "transferTargetField"
            width: parent.width
            label: "Transfer target"
            placeholder: "Extension or External Number (e.g. 1002)"
            leadingIcon: "phone"
            inputHints: Qt.ImhDialableCharactersOnly
            Component.onCompleted: targetField.text = panel.overlayState.transferTarget
            onTextChanged: panel.overlayState.transferTarget = targetField.text
            Connections {
                target: panel.overlayState
                // A chip fills the field.
                function onChanged() {
                    if (targetField.text !== panel.overlayState.transferTarget)
                        targetField.text = panel.overlayState.transferTarget;
                }
            }
        }
        RowLayout {
            width: parent.width
            spacing: 8
            FilledButton {
                objectName: "warmConsultButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: panel.overlayState.consultButtonText
                fill: StatusTone.outbound
                foreground: "#FFFFFF"
                enabled: !panel.overlayState.hasConsultCall
                onClicked: panel.overlayState.warmConsult()
            }
            OutlinedButton {
                objectName: "blindTransferButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Blind Transfer"
                onClicked: panel.overlayState.blindTransfer()
            }
        }
        Text {
            objectName: "consultLimitNotice"
            visible: panel.overlayState.consultLimitNotice !== ""
            width: parent.width
            text: panel.overlayState.consultLimitNotice
            textFormat: Text.PlainText
            color: StatusTone.warning
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }
}
