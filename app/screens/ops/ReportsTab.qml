pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The reports page: KPI cards, voice quality, multilingual sentiment, the volume chart, the
// agent leaderboard and the call history with its direction filter. "Net Carrier Profit"
// is for administrators alone. Pull to refresh.
Item {
    id: root
    objectName: "reportsTab"
    required property QuorvexController controller

    // Sheets of other subsystems (the CRM caller sheet), opened by whoever hosts the page.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias reports: tabState

    ReportsTabState {
        id: tabState
        controller: root.controller
    }
    // After the first frame.
    Component.onCompleted: Qt.callLater(tabState.fetch)

    function openAiSummary(record) {
        return Sheets.open(SheetCatalog.AiSummary, root, { controller: root.controller, record: record });
    }
    function openRecording(record) {
        const sheet = Sheets.open(SheetCatalog.RecordingPreview, root, { controller: root.controller, record: record });
        if (sheet) {
            sheet.callBackRequested.connect(function (number) {
                sheet.close();
                tabState.callBack(number);
            });
        }
        return sheet;
    }

    Rectangle { anchors.fill: parent; color: root.palette.background }

    Flickable {
        id: scroll
        objectName: "reportsScroll"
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

            // --- KPI cards ---------------------------------------------------------
            Flow {
                objectName: "kpiCards"
                width: parent.width
                spacing: 10
                Repeater {
                    model: tabState.kpiCards
                    delegate: KpiTile {
                        required property var modelData
                        objectName: "kpi"
                        width: Math.floor(OpsFormat.kpiTileWidth(column.width))
                        title: modelData.title
                        value: modelData.value
                        caption: modelData.caption
                        tone: modelData.tone
                        iconName: modelData.icon
                    }
                }
            }

            // --- voice quality -----------------------------------------------------
            Rectangle {
                objectName: "qualityCard"
                visible: tabState.hasQuality
                width: parent.width
                height: qualityBody.implicitHeight + 28
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: qualityBody
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(qualityTitle.implicitHeight, mosPill.implicitHeight)
                        QuorvexIcon { id: qualityIcon; name: "graphic_eq"; size: 18; color: tabState.mosTone; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: qualityTitle
                            objectName: "qualityTitle"
                            anchors.left: qualityIcon.right
                            anchors.leftMargin: 8
                            anchors.right: mosPill.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: tabState.qualityTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: root.palette.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        StatusPill {
                            id: mosPill
                            objectName: "mosPill"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: tabState.mosText
                            tone: tabState.mosTone
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: tabState.qualityPills
                            delegate: StatusPill {
                                required property var modelData
                                objectName: "qualityPill"
                                label: modelData.label
                                tone: modelData.tone
                            }
                        }
                    }
                }
            }

            // --- multilingual sentiment ----------------------------------------------
            Rectangle {
                objectName: "multilingualCard"
                visible: tabState.hasMultilingual
                width: parent.width
                height: sentimentBody.implicitHeight + 28
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: sentimentBody
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(sentimentTitle.implicitHeight, crmPill.implicitHeight)
                        QuorvexIcon { id: sentimentIcon; name: "translate"; size: 18; color: StatusTone.accent; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: sentimentTitle
                            anchors.left: sentimentIcon.right
                            anchors.leftMargin: 8
                            anchors.right: crmPill.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Multilingual Sentiment & CRM Auto-Log"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: root.palette.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        StatusPill {
                            id: crmPill
                            objectName: "crmLogsPill"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: tabState.crmLogsText
                            tone: StatusTone.good
                        }
                    }
                    Flow {
                        visible: tabState.sentimentPills.length > 0
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: tabState.sentimentPills
                            delegate: StatusPill {
                                required property var modelData
                                objectName: "sentimentPill"
                                label: modelData.label
                                tone: modelData.tone
                            }
                        }
                    }
                    Flow {
                        visible: tabState.languagePills.length > 0
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: tabState.languagePills
                            delegate: StatusPill {
                                required property var modelData
                                objectName: "languagePill"
                                label: modelData.label
                                tone: modelData.tone
                            }
                        }
                    }
                }
            }

            // --- volume ------------------------------------------------------------
            Rectangle {
                objectName: "volumeCard"
                width: parent.width
                height: volumeBody.implicitHeight + 28
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: volumeBody
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 12
                    Flow {
                        width: parent.width
                        spacing: 8
                        Text {
                            width: Math.min(implicitWidth, parent.width)
                            text: "Inbound vs Outbound Call Volume"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: root.palette.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        Row {
                            spacing: 12
                            height: 18
                            LegendDot { label: "Inbound"; tone: StatusTone.info; anchors.verticalCenter: parent.verticalCenter }
                            LegendDot { label: "Outbound"; tone: StatusTone.outbound; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                    VolumeChart {
                        width: parent.width
                        height: 160
                        reports: tabState
                    }
                }
            }

            // --- leaderboard ---------------------------------------------------------
            Rectangle {
                objectName: "leaderboardCard"
                width: parent.width
                height: leaderBody.implicitHeight + 28
                radius: 18
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Column {
                    id: leaderBody
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 10
                    Row {
                        spacing: 8
                        QuorvexIcon { name: "emoji_events"; size: 18; color: StatusTone.warning; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Agent Performance Leaderboard"
                            textFormat: Text.PlainText
                            color: root.palette.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                    }
                    Repeater {
                        model: tabState.leaderboard
                        delegate: Item {
                            id: leader
                            required property int index
                            required property agentLeaderboardEntry record
                            objectName: "leaderRow"
                            width: leaderBody.width
                            height: 48
                            readonly property color rankTone: leader.index === 0 ? StatusTone.warning : StatusTone.info
                            Rectangle {
                                id: rank
                                width: 36; height: 36; radius: 18
                                anchors.verticalCenter: parent.verticalCenter
                                color: StatusTone.tint(leader.rankTone, leader.index === 0 ? 0.20 : 0.12)
                                Text {
                                    objectName: "leaderRank"
                                    anchors.centerIn: parent
                                    text: "#" + (leader.index + 1)
                                    textFormat: Text.PlainText
                                    color: leader.rankTone
                                    font.pixelSize: 12
                                    font.weight: Font.ExtraBold
                                }
                            }
                            Column {
                                anchors.left: rank.right
                                anchors.leftMargin: 10
                                anchors.right: sla.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: "leaderTitle"
                                    width: parent.width
                                    text: ReportsRules.leaderTitle(leader.record)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: root.palette.text
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                }
                                Text {
                                    objectName: "leaderSubtitle"
                                    width: parent.width
                                    text: ReportsRules.leaderSubtitle(leader.record)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: root.palette.textSecondary
                                    font.pixelSize: 11
                                }
                            }
                            StatusPill {
                                id: sla
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                label: ReportsRules.slaText(leader.record)
                                tone: StatusTone.good
                            }
                        }
                    }
                }
            }

            // --- call history --------------------------------------------------------
            Item {
                width: parent.width
                height: Math.max(historyTitle.implicitHeight, recordsPill.implicitHeight)
                Text {
                    id: historyTitle
                    anchors.left: parent.left
                    anchors.right: recordsPill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "CDR Call History & Recordings"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: root.palette.text
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
                StatusPill {
                    id: recordsPill
                    objectName: "recordsPill"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: tabState.recordsText
                    tone: StatusTone.info
                }
            }
            Flickable {
                width: parent.width
                height: chips.implicitHeight
                contentWidth: chips.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: chips
                    spacing: 8
                    Repeater {
                        model: [{ label: "All Calls", value: "all", name: "filterAll" },
                                { label: "Inbound", value: "inbound", name: "filterInbound" },
                                { label: "Outbound", value: "outbound", name: "filterOutbound" }]
                        delegate: ChoiceChip {
                            id: chip
                            required property var modelData
                            objectName: chip.modelData.name
                            text: chip.modelData.label
                            checked: tabState.directionFilter === chip.modelData.value
                            Keys.onReturnPressed: chip.clicked()
                            Keys.onEnterPressed: chip.clicked()
                            onClicked: {
                                tabState.directionFilter = chip.modelData.value;
                                checked = Qt.binding(function () { return tabState.directionFilter === chip.modelData.value; });
                            }
                        }
                    }
                }
            }
            ListTooLargeNotice {
                width: parent.width
                shown: tabState.historyTooLarge
            }
            PageList {
                id: history
                objectName: "cdrList"
                width: parent.width
                page: scroll
                rowHeight: 96
                model: tabState.calls
                delegate: CdrHistoryRow {
                    objectName: "cdrRow"
                    width: history.width
                    onAiSummaryRequested: function (record) { root.openAiSummary(record); }
                    onCrmRequested: function (number, callUuid) {
                        root.sheetRequested(SheetCatalog.CrmCaller, { number: number, callUuid: callUuid });
                    }
                    onRecordingRequested: function (record) { root.openRecording(record); }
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
