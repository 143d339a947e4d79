pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The phone number sheet: a new number with its country code and monthly price, or the
// edited one's on switch; where its calls go; for the super administrator the price per
// incoming minute; with its delete. Opened by `SheetCatalog.DidForm`.
FormSheet {
    id: sheet
    objectName: "didFormSheet"
    // The form's state; it outlives the fields, which read it until they go.
    readonly property DidFormSheetState form: DidFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
    }
    formState: sheet.form

    TenantPickerChips {
        objectName: "didTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Number"
        visible: !sheet.form.editing
        LabeledTextField {
            objectName: "did_number"
            width: parent.width
            label: "Phone number"
            placeholder: "+14155550123"
            leadingIcon: "phone"
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.phoneNumber
            onTextChanged: sheet.form.phoneNumber = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "didCountryCode"
            width: parent.width
            label: "Country code"
            leadingIcon: "public"
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.countryCode
            onTextChanged: sheet.form.countryCode = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "didMonthly"
            width: parent.width
            label: "Monthly price ($)"
            leadingIcon: "business"
            inputHints: Qt.ImhFormattedNumbersOnly
            text: sheet.form.monthlyText
            onTextChanged: sheet.form.monthlyText = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "When someone calls"
        FormDropdown {
            objectName: "didRouting"
            width: parent.width
            label: "Send the call to"
            items: sheet.form.routingItems
            value: sheet.form.routingType
            onPicked: function (value) { sheet.form.routingType = value; }
        }
        DestinationField {
            objectName: "didTarget"
            visible: sheet.form.picksTarget
            width: parent.width
            label: "Which one"
            choices: sheet.form.targetChoices(sheet.form.routingType, sheet.form.revision)
            value: sheet.form.target
            onPicked: function (value) { sheet.form.target = value; }
        }
        LabeledTextField {
            objectName: "didAgentNumber"
            visible: sheet.form.typesAgent
            width: parent.width
            label: "Agent number"
            leadingIcon: "robot"
            helpText: "Leave empty to use your first agent"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.target
            onTextChanged: sheet.form.target = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "didOn"
            visible: sheet.form.editing
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Number is on"
            checkable: false
            checked: sheet.form.numberOn
            onClicked: sheet.form.numberOn = !sheet.form.numberOn
        }
    }

    FormGroup {
        title: "Billing"
        visible: sheet.form.showsBilling
        LabeledTextField {
            objectName: "didRate"
            width: parent.width
            label: "Price per incoming minute ($)"
            leadingIcon: "call_received"
            helpText: "Leave empty if incoming calls are free"
            inputHints: Qt.ImhFormattedNumbersOnly
            text: sheet.form.rateText
            onTextChanged: sheet.form.rateText = text
            onAccepted: sheet.form.save()
        }
    }

    FormDeleteButton {
        objectName: "didDelete"
        visible: sheet.form.editing
        label: "Delete number"
        what: "this number"
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
