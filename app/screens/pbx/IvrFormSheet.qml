pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The phone menu sheet: a new menu, or the edited one's name, on switch, greeting, waiting
// time and keys, with its delete. Opened by `SheetCatalog.IvrForm`.
FormSheet {
    id: sheet
    objectName: "ivrFormSheet"
    // The form's state; it outlives the fields, which read it until they go.
    readonly property IvrFormSheetState form: IvrFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
    }
    formState: sheet.form

    TenantPickerChips {
        objectName: "ivrTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Details"
        LabeledTextField {
            objectName: "menu_name"
            width: parent.width
            label: "Name"
            placeholder: "Main menu"
            leadingIcon: "tune"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "ivrMenuOn"
            visible: sheet.form.editing
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Menu is on"
            checkable: false
            checked: sheet.form.menuOn
            onClicked: sheet.form.menuOn = !sheet.form.menuOn
        }
    }

    FormGroup {
        title: "Greeting"
        LabeledTextField {
            objectName: "ivrSoundFile"
            width: parent.width
            label: "Sound file"
            leadingIcon: "library_music"
            helpText: "What callers hear first"
            text: sheet.form.soundFile
            onTextChanged: sheet.form.soundFile = text
            onAccepted: sheet.form.save()
        }
        Flow {
            objectName: "ivrRecordingChips"
            visible: sheet.form.recordingChips.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.form.recordingChips
                delegate: ChoiceChip {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "ivrRecording" + chip.index
                    text: chip.modelData.label
                    iconName: "play"
                    checkable: false
                    checked: sheet.form.soundFile === chip.modelData.value
                    onClicked: sheet.form.soundFile = chip.modelData.value
                }
            }
        }
        LabeledTextField {
            objectName: "ivrWait"
            width: parent.width
            label: "Wait for a key (seconds)"
            leadingIcon: "pause"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.waitText
            onTextChanged: sheet.form.waitText = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "Keys"
        Repeater {
            model: sheet.form.keys
            // Each card takes its key object from the row ("menuKey").
            delegate: IvrKeyCard {
                required property int index
                objectName: "keyCard" + index
                form: sheet.form
            }
        }
        OutlinedButton {
            objectName: "ivrAddKey"
            visible: sheet.form.canAddKey
            text: "Add a key"
            iconName: "dialpad"
            onClicked: sheet.form.addKey()
        }
    }

    FormDeleteButton {
        objectName: "ivrDelete"
        visible: sheet.form.editing
        label: "Delete phone menu"
        what: "this phone menu"
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
