pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The recording sheet: an audio prompt with its category, source, script, file path and
// length. Opened by `SheetCatalog.RecordingForm` from the hub's audio section.
FormSheet {
    id: sheet
    objectName: "recordingFormSheet"
    readonly property RecordingFormSheetState form: RecordingFormSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Saving..."
    submitIcon: "library_music"

    TenantPickerChips {
        objectName: "recordingTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Prompt"
        LabeledTextField {
            objectName: "recordingName"
            width: parent.width
            label: "Recording Name *"
            leadingIcon: "library_music"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        Row {
            id: kindRow
            width: parent.width
            spacing: 10
            FormDropdown {
                objectName: "recordingCategory"
                width: (kindRow.width - kindRow.spacing) / 2
                label: "Category"
                items: sheet.form.categoryItems
                value: sheet.form.category
                onPicked: function (value) { sheet.form.category = value; }
            }
            FormDropdown {
                objectName: "recordingSource"
                width: (kindRow.width - kindRow.spacing) / 2
                label: "Source"
                items: sheet.form.sourceItems
                value: sheet.form.source
                onPicked: function (value) { sheet.form.source = value; }
            }
        }
        FormTextArea {
            objectName: "recordingScript"
            width: parent.width
            label: "TTS Script / Prompt Description"
            text: sheet.form.script
            onTextChanged: sheet.form.script = text
        }
        Row {
            id: fileRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "recordingPath"
                width: (fileRow.width - fileRow.spacing) * 0.72
                label: "Audio File Path (PROMPTS_DIR)"
                inputHints: Qt.ImhNoAutoUppercase
                text: sheet.form.audioPath
                onTextChanged: sheet.form.audioPath = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "recordingLength"
                width: (fileRow.width - fileRow.spacing) * 0.28
                label: "Sec"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.length
                onTextChanged: sheet.form.length = text
                onAccepted: sheet.form.save()
            }
        }
    }
}
