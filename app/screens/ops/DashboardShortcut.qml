pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One shortcut of the welcome card: a round icon with its label under it and a count badge
// on the circle while the count is above 0. The primary one is a white icon on green, the
// others a blue icon on white. The whole shortcut is the tap target.
B.AbstractButton {
    id: shortcut
    property string iconName: ""
    property bool primary: false
    property int badge: 0

    implicitHeight: 82
    focusPolicy: Qt.TabFocus
    Accessible.name: shortcut.text
    Accessible.description: shortcut.badge > 0 ? String(shortcut.badge) : ""
    Keys.onReturnPressed: shortcut.clicked()
    Keys.onEnterPressed: shortcut.clicked()

    contentItem: Item {}
    background: Item {
        Rectangle {
            id: circle
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            width: 52
            height: 52
            radius: 26
            color: shortcut.primary ? StatusTone.good : "#FFFFFF"
            opacity: shortcut.down ? 0.85 : 1
            // White on the card's blue, clear of the white circle by a band of the blue.
            FocusRing { shown: shortcut.visualFocus; radius: 31; inset: -5; color: "#FFFFFF"; gapColor: "transparent" }
            QuorvexIcon {
                anchors.centerIn: parent
                name: shortcut.iconName
                size: 24
                color: shortcut.primary ? "#FFFFFF" : StatusTone.info
            }
            Rectangle {
                objectName: shortcut.objectName + "Badge"
                visible: shortcut.badge > 0
                x: parent.width - width + 4
                y: -4
                width: Math.max(20, count.implicitWidth + 10)
                height: 20
                radius: 10
                color: StatusTone.critical
                border.width: 2
                border.color: "#FFFFFF"
                Text {
                    id: count
                    objectName: shortcut.objectName + "BadgeText"
                    anchors.centerIn: parent
                    text: String(shortcut.badge)
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: circle.y + circle.height + 8
            width: parent.width - 4
            horizontalAlignment: Text.AlignHCenter
            text: shortcut.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#FFFFFF"
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
}
