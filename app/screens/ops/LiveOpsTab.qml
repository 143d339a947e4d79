pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The call-centre wallboard ("Live calls"): the telemetry pills with the auto-refresh
// switch, the SLA breach card, four KPI tiles, the calls waiting in inbound queues, the
// agents' outbound calls and the presence board. It polls every five seconds while shown.
Item {
    id: root
    objectName: "liveOpsTab"
    required property QuorvexController controller

    readonly property var palette: QuorvexTheme.palette
    readonly property alias wallboard: tabState

    focus: true

    LiveOpsTabState {
        id: tabState
        controller: root.controller
        windowVisibility: root.Window.visibility
    }
    Component.onCompleted: tabState.pageShown()

    Connections {
        target: tabState
        function onNoticeRequested(text) { Sheets.showNotice(root, text); }
    }

    function openSlaDialog() {
        const dialog = Sheets.open(SheetCatalog.SlaThreshold, root, { threshold: tabState.slaThreshold });
        if (dialog)
            dialog.saved.connect(function (text) { tabState.saveSlaThreshold(text, dialog.threshold); });
        return dialog;
    }
    function openPresenceSheet(agent) {
        const sheet = Sheets.open(SheetCatalog.AgentPresence, root, { agent: agent });
        if (sheet)
            sheet.chosen.connect(function (extension, status) { tabState.setAgentPresence(extension, status); });
        return sheet;
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    Flickable {
        id: scroll
        objectName: "liveOpsScroll"
        anchors.fill: parent
        contentHeight: column.height + 32
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.min(760, root.width - 32)
            x: (root.width - width) / 2
            y: 16
            spacing: 14

            // --- header ----------------------------------------------------------------
            Rectangle {
                objectName: "liveOpsHeader"
                width: parent.width
                height: headerColumn.implicitHeight + 28
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: headerColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(pills.height, refreshToggle.height)
                        Flow {
                            id: pills
                            width: parent.width - refreshToggle.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            StatusPill {
                                objectName: "telemetryPill"
                                label: LiveOpsRules.telemetryPill(tabState.autoRefresh)
                                tone: tabState.autoRefresh ? StatusTone.good : StatusTone.warning
                                dot: tabState.autoRefresh
                            }
                            StatusPill {
                                objectName: "watchdogPill"
                                label: tabState.watchdogPill
                                tone: StatusTone.outbound
                            }
                            StatusPill {
                                objectName: "slaPill"
                                visible: tabState.isAdmin
                                label: tabState.slaPill
                                tone: StatusTone.accent
                                tapAction: function () { root.openSlaDialog(); }
                            }
                        }
                        IconAction {
                            id: refreshToggle
                            objectName: "autoRefreshToggle"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: tabState.autoRefresh ? "sync" : "sync_off"
                            tone: tabState.autoRefresh ? StatusTone.good : StatusTone.warning
                            tip: LiveOpsRules.refreshToggleTip(tabState.autoRefresh)
                            onClicked: tabState.toggleAutoRefresh()
                        }
                    }
                    Text {
                        width: parent.width
                        text: "Call Center Wallboard & Queue Operations"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: root.palette.text
                        font.pixelSize: 19
                        font.weight: Font.ExtraBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
            }

            // --- SLA breaches ----------------------------------------------------------
            Rectangle {
                objectName: "breachCard"
                visible: breachRows.count > 0
                width: parent.width
                height: visible ? breachColumn.implicitHeight + 28 : 0
                radius: 16
                color: StatusTone.tint(StatusTone.critical, 0.08)
                border.width: 1
                border.color: StatusTone.tint(StatusTone.critical, 0.35)
                Column {
                    id: breachColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8
                    Row {
                        width: parent.width
                        spacing: 8
                        QuorvexIcon { name: "warning"; size: 20; color: StatusTone.critical; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "breachHeading"
                            width: parent.width - 28
                            anchors.verticalCenter: parent.verticalCenter
                            text: tabState.breachHeading
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: StatusTone.critical
                            font.pixelSize: 15
                            font.weight: Font.ExtraBold
                        }
                    }
                    Repeater {
                        id: breachRows
                        model: tabState.breaches
                        delegate: Item {
                            id: breach
                            required property slaBreachItem record
                            objectName: "breachRow"
                            width: breachColumn.width
                            height: 26
                            Text {
                                objectName: "breachLine"
                                width: parent.width - severity.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: LiveOpsRules.breachLine(breach.record)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: root.palette.text
                                font.pixelSize: 13
                            }
                            StatusPill {
                                id: severity
                                objectName: "breachSeverity"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                label: breach.record.severity.toUpperCase()
                                tone: LiveOpsRules.severityTone(breach.record.severity)
                            }
                        }
                    }
                }
            }

            // --- KPI tiles ---------------------------------------------------------------
            Flow {
                id: tiles
                width: parent.width
                spacing: 10
                readonly property real tileWidth: Math.floor(OpsFormat.kpiTileWidth(width))
                KpiTile {
                    objectName: "kpiSla"
                    width: tiles.tileWidth
                    title: "Queue SLA %"
                    value: tabState.slaValue
                    caption: "Target \u2264 20s answer"
                    tone: StatusTone.good
                    iconName: "verified"
                }
                KpiTile {
                    objectName: "kpiAsr"
                    width: tiles.tileWidth
                    title: "Carrier ASR %"
                    value: tabState.asrValue
                    caption: "Answer-Seizure Ratio"
                    tone: StatusTone.info
                    iconName: "insights"
                }
                KpiTile {
                    objectName: "kpiWait"
                    width: tiles.tileWidth
                    title: "Queue Wait Time"
                    value: tabState.waitValue
                    caption: "Avg caller hold"
                    tone: StatusTone.outbound
                    iconName: "timer"
                }
                KpiTile {
                    objectName: "kpiChannels"
                    width: tiles.tileWidth
                    title: "Live Channels"
                    value: tabState.channelsValue
                    caption: tabState.channelsCaption
                    tone: StatusTone.accent
                    iconName: "graphic_eq"
                }
            }

            // --- inbound queue calls -----------------------------------------------------
            OpsSectionHeader {
                objectName: "inboundHeader"
                width: parent.width
                title: "Inbound Queue Calls"
                iconName: "call_received"
                tone: StatusTone.info
                pill: tabState.inboundPill
            }
            EmptySectionCard {
                objectName: "inboundEmpty"
                visible: inboundList.count === 0
                width: parent.width
                message: "No active callers in inbound queues right now."
            }
            PageList {
                id: inboundList
                objectName: "inboundList"
                width: parent.width
                page: scroll
                rowHeight: LiveOpsRules.callRowHeight(tabState.isAdmin)
                model: tabState.inboundCalls
                delegate: LiveCallCard {
                    id: inboundCard
                    objectName: "inboundCall"
                    width: inboundList.width
                    inbound: true
                    supervisor: tabState.isAdmin
                    onPrimaryRequested: tabState.intercept(inboundCard.record)
                    onSuperviseRequested: function (action) { tabState.supervise(inboundCard.record, action); }
                }
            }

            // --- outbound agent calls ----------------------------------------------------
            OpsSectionHeader {
                objectName: "outboundHeader"
                width: parent.width
                title: "Outbound Agent Calls"
                iconName: "call_made"
                tone: StatusTone.outbound
                pill: tabState.outboundPill
            }
            EmptySectionCard {
                objectName: "outboundEmpty"
                visible: outboundList.count === 0
                width: parent.width
                message: "No active outbound carrier calls right now."
            }
            PageList {
                id: outboundList
                objectName: "outboundList"
                width: parent.width
                page: scroll
                rowHeight: LiveOpsRules.callRowHeight(tabState.isAdmin)
                model: tabState.outboundCalls
                delegate: LiveCallCard {
                    id: outboundCard
                    objectName: "outboundCall"
                    width: outboundList.width
                    inbound: false
                    supervisor: tabState.isAdmin
                    onPrimaryRequested: tabState.coachJoin(outboundCard.record)
                    onSuperviseRequested: function (action) { tabState.supervise(outboundCard.record, action); }
                }
            }

            // --- agent presence board ----------------------------------------------------
            OpsSectionHeader {
                objectName: "agentsHeader"
                width: parent.width
                title: "Agent Presence Board"
                iconName: "badge"
                tone: StatusTone.good
                pill: tabState.agentsPill
            }
            Flickable {
                id: chips
                objectName: "presenceFilters"
                width: parent.width
                height: 40
                contentWidth: chipRow.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chipRow
                    x: 3
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Repeater {
                        model: LiveOpsRules.filterWords()
                        delegate: ChoiceChip {
                            id: filterChip
                            required property string modelData
                            objectName: "presenceFilter_" + filterChip.modelData
                            checkable: false
                            text: filterChip.modelData
                            checked: tabState.presenceFilter === filterChip.modelData
                            onClicked: tabState.setPresenceFilter(filterChip.modelData)
                        }
                    }
                }
            }
            PageList {
                id: agentList
                objectName: "agentList"
                width: parent.width
                page: scroll
                rowHeight: LiveOpsRules.agentRowHeight()
                model: tabState.agents
                delegate: AgentPresenceRow {
                    id: agentRow
                    objectName: "agentRow"
                    width: agentList.width
                    onOpenRequested: root.openPresenceSheet(agentRow.record)
                }
            }
        }
    }

    PullToRefresh {
        flickable: scroll
        refreshing: tabState.refreshing
        onRefresh: tabState.refresh()
    }
}
