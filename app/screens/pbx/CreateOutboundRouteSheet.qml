pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The outbound route sheet: a dial route with its prefix, primary and backup trunks, digit
// changes, caller ID and PIN requirement. Opened by
// `SheetCatalog.OutboundRouteForm` from the hub's outgoing-routes section.
FormSheet {
    id: sheet
    objectName: "createOutboundRouteSheet"
    readonly property CreateOutboundRouteSheetState form: CreateOutboundRouteSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Saving..."
    submitIcon: "call_made"

    TenantPickerChips {
        objectName: "routeTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Route"
        LabeledTextField {
            objectName: "routeName"
            width: parent.width
            label: "Route Name *"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        Row {
            id: prefixRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "routePrefix"
                width: (prefixRow.width - prefixRow.spacing) * 0.65
                label: "Dial Prefix (e.g. +, 9, +44)"
                inputHints: Qt.ImhDialableCharactersOnly
                text: sheet.form.dialPrefix
                onTextChanged: sheet.form.dialPrefix = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "routePriority"
                width: (prefixRow.width - prefixRow.spacing) * 0.35
                label: "Priority"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.priority
                onTextChanged: sheet.form.priority = text
                onAccepted: sheet.form.save()
            }
        }
    }

    FormGroup {
        title: "Trunks and digits"
        Row {
            id: trunkRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "routePrimaryTrunk"
                width: (trunkRow.width - trunkRow.spacing) / 2
                label: "Primary Trunk"
                inputHints: Qt.ImhNoAutoUppercase
                text: sheet.form.primaryTrunk
                onTextChanged: sheet.form.primaryTrunk = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "routeBackupTrunk"
                width: (trunkRow.width - trunkRow.spacing) / 2
                label: "Backup Trunk"
                inputHints: Qt.ImhNoAutoUppercase
                text: sheet.form.backupTrunk
                onTextChanged: sheet.form.backupTrunk = text
                onAccepted: sheet.form.save()
            }
        }
        Row {
            id: digitRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "routeStripDigits"
                width: (digitRow.width - digitRow.spacing) / 2
                label: "Strip Digits"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.stripDigits
                onTextChanged: sheet.form.stripDigits = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "routePrepend"
                width: (digitRow.width - digitRow.spacing) / 2
                label: "Prepend"
                inputHints: Qt.ImhDialableCharactersOnly
                text: sheet.form.prepend
                onTextChanged: sheet.form.prepend = text
                onAccepted: sheet.form.save()
            }
        }
        LabeledTextField {
            objectName: "routeCallerId"
            width: parent.width
            label: "Outbound Caller ID (optional)"
            leadingIcon: "phone"
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.outboundCid
            onTextChanged: sheet.form.outboundCid = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "routePin"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Require Outbound PIN Code"
            checkable: false
            checked: sheet.form.pinRequired
            onClicked: sheet.form.pinRequired = !sheet.form.pinRequired
        }
    }
}
