pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The wallet ledger: the transactions the controller held when the sheet opened, of one
// tenant or of all of them, newest as the service sent them.
BottomSheet {
    id: sheet
    objectName: "walletLedgerSheet"
    required property QuorvexController controller
    property string filterTenantId: ""
    property string tenantTitle: ""

    readonly property alias ledger: ledgerState

    WalletLedgerSheetState {
        id: ledgerState
        controller: sheet.controller
        filterTenantId: sheet.filterTenantId
        tenantTitle: sheet.tenantTitle
        Component.onCompleted: ledgerState.start()
    }

    Column {
        width: sheet.width
        height: (sheet.parent ? sheet.parent.height : 800) * 0.72
        spacing: 12

        SheetHeader {
            id: header
            width: parent.width
            title: ledgerState.title
        }
        StatusPill {
            id: entries
            objectName: "ledgerEntries"
            x: 20
            label: ledgerState.entriesPill
            tone: StatusTone.outbound
        }
        ListTooLargeNotice {
            x: 20
            width: parent.width - 40
            shown: ledgerState.listTooLarge
        }
        Text {
            objectName: "ledgerEmpty"
            visible: rows.count === 0 && !ledgerState.listTooLarge
            x: 20; width: parent.width - 40
            topPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: "No wallet transactions recorded for this filter yet."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: sheet.palette.textSecondary
            font.pixelSize: 14
        }
        ListView {
            id: rows
            objectName: "ledgerList"
            x: 20; width: parent.width - 40
            height: parent.height - y - 16
            clip: true
            spacing: 8
            reuseItems: true
            model: ledgerState.entries
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar {}
            delegate: PooledDelegate {
                id: entry
                required property walletTransaction record
                readonly property bool credit: entry.record.amount >= 0
                objectName: "ledgerRow"
                width: rows.width
                height: 64
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: sheet.palette.subtleFill
                    border.width: 1
                    border.color: sheet.palette.border
                }
                Rectangle {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 18
                    color: StatusTone.tint(entry.credit ? StatusTone.good : StatusTone.info, 0.14)
                    QuorvexIcon {
                        anchors.centerIn: parent
                        name: entry.credit ? "south_west" : "north_east"
                        size: 18
                        color: entry.credit ? StatusTone.good : StatusTone.info
                    }
                }
                Text {
                    objectName: "ledgerDescription"
                    x: 60
                    y: 12
                    width: parent.width - x - amount.width - 22
                    text: entry.record.description
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: sheet.palette.text
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "ledgerSubtitle"
                    x: 60
                    y: 34
                    width: parent.width - x - 14
                    text: BillingRules.ledgerSubtitle(entry.record)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: sheet.palette.textSecondary
                    font.pixelSize: 12
                }
                Text {
                    id: amount
                    objectName: "ledgerAmount"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    y: 11
                    text: BillingRules.ledgerAmount(entry.record.amount)
                    textFormat: Text.PlainText
                    color: entry.credit ? StatusTone.good : sheet.palette.text
                    font.pixelSize: 14
                    font.weight: Font.ExtraBold
                }
            }
        }
    }
}
