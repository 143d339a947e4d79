pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The "More" page: rows that open the AI and operations consoles, the company creation
// sheet and the web dashboard. It fetches nothing.
Item {
    id: root
    objectName: "pbxMoreTab"
    required property QuorvexController controller

    // The consoles, opened by whoever hosts the page (`SheetCatalog`).
    signal sheetRequested(int sheet, var args)

    readonly property alias more: moreState

    focus: true

    PbxMoreTabState {
        id: moreState
        controller: root.controller
    }

    function request(sheet: int, args: var): var {
        return function () { root.sheetRequested(sheet, args); };
    }

    Rectangle {
        anchors.fill: parent
        color: QuorvexTheme.palette.background
    }

    Flickable {
        id: scroll
        objectName: "pbxMoreScroll"
        anchors.fill: parent
        contentHeight: column.height + 16 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.max(0, Math.min(560, root.width - 32))
            x: (root.width - width) / 2
            y: 16

            AdminHeading {
                width: parent.width
                text: "AI tools"
                first: true
            }
            PbxListCard {
                width: parent.width
                PbxRow {
                    objectName: "aiApprovalsRow"
                    title: "AI approvals & handoffs"
                    subtitle: "Approve AI actions, leads and kill switch"
                    icon: "shield"
                    accent: StatusTone.accent
                    tapAction: root.request(SheetCatalog.AiControl, {})
                }
                PbxRow {
                    objectName: "aiAgentsRow"
                    title: "AI voice agents"
                    subtitle: "Agents that answer your calls"
                    icon: "robot"
                    accent: StatusTone.accent
                    tapAction: root.request(SheetCatalog.AdvancedOps, { startSegment: 1 })
                }
                PbxRow {
                    objectName: "aiOrderDeskRow"
                    title: "AI order desk"
                    subtitle: "Menus and orders for your business type"
                    icon: "rocket"
                    accent: StatusTone.accent
                    tapAction: root.request(SheetCatalog.VendorAiStudio, {})
                }
            }

            AdminHeading {
                width: parent.width
                text: "System"
            }
            PbxListCard {
                width: parent.width
                PbxRow {
                    objectName: "moderatorRow"
                    title: "Conference moderator"
                    subtitle: "Manage people in a live conference"
                    icon: "record_voice_over"
                    accent: StatusTone.info
                    tapAction: root.request(SheetCatalog.AdvancedOps, { startSegment: 0 })
                }
                PbxRow {
                    objectName: "healthRow"
                    visible: moreState.isSuperAdmin
                    title: "System health & audit"
                    subtitle: "Platform status and audit log"
                    icon: "monitor_heart"
                    accent: StatusTone.info
                    tapAction: root.request(SheetCatalog.AdvancedOps, { startSegment: 2 })
                }
                PbxRow {
                    objectName: "addCompanyRow"
                    visible: moreState.isSuperAdmin
                    title: "Add company"
                    subtitle: "Create a new company phone system"
                    icon: "storefront"
                    accent: StatusTone.info
                    tapAction: root.request(SheetCatalog.CreateTenant, {})
                }
                PbxRow {
                    objectName: "webDashboardRow"
                    title: "Web dashboard"
                    subtitle: "Every setting, in your browser"
                    icon: "web"
                    accent: StatusTone.info
                    tapAction: function () { moreState.openWebDashboard(); }
                }
            }
        }
    }
}
