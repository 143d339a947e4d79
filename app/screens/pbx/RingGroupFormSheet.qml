pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The ring group sheet: a new group, or the edited one's name, members in ring order,
// strategy, ring time and where an unanswered call goes, with its delete. Opened by
// `SheetCatalog.RingGroupForm`.
FormSheet {
    id: sheet
    objectName: "ringGroupFormSheet"
    // The form's state; it outlives the fields, which read it until they go.
    readonly property RingGroupFormSheetState form: RingGroupFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
    }
    formState: sheet.form

    TenantPickerChips {
        objectName: "ringGroupTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Details"
        LabeledTextField {
            objectName: "group_name"
            width: parent.width
            label: "Name"
            placeholder: "Sales"
            leadingIcon: "groups"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "ringGroupNumber"
            visible: !sheet.form.editing
            width: parent.width
            label: "Group number"
            leadingIcon: "dialpad"
            helpText: "Dial this to ring the group"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.number
            onTextChanged: sheet.form.number = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "Who rings"
        ExtensionPicker {
            objectName: "ringGroupMembers"
            extensions: sheet.form.people(sheet.form.revision)
            selected: sheet.form.members
            onSelectionEdited: function (selection) { sheet.form.members = selection; }
        }
        FormDropdown {
            objectName: "ringGroupStrategy"
            width: parent.width
            label: "How to ring them"
            items: sheet.form.strategyItems
            value: sheet.form.strategy
            onPicked: function (value) { sheet.form.strategy = value; }
        }
        LabeledTextField {
            objectName: "ringGroupRingTime"
            width: parent.width
            label: "Ring for (seconds)"
            leadingIcon: "timer"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.ringTimeText
            onTextChanged: sheet.form.ringTimeText = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "If nobody answers"
        FormDropdown {
            objectName: "ringGroupFallback"
            width: parent.width
            label: "Then"
            items: sheet.form.fallbackItems
            value: sheet.form.fallbackType
            onPicked: function (value) { sheet.form.fallbackType = value; }
        }
        DestinationField {
            objectName: "ringGroupTarget"
            visible: sheet.form.showsTarget
            width: parent.width
            label: sheet.form.targetLabel
            choices: sheet.form.targetChoices(sheet.form.fallbackType, sheet.form.revision)
            value: sheet.form.fallbackTarget
            helpText: "If you leave this empty, the call just ends."
            onPicked: function (value) { sheet.form.fallbackTarget = value; }
        }
    }

    FormDeleteButton {
        objectName: "ringGroupDelete"
        visible: sheet.form.editing
        label: "Delete ring group"
        what: "this ring group"
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
