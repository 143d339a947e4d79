pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The app bar: the tenant's logo and name over the phone status line, then the
// do-not-disturb chip and the avatar, which opens the Me tab.
Rectangle {
    id: bar
    objectName: "workspaceAppBar"
    required property WorkspaceShellState shellState
    signal avatarTap()

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: 64
    color: palette.card

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: bar.palette.border
    }

    TenantBrandLogo {
        id: logo
        objectName: "appBarLogo"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 34
        logoUrl: bar.shellState.logoUrl
        label: bar.shellState.tenantLabel
    }

    Column {
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.right: actions.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "appBarTenantName"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: bar.shellState.tenantLabel
            textFormat: Text.PlainText
            color: bar.palette.text
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Row {
            id: status
            objectName: "appBarPhoneStatus"
            width: parent.width
            spacing: 6
            readonly property color tone: bar.shellState.phoneStatusMuted ? bar.palette.textMuted : bar.shellState.phoneStatusTone
            Accessible.role: Accessible.StaticText
            Accessible.name: bar.shellState.phoneStatusAccessibleName

            Rectangle {
                objectName: "appBarPhoneStatusDot"
                width: 8
                height: 8
                radius: 4
                color: status.tone
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "appBarPhoneStatusLine"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: Math.min(implicitWidth, status.width - 14)
                text: bar.shellState.phoneStatusLine
                textFormat: Text.PlainText
                color: bar.palette.textMuted
                font.pointSize: 12.5 * 0.75
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        DndChip {
            shellState: bar.shellState
            anchors.verticalCenter: parent.verticalCenter
        }

        B.AbstractButton {
            id: avatar
            objectName: "appBarAvatar"
            width: 48
            height: 48
            hoverEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Profile and settings"
            onClicked: bar.avatarTap()
            Keys.onReturnPressed: bar.avatarTap()
            Keys.onEnterPressed: bar.avatarTap()

            background: Rectangle {
                radius: 24
                color: bar.palette.text
                opacity: avatar.down ? 0.10 : avatar.hovered ? 0.05 : 0
            }
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: StatusTone.tint(bar.palette.accent, 0.14)
                    border.width: avatar.visualFocus ? 2 : 0
                    border.color: bar.palette.accent
                    Text {
                        objectName: "appBarAvatarLetter"
                        anchors.centerIn: parent
                        text: bar.shellState.avatarLetter
                        textFormat: Text.PlainText
                        color: bar.palette.accent
                        font.pixelSize: 13
                        font.weight: Font.ExtraBold
                    }
                }
            }
            ThemedToolTip {
                visible: avatar.hovered
                text: "Profile and settings"
            }
        }
    }
}
