pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quorvex

// The welcome card on its blue diagonal gradient: the greeting, what is waiting, and the
// four shortcuts (Call, Forward, Chat and Messages).
Item {
    id: card
    required property DashboardTabState dashboard
    signal callRequested()
    signal forwardRequested()
    signal chatRequested()
    signal messagesRequested()

    readonly property color deep: Qt.darker(StatusTone.info, 1.45)
    implicitHeight: content.implicitHeight + 40

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: card.width; y2: card.height
                GradientStop { position: 0.0; color: StatusTone.info }
                GradientStop { position: 1.0; color: card.deep }
            }
            startX: 22; startY: 0
            PathLine { x: card.width - 22; y: 0 }
            PathArc { x: card.width; y: 22; radiusX: 22; radiusY: 22 }
            PathLine { x: card.width; y: card.height - 22 }
            PathArc { x: card.width - 22; y: card.height; radiusX: 22; radiusY: 22 }
            PathLine { x: 22; y: card.height }
            PathArc { x: 0; y: card.height - 22; radiusX: 22; radiusY: 22 }
            PathLine { x: 0; y: 22 }
            PathArc { x: 22; y: 0; radiusX: 22; radiusY: 22 }
        }
    }

    Column {
        id: content
        x: 20
        y: 20
        width: card.width - 40
        spacing: 6
        Text {
            objectName: "dashboardGreeting"
            width: parent.width
            text: card.dashboard.greeting
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#FFFFFF"
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "dashboardSummary"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: card.dashboard.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 14
        }
        Item { width: 1; height: 12 }
        Row {
            id: shortcuts
            width: parent.width
            readonly property real slot: width / 4
            DashboardShortcut {
                objectName: "shortcutCall"
                width: shortcuts.slot
                text: "Call"
                iconName: "phone"
                primary: true
                onClicked: card.callRequested()
            }
            DashboardShortcut {
                objectName: "shortcutForward"
                width: shortcuts.slot
                text: "Forward"
                iconName: "phone_forwarded"
                onClicked: card.forwardRequested()
            }
            DashboardShortcut {
                objectName: "shortcutChat"
                width: shortcuts.slot
                text: "Chat"
                iconName: "chat"
                badge: card.dashboard.chatBadge
                onClicked: card.chatRequested()
            }
            DashboardShortcut {
                objectName: "shortcutMessages"
                width: shortcuts.slot
                text: "Messages"
                iconName: "sms"
                badge: card.dashboard.messagesBadge
                onClicked: card.messagesRequested()
            }
        }
    }
}
