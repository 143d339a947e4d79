pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The Status & Kill tab: the live-voice stack's readiness (administrators) and, for the
// super administrator, the platform-wide AI kill switch behind a confirmation.
Column {
    id: panel
    required property AiControlSheetState form

    width: parent ? parent.width : 360
    spacing: 12

    AiEmptyCard {
        objectName: "aiReadinessEmpty"
        visible: !panel.form.hasReadiness
        text: panel.form.isAdmin ? "AI readiness status could not be loaded."
                                 : "Live voice readiness and kill switch are visible to admins."
    }

    Rectangle {
        objectName: "aiReadinessCard"
        visible: panel.form.hasReadiness
        width: parent.width
        height: visible ? readinessBody.implicitHeight + 28 : 0
        radius: 16
        color: QuorvexTheme.palette.card
        border.width: 1
        border.color: QuorvexTheme.palette.border
        Column {
            id: readinessBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Item {
                width: parent.width
                height: Math.max(readyBadge.height, heading.implicitHeight)
                Text {
                    id: heading
                    anchors.left: parent.left
                    anchors.right: readyBadge.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Live Voice, Streaming & RAG Stack"
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AiBadge {
                    id: readyBadge
                    objectName: "aiReadyBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: panel.form.ready ? "READY" : "CHECK"
                    tone: panel.form.ready ? StatusTone.good : StatusTone.warning
                }
            }
            Repeater {
                model: panel.form.statusRows
                delegate: Item {
                    id: statusRow
                    required property var modelData
                    objectName: "aiStatusRow"
                    width: readinessBody.width
                    height: 26
                    QuorvexIcon {
                        id: statusIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: statusRow.modelData.ok ? "check_circle" : "info"
                        size: 18
                        color: statusRow.modelData.ok ? StatusTone.good : StatusTone.warning
                    }
                    Text {
                        id: statusLabel
                        anchors.left: statusIcon.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width * 0.48)
                        text: String(statusRow.modelData.label)
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "aiStatusValue"
                        anchors.left: statusLabel.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(statusRow.modelData.value)
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    Rectangle {
        id: killCard
        objectName: "aiKillSwitchCard"
        visible: panel.form.hasReadiness && panel.form.isSuperAdmin
        readonly property bool engaged: panel.form.killSwitchEngaged
        width: parent.width
        height: visible ? killBody.implicitHeight + 28 : 0
        radius: 16
        color: killCard.engaged ? StatusTone.tint(StatusTone.critical, 0.12) : QuorvexTheme.palette.subtleFill
        border.width: 1
        border.color: killCard.engaged ? StatusTone.tint(StatusTone.critical, 0.45) : QuorvexTheme.palette.border
        Column {
            id: killBody
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Text {
                width: parent.width
                text: "Platform AI Kill Switch"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                objectName: "aiKillSwitchText"
                width: parent.width
                text: killCard.engaged ? "ENGAGED — All AI calls route directly to human fallback extensions."
                                       : "Normal operation — AI agents answer assigned DIDs and extensions."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: killCard.engaged ? StatusTone.critical : QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
                font.weight: killCard.engaged ? Font.Bold : Font.Normal
            }
            FilledButton {
                objectName: "aiKillSwitchButton"
                width: parent.width
                text: killCard.engaged ? "Release AI Kill Switch" : "Engage Emergency Kill Switch"
                iconName: "power"
                fill: killCard.engaged ? StatusTone.good : StatusTone.critical
                foreground: StatusTone.onTone(killCard.engaged ? StatusTone.good : StatusTone.critical)
                enabled: !panel.form.busy
                onClicked: {
                    if (killCard.engaged) {
                        panel.form.setKillSwitch(false);
                        return;
                    }
                    const dialog = Sheets.open(SheetCatalog.AiKillSwitch, panel, {});
                    if (dialog) {
                        dialog.finished.connect(function (confirmed) {
                            if (confirmed)
                                panel.form.setKillSwitch(true);
                        });
                    }
                }
            }
        }
    }
}
