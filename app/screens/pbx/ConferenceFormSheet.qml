pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The conference sheet: a new conference room, or the edited one's name, PINs, size,
// recording and status, with its delete. Opened by `SheetCatalog.ConferenceForm` from
// the hub's conferences section and a room's row.
FormSheet {
    id: sheet
    objectName: "conferenceFormSheet"
    readonly property ConferenceFormSheetState form: ConferenceFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
    }
    formState: sheet.form

    submitLabel: sheet.form.buttonLabel
    busyLabel: "Saving..."
    submitTone: StatusTone.accent
    submitIcon: "hub"

    TenantPickerChips {
        objectName: "conferenceTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Room"
        Row {
            id: nameRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "conferenceName"
                width: (nameRow.width - nameRow.spacing) * 0.65
                label: "Room Name *"
                leadingIcon: "groups"
                text: sheet.form.name
                onTextChanged: sheet.form.name = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "conferenceNumber"
                width: (nameRow.width - nameRow.spacing) * 0.35
                label: "Room Ext *"
                // The edited room keeps its number: shown, not editable.
                enabled: !sheet.form.editing
                opacity: enabled ? 1 : 0.6
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.roomNumber
                onTextChanged: sheet.form.roomNumber = text
                onAccepted: sheet.form.save()
            }
        }
        Row {
            id: pinRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "conferenceMemberPin"
                width: (pinRow.width - pinRow.spacing) / 2
                label: "Member PIN"
                leadingIcon: "lock"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.memberPin
                onTextChanged: sheet.form.memberPin = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "conferenceModeratorPin"
                width: (pinRow.width - pinRow.spacing) / 2
                label: "Moderator PIN"
                leadingIcon: "key"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.moderatorPin
                onTextChanged: sheet.form.moderatorPin = text
                onAccepted: sheet.form.save()
            }
        }
        // Side by side, or one under the other where the label of the maximum would be cut.
        Flow {
            id: sizeRow
            readonly property bool stacked: width < 460
            width: parent.width
            spacing: 10
            LabeledTextField {
                id: maxField
                objectName: "conferenceMaxMembers"
                width: sheet.form.editing && !sizeRow.stacked ? (sizeRow.width - sizeRow.spacing) / 2 : sizeRow.width
                label: "Max Members (2-200)"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.maxMembers
                onTextChanged: sheet.form.maxMembers = text
                onAccepted: sheet.form.save()
            }
            FormDropdown {
                objectName: "conferenceStatus"
                visible: sheet.form.editing
                width: sizeRow.stacked ? sizeRow.width : (sizeRow.width - sizeRow.spacing) / 2
                label: "Status"
                boxHeight: maxField.input.height
                items: sheet.form.statusItems
                value: sheet.form.status
                onPicked: function (value) { sheet.form.status = value; }
            }
        }
        SwitchRow {
            objectName: "conferenceRecord"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Record Conference Audio"
            checkable: false
            checked: sheet.form.recordAudio
            onClicked: sheet.form.recordAudio = !sheet.form.recordAudio
        }
    }

    FormDeleteButton {
        objectName: "conferenceDelete"
        visible: sheet.form.editing
        what: "this conference room"
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
