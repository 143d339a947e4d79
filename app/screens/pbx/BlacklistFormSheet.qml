pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The blocked-number sheet: a number or prefix blocked for calls in, out or both. Opened by
// `SheetCatalog.BlacklistForm` from the hub's blocked-numbers section.
FormSheet {
    id: sheet
    objectName: "blacklistFormSheet"
    readonly property BlacklistFormSheetState form: BlacklistFormSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Blocking..."
    submitTone: StatusTone.critical
    submitIcon: "do_not_disturb"

    TenantPickerChips {
        objectName: "blacklistTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Rule"
        LabeledTextField {
            objectName: "blacklistNumber"
            width: parent.width
            label: "Number or Prefix * (e.g. +1900)"
            leadingIcon: "phone"
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.numberOrPrefix
            onTextChanged: sheet.form.numberOrPrefix = text
            onAccepted: sheet.form.save()
        }
        FormDropdown {
            objectName: "blacklistDirection"
            width: parent.width
            label: "Direction"
            items: sheet.form.directionItems
            value: sheet.form.direction
            onPicked: function (value) { sheet.form.direction = value; }
        }
        LabeledTextField {
            objectName: "blacklistReason"
            width: parent.width
            label: "Reason"
            text: sheet.form.reason
            onTextChanged: sheet.form.reason = text
            onAccepted: sheet.form.save()
        }
    }
}
