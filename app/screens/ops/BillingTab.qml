pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The Billing page: totals over every tenant with the ledger of all transactions, the
// billing-mode chips, and one card per tenant with its wallet, credit, daily cap and the
// month's budget use; from a card the wallet top-up, the tenant's ledger and, for the super
// administrator, the allocation of budget and limits.
Item {
    id: root
    objectName: "billingTab"
    required property QuorvexController controller

    readonly property var palette: QuorvexTheme.palette
    readonly property alias billing: tabState
    readonly property real cardWidth: Math.min(760, width - 32)

    focus: true
    clip: true

    BillingTabState {
        id: tabState
        controller: root.controller
    }
    Component.onCompleted: tabState.pageShown()

    // A notice over the page, clear of whatever stands under the page (the bottom bar).
    function notify(text, tone) {
        const notice = Sheets.showNotice(root, text, tone);
        if (notice)
            notice.bottomClearance = Math.max(0, root.Window.height - root.mapToItem(null, 0, root.height).y);
    }
    // A sheet whose write went through closes and leaves its message on the page.
    function openForm(sheet, tenant) {
        const form = Sheets.open(sheet, root, { controller: root.controller, tenant: tenant });
        if (!form)
            return null;
        form.finished.connect(function (text) {
            form.close();
            if (text !== "")
                root.notify(text);
        });
        return form;
    }
    function openTopUpSheet(tenant) {
        const sheet = root.openForm(SheetCatalog.WalletTopUp, tenant);
        if (sheet)
            sheet.noticeRequested.connect(function (text) { root.notify(text, StatusTone.warning); });
        return sheet;
    }
    function openLedgerSheet(filterTenantId, tenantTitle) {
        return Sheets.open(SheetCatalog.WalletLedger, root,
                           { controller: root.controller, filterTenantId: filterTenantId, tenantTitle: tenantTitle });
    }
    function openAllocateLimitsSheet(tenant) {
        return root.openForm(SheetCatalog.AllocateLimits, tenant);
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    // The summary and the chips scroll with the cards, above the first one (beside
    // the view rather than in it, where Qt 6.4 would not let a press reach them).
    Item {
        id: listHeader
        y: list.originY - list.topMargin - list.contentY
        z: 1
        visible: y + height > 0
        width: list.width
        height: headerColumn.implicitHeight + 30
        Column {
            id: headerColumn
            x: (list.width - root.cardWidth) / 2
            y: 16
            width: root.cardWidth
            spacing: 14

            Rectangle {
                objectName: "billingSummary"
                width: parent.width
                height: summary.implicitHeight + 32
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: summary
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14
                    Flow {
                        width: parent.width
                        spacing: 10
                        // The pill stands level with the button's middle.
                        Item {
                            width: realtimePill.width
                            height: ledgerButton.height
                            StatusPill {
                                id: realtimePill
                                objectName: "billingRealtimePill"
                                anchors.verticalCenter: parent.verticalCenter
                                label: "REAL-TIME RATING & LEDGER"
                                tone: StatusTone.good
                                dot: true
                            }
                        }
                        OutlinedButton {
                            id: ledgerButton
                            objectName: "billingLedgerSheet"
                            text: "Ledger Sheet"
                            iconName: "receipt_long"
                            onClicked: root.openLedgerSheet("", "")
                        }
                    }
                    Flow {
                        id: metrics
                        width: parent.width
                        spacing: 16
                        // Three in a row when they fit, else one under the other.
                        readonly property real metricWidth: width >= 520 ? (width - 2 * spacing) / 3 : width
                        BillingMetric {
                            objectName: "billingLiquidity"
                            width: metrics.metricWidth
                            large: true
                            label: "Total Wallet Liquidity"
                            value: tabState.liquidity
                            tone: StatusTone.good
                        }
                        BillingMetric {
                            objectName: "billingSpend"
                            width: metrics.metricWidth
                            large: true
                            label: "Monthly Spend / Allocated"
                            value: tabState.spendOverAllocated
                            tone: StatusTone.info
                        }
                        BillingMetric {
                            objectName: "billingPlans"
                            width: metrics.metricWidth
                            large: true
                            label: "Active Plans"
                            value: tabState.activePlans
                            tone: StatusTone.outbound
                        }
                    }
                }
            }

            ListTooLargeNotice {
                width: parent.width
                shown: tabState.tenantsTooLarge
            }

            Row {
                objectName: "billingFilters"
                spacing: 8
                Repeater {
                    model: BillingRules.filterWords()
                    delegate: ChoiceChip {
                        id: chip
                        required property string modelData
                        objectName: "billingFilter_" + chip.modelData
                        checkable: false
                        text: chip.modelData
                        checked: tabState.billingModeFilter === chip.modelData
                        onClicked: tabState.setBillingModeFilter(chip.modelData)
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "billingList"
        anchors.fill: parent
        model: tabState.tenants
        spacing: 12
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        clip: true
        reuseItems: true
        cacheBuffer: 600
        B.ScrollBar.vertical: B.ScrollBar {}
        onContentYChanged: Qt.callLater(root.orderRows)
        onCountChanged: Qt.callLater(root.orderRows)

        topMargin: listHeader.height
        bottomMargin: 24
        // The header keeps showing at the top as it grows to its laid-out height.
        onTopMarginChanged: if (contentY <= originY) contentY = originY - topMargin

        delegate: PooledDelegate {
            id: slot
            required property tenantBilling record
            width: list.width
            height: tenantCard.implicitHeight
            TenantBillingCard {
                id: tenantCard
                objectName: "tenantCard_" + slot.record.id
                x: (list.width - root.cardWidth) / 2
                width: root.cardWidth
                record: slot.record
                superAdmin: tabState.isSuperAdmin
                onTopUpRequested: function (record) { root.openTopUpSheet(record); }
                onLedgerRequested: function (record) { root.openLedgerSheet(record.id, record.companyName); }
                onAllocateRequested: function (record) { root.openAllocateLimitsSheet(record); }
            }
        }

    }

    // Tab visits the cards in their order, whichever delegates the view made or reused.
    function orderRows() { UiKit.orderByPosition(list.contentItem); }

    PullToRefresh {
        flickable: list
        refreshing: tabState.refreshing
        onRefresh: tabState.refresh()
    }
}
