pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// AI control and approvals: the tool actions AI agents ask to run (administrators), the
// calls they handed to a human with each caller's brief, the leads and orders they took,
// and the live-voice readiness with the super administrator's kill switch. Results show
// in the flash line under the header.
BottomSheet {
    id: sheet
    objectName: "aiControlSheet"
    required property QuorvexController controller
    property int initialTab: 0
    // Where notices of the sheet would show; the flash line says everything here.
    property Item noticeHost: null
    // The popup's own child, not its content's: it goes after the views that read it.
    readonly property AiControlSheetState form: AiControlSheetState {
        id: form
        controller: sheet.controller
        tabIndex: sheet.initialTab
    }

    maxWidth: 760
    implicitHeight: parent ? parent.height * 0.9 : 720

    Component.onCompleted: form.refresh()

    Item {
        id: frame
        width: parent.width
        height: parent.height

        Column {
            id: top
            x: 18
            width: parent.width - 36
            spacing: 12

            // Header: shield, title and line, kill switch badge, refresh and close.
            Item {
                width: parent.width
                height: Math.max(44, headerTexts.implicitHeight)
                Rectangle {
                    id: mark
                    width: 44; height: 44; radius: 14
                    anchors.verticalCenter: parent.verticalCenter
                    color: StatusTone.tint(StatusTone.accent, 0.14)
                    QuorvexIcon { anchors.centerIn: parent; name: "shield"; size: 22; color: StatusTone.accent }
                }
                Column {
                    id: headerTexts
                    anchors.left: mark.right
                    anchors.leftMargin: 12
                    anchors.right: killBadge.visible ? killBadge.left : refreshButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "aiControlTitle"
                        width: parent.width
                        text: "AI Control & Approvals"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pointSize: 16.5 * 0.75
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: "Approvals, warm handoff screen-pop & live AI readiness"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pointSize: 12.5 * 0.75
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                AiBadge {
                    id: killBadge
                    objectName: "aiKillSwitchBadge"
                    visible: form.hasReadiness && form.killSwitchEngaged
                    anchors.right: refreshButton.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    label: "KILL SWITCH ON"
                    tone: StatusTone.critical
                }
                TextButton {
                    id: refreshButton
                    objectName: "aiControlRefresh"
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "refresh"
                    foreground: QuorvexTheme.palette.textSecondary
                    enabled: !form.loading
                    Accessible.name: "Refresh"
                    onClicked: form.refresh()
                    ThemedToolTip { visible: refreshButton.hovered; text: "Refresh" }
                }
                TextButton {
                    id: closeButton
                    objectName: "aiControlClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "close"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: "Close"
                    onClicked: sheet.close()
                    ThemedToolTip { visible: closeButton.hovered; text: "Close" }
                }
            }

            Rectangle {
                objectName: "aiFlash"
                visible: form.flashText !== ""
                readonly property color tone: form.flashIsError ? StatusTone.critical : StatusTone.good
                width: parent.width
                height: visible ? flashText.implicitHeight + 20 : 0
                radius: 12
                color: StatusTone.tint(tone, 0.12)
                border.width: 1
                border.color: StatusTone.tint(tone, 0.3)
                Text {
                    id: flashText
                    objectName: "aiFlashText"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    text: form.flashText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: parent.tone
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }

            AiTabStrip {
                objectName: "aiControlTabs"
                labels: form.tabLabels
                current: form.tabIndex
                onChosen: function (index) { form.tabIndex = index; }
            }
        }

        Item {
            id: content
            anchors.top: top.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            width: parent.width

            B.BusyIndicator {
                objectName: "aiControlLoading"
                anchors.centerIn: parent
                width: 32; height: 32
                visible: form.loading
                running: form.loading
            }

            Flickable {
                id: scroller
                objectName: "aiControlScroll"
                anchors.fill: parent
                visible: !form.loading
                contentHeight: pages.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}

                Column {
                    id: pages
                    x: 18
                    width: scroller.width - 36
                    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

                    // Approvals.
                    Column {
                        objectName: "aiApprovalsTab"
                        visible: form.tabIndex === 0
                        width: parent.width
                        spacing: 12
                        Text {
                            objectName: "aiApprovalsAdminNote"
                            visible: !form.isAdmin
                            width: parent.width
                            topPadding: 40
                            text: "Tool approvals require an admin account. Use Handoffs and Leads tabs for live caller follow-up."
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            color: QuorvexTheme.palette.textSecondary
                            font.pixelSize: 14
                        }
                        Row {
                            visible: form.isAdmin
                            spacing: 8
                            ChoiceChip {
                                objectName: "aiFilterPending"
                                text: "Pending"
                                checkable: false
                                checked: form.approvalFilter === "pending_approval"
                                onClicked: form.setApprovalFilter("pending_approval")
                            }
                            ChoiceChip {
                                objectName: "aiFilterAll"
                                text: "All Recent"
                                checkable: false
                                checked: form.approvalFilter === ""
                                onClicked: form.setApprovalFilter("")
                            }
                        }
                        AiEmptyCard {
                            objectName: "aiApprovalsEmpty"
                            visible: form.isAdmin && form.approvals.count === 0
                            text: "No pending AI tool approvals right now. Risky orders, refunds, or custom webhooks appear here before execution."
                        }
                        Repeater {
                            model: form.isAdmin ? form.approvals : null
                            delegate: AiApprovalCard { form: sheet.form }
                        }
                    }

                    // Hand-offs.
                    Column {
                        objectName: "aiHandoffsTab"
                        visible: form.tabIndex === 1
                        width: parent.width
                        spacing: 12
                        AiEmptyCard {
                            objectName: "aiHandoffsEmpty"
                            visible: form.handoffs.count === 0
                            text: "No AI human handoffs yet. When an AI receptionist escalates a caller, the screen-pop brief and acceptance button appear here."
                        }
                        Repeater {
                            model: form.handoffs
                            delegate: AiHandoffCard { form: sheet.form }
                        }
                    }

                    // Leads and orders.
                    Column {
                        objectName: "aiLeadsTab"
                        visible: form.tabIndex === 2
                        width: parent.width
                        spacing: 12
                        AiEmptyCard {
                            objectName: "aiLeadsEmpty"
                            visible: form.leads.count === 0
                            text: "No AI leads or orders captured yet. Orders, bookings, and callback requests taken by your AI receptionist appear here."
                        }
                        Repeater {
                            model: form.leads
                            delegate: AiLeadCard { form: sheet.form }
                        }
                    }

                    AiReadinessPanel {
                        objectName: "aiStatusTab"
                        visible: form.tabIndex === 3
                        form: sheet.form
                    }
                }
            }
        }
    }
}
