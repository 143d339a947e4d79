pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// What a hub section shows when no row matches: a title, a line on what the section is
// for and, for administrators, the section's add button.
Rectangle {
    id: card
    required property string title
    required property string body
    required property string addLabel
    required property bool canAdd
    signal addRequested()

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: content.implicitHeight + 44
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: content
        x: 22
        y: 22
        width: card.width - 44
        spacing: 8
        QuorvexIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "inbox"
            size: 34
            color: card.palette.textMuted
        }
        Text {
            objectName: "pbxHubEmptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.palette.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "pbxHubEmptyBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.body
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.palette.textSecondary
            font.pointSize: 12.5 * 0.75
        }
        Item {
            visible: card.canAdd
            width: parent.width
            height: 6
        }
        FilledButton {
            objectName: "pbxHubEmptyAdd"
            visible: card.canAdd
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.addLabel
            iconName: "add"
            onClicked: card.addRequested()
        }
    }
}
