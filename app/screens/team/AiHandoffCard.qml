pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One call an AI agent handed to a human: agent and target, state, reason and mode, the
// caller's brief on demand, and "I Took This Call" while it waits for someone.
Rectangle {
    id: card
    objectName: "aiHandoffCard"
    required property aiHandoffItem record
    // Null once the console's state has gone, before the card (the sheet closing): the
    // bindings then read nothing from it.
    required property AiControlSheetState form
    readonly property bool hasPacket: card.form ? card.form.hasPacket(card.record.id, card.form.packetRevision) : false
    readonly property bool packetLoading: card.form ? card.form.packetLoading(card.record.id, card.form.packetRevision) : false
    // What the brief reads once the console's state has gone (the sheet closing).
    property aiHandoffPacket noPacket

    width: parent ? parent.width : 360
    implicitHeight: body.implicitHeight + 28
    radius: 16
    color: QuorvexTheme.palette.card
    border.width: 1
    border.color: QuorvexTheme.palette.border

    Column {
        id: body
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        Flow {
            width: parent.width
            spacing: 8
            Text {
                objectName: "aiHandoffTitle"
                width: Math.min(implicitWidth, parent.width)
                text: card.form ? card.form.handoffTitle(card.record) : ""
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AiBadge {
                objectName: "aiHandoffState"
                label: card.record.state.replace(/_/g, " ")
                tone: card.form ? card.form.toneColor(card.record.state) : "transparent"
            }
        }
        Text {
            objectName: "aiHandoffDetail"
            width: parent.width
            text: card.form ? card.form.handoffDetail(card.record) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 13
        }

        // The caller brief.
        Rectangle {
            id: brief
            objectName: "aiPacketCard"
            visible: card.hasPacket
            readonly property aiHandoffPacket packet: card.form ? card.form.packetFor(card.record.id, card.form.packetRevision) : card.noPacket
            width: parent.width
            height: visible ? briefBody.implicitHeight + 24 : 0
            radius: 12
            color: StatusTone.tint(StatusTone.accent, 0.08)
            border.width: 1
            border.color: StatusTone.tint(StatusTone.accent, 0.3)
            Column {
                id: briefBody
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Flow {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "aiPacketHeading"
                        width: Math.min(implicitWidth, parent.width)
                        text: "Caller Brief · " + brief.packet.intent.replace(/_/g, " ")
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    AiBadge {
                        visible: brief.packet.language !== ""
                        label: brief.packet.language
                        tone: StatusTone.info
                    }
                }
                Text {
                    objectName: "aiPacketSummary"
                    width: parent.width
                    text: brief.packet.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 13
                }
                Text {
                    objectName: "aiPacketNextStep"
                    visible: brief.packet.proposedAction !== ""
                    width: parent.width
                    text: "Next step: " + brief.packet.proposedAction
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.accent
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: brief.packet.factList
                        delegate: AiBadge {
                            id: fact
                            required property var modelData
                            objectName: "aiPacketFact"
                            label: fact.modelData.key + ": " + fact.modelData.value
                            tone: QuorvexTheme.palette.textSecondary
                        }
                    }
                }
            }
        }

        // Side by side when both fit, else one over the other.
        Grid {
            id: actions
            readonly property int shown: card.record.canAccept ? 2 : 1
            readonly property int across: actions.shown === 2 && body.width >= 440 ? 2 : 1
            width: parent.width
            columns: actions.across
            columnSpacing: 10
            rowSpacing: 8
            topPadding: 2
            OutlinedButton {
                objectName: "aiPacketToggle"
                width: (actions.width - 10 * (actions.across - 1)) / actions.across
                text: card.packetLoading ? "Loading..." : (card.hasPacket ? "Hide Context" : "Screen-Pop Context")
                iconName: card.packetLoading ? "" : (card.hasPacket ? "expand_less" : "description")
                enabled: !card.packetLoading
                onClicked: card.form.togglePacket(card.record.id)
            }
            FilledButton {
                objectName: "aiTookCall"
                visible: card.record.canAccept
                width: (actions.width - 10 * (actions.across - 1)) / actions.across
                text: "I Took This Call"
                iconName: "phone"
                fill: StatusTone.good
                foreground: StatusTone.onTone(StatusTone.good)
                enabled: card.form ? !card.form.busy : false
                onClicked: card.form.acceptHandoff(card.record)
            }
        }
    }
}
