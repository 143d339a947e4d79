pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Who is signed in and whether their phone is connected, on the accent gradient.
Rectangle {
    id: card
    objectName: "profileCard"
    required property SettingsTabState form

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(avatar.height, lines.implicitHeight) + 36
    radius: 20
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: Qt.darker(QuorvexTheme.palette.accent, 1.25) }
        GradientStop { position: 1.0; color: QuorvexTheme.palette.accent }
    }

    Rectangle {
        id: avatar
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        height: 60
        radius: 30
        color: "#FFFFFF"
        Text {
            objectName: "profileAvatarLetter"
            anchors.centerIn: parent
            text: card.form.avatarLetter
            textFormat: Text.PlainText
            color: Qt.darker(QuorvexTheme.palette.accent, 1.25)
            font.pixelSize: 26
            font.weight: Font.ExtraBold
        }
    }

    Column {
        id: lines
        anchors.left: avatar.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "profileName"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: card.form.userName
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 19
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "profileRole"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: card.form.roleLine
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.86)
            font.pointSize: 13.5 * 0.75
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { width: 1; height: 4 }
        Rectangle {
            objectName: "profilePhonePill"
            width: Math.min(parent.width, pillRow.implicitWidth + 22)
            height: pillRow.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.16)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.28)
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 7
                Rectangle {
                    objectName: "profilePhoneDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: card.form.registered ? StatusTone.good : StatusTone.warning
                }
                Text {
                    objectName: "profilePhoneText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.form.phoneStatusText
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.pointSize: 12.5 * 0.75
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
