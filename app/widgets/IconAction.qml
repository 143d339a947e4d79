pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A round icon button with its tooltip, an optional tinted fill and an optional count badge.
B.AbstractButton {
    id: action
    property string iconName: ""
    property int iconSize: 20
    property string tip: ""
    property color tone: QuorvexTheme.palette.textSecondary
    property real fillOpacity: 0
    property int badge: 0

    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: tip
    // In a list, the neighbouring row is laid out and in order before Tab leaves.
    Keys.onTabPressed: function (event) { UiKit.prepareTab(action); event.accepted = false; }
    Keys.onBacktabPressed: function (event) { UiKit.prepareTab(action); event.accepted = false; }
    Keys.onReturnPressed: action.clicked()
    Keys.onEnterPressed: action.clicked()
    background: Rectangle {
        radius: width / 2
        color: action.down || action.hovered ? StatusTone.tint(action.tone, Math.max(action.fillOpacity, 0) + 0.10)
                                             : StatusTone.tint(action.tone, action.fillOpacity)
        FocusRing { shown: action.visualFocus; radius: width / 2 + 3; inset: -3 }
    }
    contentItem: Item {
        QuorvexIcon {
            anchors.centerIn: parent
            name: action.iconName
            size: action.iconSize
            color: action.tone
        }
        Rectangle {
            objectName: action.objectName + "Badge"
            visible: action.badge > 0
            x: parent.width - width + 2
            y: -2
            width: Math.max(16, count.implicitWidth + 8)
            height: 16
            radius: 8
            color: StatusTone.critical
            Text {
                id: count
                anchors.centerIn: parent
                text: String(action.badge)
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
    }
    HoverToolTip {
        owner: action
        shown: action.hovered && action.tip !== ""
        text: action.tip
    }
}
