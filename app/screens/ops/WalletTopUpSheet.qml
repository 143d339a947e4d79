pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// "+ Top Up Tenant Wallet": five amount chips, the amount and the ledger note, and Confirm
// Wallet Credit, which asks the biometric check of sensitive actions first. The page closes
// the sheet when the top-up answers and shows its text.
BottomSheet {
    id: sheet
    objectName: "walletTopUpSheet"
    required property QuorvexController controller
    required property tenantBilling tenant
    signal finished(string text)
    signal noticeRequested(string text)

    readonly property alias form: topUp

    WalletTopUpSheetState {
        id: topUp
        controller: sheet.controller
        tenant: sheet.tenant
        onFinished: function (text) { sheet.finished(text); }
        onNoticeRequested: function (text) { sheet.noticeRequested(text); }
    }
    onOpened: amountField.input.forceActiveFocus()

    Column {
        width: sheet.width
        bottomPadding: 22
        spacing: 14

        SheetHeader {
            width: parent.width
            title: "+ Top Up Tenant Wallet"
            subtitle: topUp.subtitle
        }
        Flow {
            objectName: "topUpChips"
            x: 20; width: parent.width - 40
            spacing: 8
            Repeater {
                model: BillingRules.amountChips()
                delegate: ChoiceChip {
                    id: chip
                    required property string modelData
                    objectName: "topUpChip_" + chip.modelData
                    checkable: false
                    text: "$" + chip.modelData
                    checked: topUp.amountText === chip.modelData
                    onClicked: topUp.chooseAmount(chip.modelData)
                }
            }
        }
        LabeledTextField {
            id: amountField
            objectName: "topUpAmount"
            x: 20; width: parent.width - 40
            label: "Credit Amount (USD)"
            placeholder: "250.00"
            inputHints: Qt.ImhFormattedNumbersOnly
            text: topUp.amountText
            errorText: topUp.amountProblem
            onTextChanged: topUp.amountText = amountField.text
            onAccepted: topUp.confirm()
        }
        LabeledTextField {
            id: noteField
            objectName: "topUpNote"
            x: 20; width: parent.width - 40
            label: "Ledger Reference / Note"
            text: topUp.note
            onTextChanged: topUp.note = noteField.text
            onAccepted: topUp.confirm()
        }
        FilledButton {
            objectName: "topUpConfirm"
            x: 20; width: parent.width - 40
            height: 48
            text: topUp.processing ? "Processing Top-Up..." : "Confirm Wallet Credit"
            enabled: !topUp.processing
            fill: StatusTone.good
            foreground: StatusTone.onTone(StatusTone.good)
            onClicked: topUp.confirm()
        }
    }
}
