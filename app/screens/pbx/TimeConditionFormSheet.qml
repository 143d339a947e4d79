pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The opening-hours sheet: a named weekly schedule in a time zone, where calls go while open
// and while closed, and the holiday override. Opened by
// `SheetCatalog.TimeConditionForm` from the hub's opening-hours section.
FormSheet {
    id: sheet
    objectName: "timeConditionFormSheet"
    readonly property TimeConditionFormSheetState form: TimeConditionFormSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Saving..."
    submitIcon: "timer"

    TenantPickerChips {
        objectName: "hoursTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Hours"
        Row {
            id: nameRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "hoursName"
                width: (nameRow.width - nameRow.spacing) * 0.55
                label: "Rule Name *"
                text: sheet.form.name
                onTextChanged: sheet.form.name = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "hoursTimezone"
                width: (nameRow.width - nameRow.spacing) * 0.45
                label: "Timezone"
                inputHints: Qt.ImhNoAutoUppercase
                text: sheet.form.timezone
                onTextChanged: sheet.form.timezone = text
                onAccepted: sheet.form.save()
            }
        }
        LabeledTextField {
            objectName: "hoursSchedule"
            width: parent.width
            label: "Schedule (e.g. Mon-Fri 09:00-18:00)"
            leadingIcon: "timer"
            text: sheet.form.schedule
            onTextChanged: sheet.form.schedule = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "Where calls go"
        Row {
            id: openRow
            width: parent.width
            spacing: 10
            FormDropdown {
                objectName: "hoursOpenType"
                width: (openRow.width - openRow.spacing) * 0.45
                label: "Open Dest"
                boxHeight: openTargetField.input.height
                items: sheet.form.openItems
                value: sheet.form.openType
                onPicked: function (value) { sheet.form.openType = value; }
            }
            LabeledTextField {
                id: openTargetField
                objectName: "hoursOpenTarget"
                width: (openRow.width - openRow.spacing) * 0.55
                label: "Open Target"
                text: sheet.form.openTarget
                onTextChanged: sheet.form.openTarget = text
                onAccepted: sheet.form.save()
            }
        }
        Row {
            id: closedRow
            width: parent.width
            spacing: 10
            FormDropdown {
                objectName: "hoursClosedType"
                width: (closedRow.width - closedRow.spacing) * 0.45
                label: "Closed Dest"
                boxHeight: closedTargetField.input.height
                items: sheet.form.closedItems
                value: sheet.form.closedType
                onPicked: function (value) { sheet.form.closedType = value; }
            }
            LabeledTextField {
                id: closedTargetField
                objectName: "hoursClosedTarget"
                width: (closedRow.width - closedRow.spacing) * 0.55
                label: "Closed Target"
                text: sheet.form.closedTarget
                onTextChanged: sheet.form.closedTarget = text
                onAccepted: sheet.form.save()
            }
        }
        SwitchRow {
            objectName: "hoursHoliday"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Enable Holiday Mode Override"
            accent: StatusTone.warning
            checkable: false
            checked: sheet.form.holidayMode
            onClicked: sheet.form.holidayMode = !sheet.form.holidayMode
        }
    }
}
