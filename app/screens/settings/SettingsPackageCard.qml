pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The company's package: how many of its extensions are in use, and "Manage" where the
// package may be changed (in the web application).
Rectangle {
    id: card
    objectName: "packageCard"
    required property SettingsTabState form

    readonly property var palette: QuorvexTheme.palette
    readonly property color barColour: form.packageCritical ? StatusTone.critical : palette.accent

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: body.implicitHeight + 32
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: body
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        Item {
            width: parent.width
            height: Math.max(36, title.implicitHeight)
            QuorvexIcon {
                id: glyph
                objectName: "packageIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: "inventory"
                size: 22
                color: card.barColour
            }
            Text {
                id: title
                objectName: "packageTitle"
                anchors.left: glyph.right
                anchors.leftMargin: 10
                anchors.right: manage.visible ? manage.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.form.packageTitle
                textFormat: Text.PlainText
                color: card.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            TextButton {
                id: manage
                objectName: "packageManage"
                visible: card.form.packageCanChange
                anchors.right: parent.right
                anchors.rightMargin: -10
                anchors.verticalCenter: parent.verticalCenter
                text: "Manage"
                onClicked: card.form.openLink("package")
            }
        }
        Rectangle {
            objectName: "packageBar"
            visible: card.form.packageHasLimit
            width: parent.width
            height: 8
            radius: 4
            color: card.palette.subtleFill
            Accessible.role: Accessible.ProgressBar
            Accessible.name: card.form.packageBarLabel
            Rectangle {
                objectName: "packageBarFill"
                width: parent.width * Math.max(0, Math.min(1, card.form.packageFraction))
                height: parent.height
                radius: 4
                color: card.barColour
            }
        }
        Text {
            objectName: "packageLine"
            width: parent.width
            text: card.form.packageLine
            textFormat: Text.PlainText
            color: card.palette.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
}
