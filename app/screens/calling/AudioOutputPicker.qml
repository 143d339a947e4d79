pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The audio outputs, fetched before the sheet opens: it opens itself once they are there
// (its catalogue row says so); the one in use carries a check mark. A choice closes the
// sheet, then routes the audio there.
BottomSheet {
    id: sheet
    objectName: "audioOutputPicker"
    required property QuorvexController controller
    readonly property alias picker: picker

    AudioOutputPickerState {
        id: picker
        controller: sheet.controller
        onReady: sheet.open()
    }
    Component.onCompleted: picker.load()

    Column {
        id: list
        width: parent.width
        bottomPadding: 12
        Text {
            x: 20
            width: parent.width - 40
            text: "Audio Output / Bluetooth"
            textFormat: Text.PlainText
            color: QuorvexTheme.palette.text
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            bottomPadding: 8
        }
        Repeater {
            model: picker.outputs
            delegate: PbxRow {
                id: outputRow
                required property var modelData
                objectName: "audioOutputRow"
                width: list.width
                title: outputRow.modelData.label
                subtitle: ""
                icon: outputRow.modelData.icon
                tapAction: function () {
                    const id = outputRow.modelData.id;
                    const label = outputRow.modelData.label;
                    sheet.close();
                    picker.choose(id, label);
                }
                QuorvexIcon {
                    objectName: "audioOutputChosen"
                    visible: outputRow.modelData.chosen
                    name: "check"
                    size: 20
                    color: StatusTone.good
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
