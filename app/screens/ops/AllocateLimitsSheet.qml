pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// "Allocate Budget & Prepaid/Postpaid Limits" (the super administrator's): the billing
// mode, the monthly budget, the postpaid credit line and the daily spend cap. The page
// closes the sheet when the save answers and shows its text.
BottomSheet {
    id: sheet
    objectName: "allocateLimitsSheet"
    required property QuorvexController controller
    required property tenantBilling tenant
    signal finished(string text)

    readonly property alias form: limits

    AllocateLimitsSheetState {
        id: limits
        controller: sheet.controller
        tenant: sheet.tenant
        onFinished: function (text) { sheet.finished(text); }
        onRefused: function (field) {
            const refused = field === "budget" ? budgetField : field === "credit" ? creditField : dailyField;
            refused.input.forceActiveFocus();
        }
    }

    Flickable {
        id: scroll
        width: sheet.width
        height: Math.min(content.implicitHeight, (sheet.parent ? sheet.parent.height * 0.92 : 800) - 48)
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: content
            width: sheet.width
            bottomPadding: 22
            spacing: 14

            SheetHeader {
                width: parent.width
                title: "Allocate Budget & Prepaid/Postpaid Limits"
                subtitle: limits.subtitle
            }
            StatusPill {
                objectName: "limitsSuperAdmin"
                x: 20
                label: "SUPER ADMIN"
                tone: StatusTone.info
            }
            Text {
                x: 20
                text: "Billing Settlement Mode"
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Row {
                objectName: "limitsModes"
                x: 20
                spacing: 8
                ChoiceChip {
                    objectName: "limitsMode_prepaid"
                    checkable: false
                    text: "PREPAID"
                    iconName: "account_balance_wallet"
                    checked: limits.mode === "prepaid"
                    onClicked: limits.chooseMode("prepaid")
                }
                ChoiceChip {
                    objectName: "limitsMode_postpaid"
                    checkable: false
                    text: "POSTPAID"
                    iconName: "credit_card"
                    checked: limits.mode === "postpaid"
                    onClicked: limits.chooseMode("postpaid")
                }
            }
            LabeledTextField {
                id: budgetField
                objectName: "limitsBudget"
                x: 20; width: parent.width - 40
                label: "Allocated Monthly Budget Limit ($)"
                inputHints: Qt.ImhFormattedNumbersOnly
                text: limits.budgetText
                errorText: limits.budgetProblem
                onTextChanged: limits.budgetText = budgetField.text
                onAccepted: limits.save()
            }
            LabeledTextField {
                id: creditField
                objectName: "limitsCredit"
                x: 20; width: parent.width - 40
                label: "Postpaid Credit Limit ($)"
                inputHints: Qt.ImhFormattedNumbersOnly
                helpText: limits.creditHelp
                text: limits.creditText
                errorText: limits.creditProblem
                onTextChanged: limits.creditText = creditField.text
                onAccepted: limits.save()
            }
            LabeledTextField {
                id: dailyField
                objectName: "limitsDaily"
                x: 20; width: parent.width - 40
                label: "Daily Spend Cap ($ / 24h Fraud Guard)"
                inputHints: Qt.ImhFormattedNumbersOnly
                text: limits.dailyText
                errorText: limits.dailyProblem
                onTextChanged: limits.dailyText = dailyField.text
                onAccepted: limits.save()
            }
            FilledButton {
                objectName: "limitsSave"
                x: 20; width: parent.width - 40
                height: 48
                text: limits.saving ? "Updating Billing Policy..." : "Save Budget & Credit Limits"
                enabled: !limits.saving
                fill: StatusTone.info
                foreground: StatusTone.onTone(StatusTone.info)
                onClicked: limits.save()
            }
        }
    }
}
