pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The blocked-number sheet: a number or prefix blocked for calls in, out or both. Opened by
// `SheetCatalog.BlacklistForm` from the hub's blocked-numbers section.
FormSheet {
    id: sheet
    objectName: "blacklistFormSheet"
    required property QuorvexController controller
    readonly property BlacklistFormSheetState form: BlacklistFormSheetState {
        controller: sheet.controller
        onFinished: function (message) { sheet.finished(message); }
    }

    title: sheet.form.title
    submitLabel: sheet.form.submitLabel
    busyLabel: "Blocking..."
    submitTone: StatusTone.critical
    submitIcon: "do_not_disturb"
    saving: sheet.form.saving
    error: sheet.form.problem
    onSubmit: sheet.form.save()

    TenantPickerChips {
        objectName: "blacklistTenantChips"
        visible: sheet.form.showsTenantChips && sheet.form.tenants.count > 0
        companies: sheet.form.tenants
        selected: sheet.form.tenant
        onPicked: function (tenantId) { sheet.form.tenant = tenantId; }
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
