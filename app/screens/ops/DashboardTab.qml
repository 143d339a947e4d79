pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Home: the welcome card with what is waiting and the four shortcuts, the do-not-disturb
// and forwarding notices, and the newest calls. Showing it starts a full refresh.
Item {
    id: root
    objectName: "dashboardTab"
    required property QuorvexController controller
    required property int dialerTabIndex
    required property int reportsTabIndex
    // The shell's action: opens the call-handling sheet.
    required property var onForward

    // Sheets of other subsystems (`SheetCatalog`: the staff chat, the messages inbox, the
    // caller's CRM sheet), opened by whoever hosts the page.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias dashboard: tabState

    focus: true

    DashboardTabState {
        id: tabState
        controller: root.controller
    }
    Component.onCompleted: tabState.pageShown()

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    Flickable {
        id: scroll
        objectName: "dashboardScroll"
        anchors.fill: parent
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.min(560, root.width - 32)
            x: (root.width - width) / 2
            y: 16
            spacing: 14

            DashboardWelcomeCard {
                objectName: "welcomeCard"
                width: parent.width
                dashboard: tabState
                onCallRequested: root.controller.setSelectedTab(root.dialerTabIndex)
                onForwardRequested: root.onForward()
                onChatRequested: root.sheetRequested(SheetCatalog.TeamChat, {})
                onMessagesRequested: root.sheetRequested(SheetCatalog.MessagesInbox, {})
            }

            DashboardNotice {
                objectName: "dndNotice"
                visible: tabState.dndOn
                width: parent.width
                iconName: "do_not_disturb"
                message: "Do not disturb is on"
                action: "Turn off"
                tone: StatusTone.critical
                onActivated: tabState.toggleDnd()
            }
            DashboardNotice {
                objectName: "forwardNotice"
                visible: tabState.forwarding
                width: parent.width
                iconName: "phone_forwarded"
                message: tabState.forwardNotice
                action: "Change"
                tone: StatusTone.warning
                onActivated: root.onForward()
            }

            Item {
                width: parent.width
                height: seeAll.implicitHeight
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Recent calls"
                    textFormat: Text.PlainText
                    color: root.palette.text
                    font.pixelSize: 17
                    font.weight: Font.ExtraBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TextButton {
                    id: seeAll
                    objectName: "seeAllCalls"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "See all"
                    onClicked: root.controller.setSelectedTab(root.reportsTabIndex)
                }
            }
            PbxListCard {
                objectName: "recentCallsCard"
                visible: recentRows.count > 0
                width: parent.width
                Repeater {
                    id: recentRows
                    model: tabState.recentCalls
                    delegate: CallRow {
                        objectName: "dashboardCallRow"
                        onCallRequested: function (number, label) { tabState.callNumber(number, label); }
                        onOpenRequested: function (number, callId) {
                            root.sheetRequested(SheetCatalog.CrmCaller, { number: number, callUuid: callId });
                        }
                    }
                }
            }
            EmptyNote {
                objectName: "noCalls"
                visible: recentRows.count === 0
                width: parent.width
                iconName: "phone"
                iconSize: 48
                title: "No calls yet"
                message: "Calls you make and receive show up here."
            }
        }
    }

    PullToRefresh {
        flickable: scroll
        refreshing: tabState.refreshing
        onRefresh: tabState.refresh()
    }
}
