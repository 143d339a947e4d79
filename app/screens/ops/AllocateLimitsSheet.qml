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
            leftPadding: 20
            rightPadding: 20
            bottomPadding: 22
            spacing: 14

            Item {
                width: parent.width - 40
                height: Math.max(header.implicitHeight, superPill.height)
                SheetHeader {
                    id: header
                    width: parent.width - superPill.width - 8
                    title: "Allocate Budget & Prepaid/Postpaid Limits"
                    subtitle: limits.subtitle
                }
                StatusPill {
                    id: superPill
                    objectName: "limitsSuperAdmin"
                    anchors.right: parent.right
                    anchors.rightMargin: 44
                    y: 6
                    label: "SUPER ADMIN"
                    tone: StatusTone.info
                }
            }
            Text {
                text: "Billing Settlement Mode"
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Row {
                objectName: "limitsModes"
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
                width: parent.width - 40
                label: "Allocated Monthly Budget Limit ($)"
                inputHints: Qt.ImhFormattedNumbersOnly
                text: limits.budgetText
                onTextChanged: limits.budgetText = budgetField.text
            }
            LabeledTextField {
                id: creditField
                objectName: "limitsCredit"
                width: parent.width - 40
                label: "Postpaid Credit Limit ($)"
                inputHints: Qt.ImhFormattedNumbersOnly
                helpText: limits.creditHelp
                text: limits.creditText
                onTextChanged: limits.creditText = creditField.text
            }
            LabeledTextField {
                id: dailyField
                objectName: "limitsDaily"
                width: parent.width - 40
                label: "Daily Spend Cap ($ / 24h Fraud Guard)"
                inputHints: Qt.ImhFormattedNumbersOnly
                text: limits.dailyText
                onTextChanged: limits.dailyText = dailyField.text
            }
            FilledButton {
                objectName: "limitsSave"
                width: parent.width - 40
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
