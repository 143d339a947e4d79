pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The company sheet: a new tenant company with its SIP domain, billing type, opening
// wallet and limits. Opened by `SheetCatalog.CreateTenant` from the More page's
// add-company row.
FormSheet {
    id: sheet
    objectName: "createTenantSheet"
    readonly property CreateTenantSheetState form: CreateTenantSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Creating..."
    submitIcon: "business"

    FormGroup {
        title: "Company"
        LabeledTextField {
            objectName: "tenantCompanyName"
            width: parent.width
            label: "Company Name *"
            leadingIcon: "business"
            text: sheet.form.companyName
            onTextChanged: sheet.form.companyName = text
            onAccepted: sheet.form.save()
        }
        // Side by side, or one under the other where the domain's label would not fit.
        Flow {
            id: domainRow
            readonly property bool stacked: width < 460
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "tenantDomain"
                width: domainRow.stacked ? domainRow.width : (domainRow.width - domainRow.spacing) * 0.6
                label: "SIP Domain * (e.g. acme.quorvex.cloud)"
                inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: sheet.form.domain
                onTextChanged: sheet.form.domain = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "tenantSubdomain"
                width: domainRow.stacked ? domainRow.width : (domainRow.width - domainRow.spacing) * 0.4
                label: "Subdomain *"
                inputHints: Qt.ImhNoAutoUppercase
                text: sheet.form.subdomain
                onTextChanged: sheet.form.subdomain = text
                onAccepted: sheet.form.save()
            }
        }
    }

    FormGroup {
        title: "Billing"
        Row {
            spacing: 8
            ChoiceChip {
                objectName: "tenantPrepaid"
                text: "Prepaid"
                checkable: false
                checked: sheet.form.billingType === "prepaid"
                onClicked: sheet.form.billingType = "prepaid"
            }
            ChoiceChip {
                objectName: "tenantPostpaid"
                text: "Postpaid"
                checkable: false
                checked: sheet.form.billingType === "postpaid"
                onClicked: sheet.form.billingType = "postpaid"
            }
        }
        Row {
            id: limitsRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "tenantWallet"
                width: (limitsRow.width - 2 * limitsRow.spacing) / 3
                label: "Wallet ($)"
                inputHints: Qt.ImhFormattedNumbersOnly
                text: sheet.form.wallet
                onTextChanged: sheet.form.wallet = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "tenantMaxExtensions"
                width: (limitsRow.width - 2 * limitsRow.spacing) / 3
                label: "Max Ext"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.maxExtensions
                onTextChanged: sheet.form.maxExtensions = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "tenantChannels"
                width: (limitsRow.width - 2 * limitsRow.spacing) / 3
                label: "Channels"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.channels
                onTextChanged: sheet.form.channels = text
                onAccepted: sheet.form.save()
            }
        }
    }
}
