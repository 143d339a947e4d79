pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The AI Agents segment: the way into AI control, the analytics, the voice agents and the
// recent automated CRM activity.
Column {
    id: segment
    required property AdvancedOpsSheetState form
    signal openAiControl()

    width: parent ? parent.width : 360
    spacing: 12

    FilledButton {
        objectName: "agentsOpenAiControl"
        width: parent.width
        text: "Open AI Control, Approvals & Warm Handoffs"
        iconName: "shield"
        fill: StatusTone.accent
        foreground: StatusTone.onTone(StatusTone.accent)
        onClicked: segment.openAiControl()
    }

    Rectangle {
        objectName: "agentsAnalytics"
        visible: segment.form.hasAnalytics
        width: parent.width
        height: visible ? analyticsBody.implicitHeight + 28 : 0
        radius: 16
        color: StatusTone.tint(StatusTone.accent, 0.08)
        border.width: 1
        border.color: StatusTone.tint(StatusTone.accent, 0.3)
        Column {
            id: analyticsBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            Text {
                width: parent.width
                text: "Multilingual Sentiment & CRM Auto-Logging"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Repeater {
                model: segment.form.analyticsLines
                delegate: Text {
                    id: line
                    required property string modelData
                    objectName: "agentsAnalyticsLine"
                    width: analyticsBody.width
                    text: line.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 13
                }
            }
        }
    }

    Text {
        objectName: "agentsNone"
        visible: segment.form.agents.count === 0
        width: parent.width
        text: "No AI Voice Agents configured yet."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: QuorvexTheme.palette.textSecondary
        font.pixelSize: 14
    }

    Repeater {
        model: segment.form.agents
        delegate: Rectangle {
            id: agent
            required property aiVoiceAgentItem record
            objectName: "agentCard"
            width: segment.width
            height: agentBody.implicitHeight + 28
            radius: 16
            color: QuorvexTheme.palette.card
            border.width: 1
            border.color: QuorvexTheme.palette.border
            Column {
                id: agentBody
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 6
                Item {
                    width: parent.width
                    height: Math.max(statePill.height, agentName.implicitHeight)
                    QuorvexIcon {
                        id: robot
                        anchors.verticalCenter: parent.verticalCenter
                        name: "robot"
                        size: 20
                        color: StatusTone.accent
                    }
                    Text {
                        id: agentName
                        objectName: "agentName"
                        anchors.left: robot.right
                        anchors.leftMargin: 8
                        anchors.right: statePill.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: agent.record.name + " (Ext " + agent.record.extensionNumber + ")"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StatusPill {
                        id: statePill
                        objectName: "agentState"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        label: agent.record.active ? "ACTIVE" : "PAUSED"
                        tone: agent.record.active ? StatusTone.good : StatusTone.warning
                        dot: agent.record.active
                    }
                }
                Text {
                    width: parent.width
                    text: "Voice: " + agent.record.voice + " • Language: " + agent.record.language
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "agentGreeting"
                    visible: agent.record.greeting !== ""
                    width: parent.width
                    text: "\u201C" + agent.record.greeting + "\u201D"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 13
                    font.italic: true
                }
            }
        }
    }

    Rectangle {
        objectName: "agentsCrmLogs"
        visible: segment.form.crmLogs.count > 0
        width: parent.width
        height: visible ? crmBody.implicitHeight + 28 : 0
        radius: 16
        color: QuorvexTheme.palette.card
        border.width: 1
        border.color: QuorvexTheme.palette.border
        Column {
            id: crmBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Text {
                width: parent.width
                text: "Recent Automated CRM Activity Logs"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Repeater {
                model: segment.form.crmLogs
                delegate: Item {
                    id: log
                    required property string language
                    required property color tone
                    required property string headline
                    required property string detail
                    objectName: "agentsCrmRow"
                    width: crmBody.width
                    height: Math.max(languageBadge.height, logTexts.implicitHeight)
                    AiBadge {
                        id: languageBadge
                        label: log.language
                        tone: log.tone
                    }
                    Column {
                        id: logTexts
                        anchors.left: languageBadge.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        spacing: 2
                        Text {
                            objectName: "agentsCrmHeadline"
                            width: parent.width
                            text: log.headline
                            textFormat: Text.PlainText
                            color: QuorvexTheme.palette.text
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            objectName: "agentsCrmDetail"
                            width: parent.width
                            text: log.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: QuorvexTheme.palette.textSecondary
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
