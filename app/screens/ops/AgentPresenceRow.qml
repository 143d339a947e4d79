pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One agent of the presence board: the extension in a circle of the presence colour, the
// name, the team and the day's calls (and whom the agent talks to), the presence pill. A
// tap opens the presence sheet.
PooledDelegate {
    id: row
    required property agentPresence record
    signal openRequested()

    readonly property var palette: QuorvexTheme.palette
    readonly property color tone: LiveOpsRules.presenceColor(record.status)
    implicitHeight: LiveOpsRules.agentRowHeight()

    Rectangle {
        id: face
        width: parent.width
        height: parent.height - 8
        radius: 16
        color: row.palette.card
        border.width: 1
        border.color: row.palette.border

        KeyTap {
            objectName: "agentRowTap"
            ringRadius: 16
            ringInset: 0
            Accessible.name: row.record.name + ", Ext " + row.record.extension + ", " + row.record.status
            Accessible.description: "Update Agent Presence"
            onClicked: row.openRequested()
        }
        Rectangle {
            id: avatar
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42
            radius: 21
            color: StatusTone.tint(row.tone, 0.14)
            Text {
                anchors.centerIn: parent
                width: parent.width - 4
                horizontalAlignment: Text.AlignHCenter
                text: row.record.extension
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.tone
                font.pixelSize: 12
                font.weight: Font.ExtraBold
            }
        }
        Column {
            x: avatar.x + avatar.width + 12
            width: pill.x - x - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "agentName"
                width: parent.width
                text: row.record.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.palette.text
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            Text {
                objectName: "agentSubtitle"
                width: parent.width
                text: LiveOpsRules.agentSubtitle(row.record)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.palette.textSecondary
                font.pixelSize: 12
            }
        }
        StatusPill {
            id: pill
            objectName: "agentStatus"
            x: face.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, face.width * 0.42)
            label: row.record.status
            tone: row.tone
            dot: true
        }
    }
}
