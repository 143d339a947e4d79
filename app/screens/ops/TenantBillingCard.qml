pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One tenant on the billing page: its name, domain and counts with the billing-mode pill,
// the wallet, postpaid credit and daily cap, the month's budget use with its bar, and the
// top-up, ledger and (for the super administrator) allocation buttons.
Rectangle {
    id: card
    required property tenantBilling record
    required property bool superAdmin
    signal topUpRequested(tenantBilling record)
    signal ledgerRequested(tenantBilling record)
    signal allocateRequested(tenantBilling record)

    readonly property var palette: QuorvexTheme.palette
    readonly property bool postpaid: BillingRules.isPostpaid(record)
    readonly property real ratio: record.budgetUsageRatio
    readonly property color budgetTone: BillingRules.budgetTone(ratio)

    implicitHeight: column.implicitHeight + 32
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(names.implicitHeight, modePill.height)
            Column {
                id: names
                width: parent.width - modePill.width - 10
                spacing: 2
                Text {
                    objectName: "tenantName"
                    width: parent.width
                    text: card.record.companyName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.palette.text
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
                Text {
                    objectName: "tenantSubtitle"
                    width: parent.width
                    text: BillingRules.tenantSubtitle(card.record)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: card.palette.textSecondary
                    font.pixelSize: 12
                }
            }
            StatusPill {
                id: modePill
                objectName: "tenantMode"
                anchors.right: parent.right
                label: card.record.billingMode.toUpperCase()
                tone: card.postpaid ? StatusTone.accent : StatusTone.good
                icon: card.postpaid ? "credit_card" : "bolt"
            }
        }

        Rectangle {
            width: parent.width
            height: limits.implicitHeight + 24
            radius: 14
            color: card.palette.subtleFill
            border.width: 1
            border.color: card.palette.border
            Row {
                id: limits
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                readonly property real column: (width - 2 * spacing) / 3
                BillingMetric {
                    objectName: "tenantWallet"
                    width: limits.column
                    label: "Wallet Balance"
                    value: BillingRules.walletText(card.record)
                    tone: StatusTone.good
                }
                BillingMetric {
                    objectName: "tenantCredit"
                    width: limits.column
                    label: "Postpaid Credit"
                    value: BillingRules.creditText(card.record)
                    tone: card.postpaid ? StatusTone.accent : card.palette.textMuted
                }
                BillingMetric {
                    objectName: "tenantDailyCap"
                    width: limits.column
                    label: "Daily Spend Cap"
                    value: BillingRules.dailyCapText(card.record)
                    tone: StatusTone.outbound
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            // The amounts stand at the other end of the label's line when they fit, else
            // under it.
            Item {
                id: budgetHead
                readonly property bool oneLine: budgetLabel.implicitWidth + 12 + budgetValue.implicitWidth <= width
                width: parent.width
                height: oneLine ? Math.max(budgetLabel.height, budgetValue.height)
                                : budgetLabel.height + 2 + budgetValue.height
                Text {
                    id: budgetLabel
                    text: "Allocated Monthly Budget"
                    textFormat: Text.PlainText
                    color: card.palette.textSecondary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    id: budgetValue
                    objectName: "tenantBudget"
                    x: budgetHead.oneLine ? parent.width - width : 0
                    y: budgetHead.oneLine ? 0 : budgetLabel.height + 2
                    text: BillingRules.budgetLine(card.record)
                    textFormat: Text.PlainText
                    color: card.budgetTone
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
            }
            Rectangle {
                objectName: "tenantBudgetBar"
                width: parent.width
                height: 8
                radius: 4
                color: card.palette.border
                Rectangle {
                    objectName: "tenantBudgetFill"
                    width: parent.width * BillingRules.budgetFill(card.ratio)
                    height: parent.height
                    radius: 4
                    color: card.budgetTone
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            FilledButton {
                objectName: "tenantTopUp"
                text: "Top Up Wallet"
                iconName: "add"
                fill: StatusTone.good
                foreground: StatusTone.onTone(StatusTone.good)
                onClicked: card.topUpRequested(card.record)
            }
            OutlinedButton {
                objectName: "tenantLedger"
                text: "Transactions"
                iconName: "history"
                onClicked: card.ledgerRequested(card.record)
            }
            FilledButton {
                objectName: "tenantAllocate"
                visible: card.superAdmin
                text: "Allocate Budget & Limits"
                iconName: "tune"
                fill: StatusTone.tint(card.palette.accent, 0.14)
                foreground: card.palette.accent
                onClicked: card.allocateRequested(card.record)
            }
        }
    }
}
