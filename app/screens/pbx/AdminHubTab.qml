pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The administrators' "PBX" home: the live-calls card, tiles to the set-up pages and rows
// to reports, billing and More. It fetches nothing as it shows; a pull refreshes all.
Item {
    id: root
    objectName: "adminHubTab"
    required property QuorvexController controller
    // The shell's action: selects a tab by its `WorkspaceTab` index.
    required property var onSelectTab

    readonly property alias home: homeState

    focus: true

    AdminHubTabState {
        id: homeState
        controller: root.controller
    }

    // The sub-pages it selects, by their `WorkspaceTab` index.
    readonly property int liveCallsTab: 3
    readonly property int billingTab: 4
    readonly property int extensionsTab: 5
    readonly property int reportsTab: 6
    readonly property int phoneNumbersTab: 9
    readonly property int callRoutingTab: 10
    readonly property int queuesTab: 11
    readonly property int moreTab: 12

    function select(tab: int) { root.onSelectTab(tab); }

    Rectangle {
        anchors.fill: parent
        color: QuorvexTheme.palette.background
    }

    Flickable {
        id: scroll
        objectName: "adminHubScroll"
        anchors.fill: parent
        // Always scrollable, so a short page still pulls to refresh.
        contentHeight: Math.max(column.height + 16 + 32, height + 1)
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.max(0, Math.min(560, root.width - 32))
            x: (root.width - width) / 2
            y: 16

            LiveCallsCard {
                objectName: "liveCallsCard"
                width: parent.width
                liveCount: homeState.liveCount
                countLine: homeState.liveLine
                onActivated: root.select(root.liveCallsTab)
            }

            AdminHeading {
                width: parent.width
                text: "Set up"
            }
            Row {
                id: firstPair
                width: parent.width
                spacing: 12
                readonly property real tileWidth: (width - spacing) / 2
                readonly property real tileHeight: Math.max(extensionsTile.implicitHeight, numbersTile.implicitHeight)
                AdminTile {
                    id: extensionsTile
                    objectName: "extensionsTile"
                    width: firstPair.tileWidth
                    height: firstPair.tileHeight
                    icon: "badge"
                    tone: StatusTone.info
                    title: "Extensions"
                    subtitle: homeState.extensionsLine
                    onActivated: root.select(root.extensionsTab)
                }
                AdminTile {
                    id: numbersTile
                    objectName: "numbersTile"
                    width: firstPair.tileWidth
                    height: firstPair.tileHeight
                    icon: "public"
                    tone: StatusTone.good
                    title: "Phone numbers"
                    subtitle: homeState.numbersLine
                    onActivated: root.select(root.phoneNumbersTab)
                }
            }
            Item {
                width: 1
                height: 12
            }
            Row {
                id: secondPair
                width: parent.width
                spacing: 12
                readonly property real tileWidth: (width - spacing) / 2
                readonly property real tileHeight: Math.max(routingTile.implicitHeight, queuesTile.implicitHeight)
                AdminTile {
                    id: routingTile
                    objectName: "routingTile"
                    width: secondPair.tileWidth
                    height: secondPair.tileHeight
                    icon: "alt_route"
                    tone: StatusTone.accent
                    title: "Call routing"
                    subtitle: "Menus, hours, blocking"
                    onActivated: root.select(root.callRoutingTab)
                }
                AdminTile {
                    id: queuesTile
                    objectName: "queuesTile"
                    width: secondPair.tileWidth
                    height: secondPair.tileHeight
                    icon: "groups"
                    tone: StatusTone.warning
                    title: "Queues & groups"
                    subtitle: "Teams and conferences"
                    onActivated: root.select(root.queuesTab)
                }
            }

            AdminHeading {
                width: parent.width
                text: "Manage"
            }
            PbxListCard {
                width: parent.width
                PbxRow {
                    objectName: "reportsRow"
                    title: "Reports"
                    subtitle: "Call history and recordings"
                    icon: "insights"
                    accent: StatusTone.outbound
                    tapAction: function () { root.select(root.reportsTab); }
                }
                PbxRow {
                    objectName: "billingRow"
                    title: "Billing"
                    subtitle: "Wallet and top-ups"
                    icon: "wallet"
                    accent: StatusTone.good
                    tapAction: function () { root.select(root.billingTab); }
                }
                PbxRow {
                    objectName: "moreRow"
                    title: "More"
                    subtitle: "AI tools and web dashboard"
                    icon: "sparkle"
                    accent: StatusTone.accent
                    tapAction: function () { root.select(root.moreTab); }
                }
            }
        }
    }

    PullToRefresh {
        flickable: scroll
        refreshing: homeState.refreshing
        onRefresh: homeState.refresh()
    }
}
