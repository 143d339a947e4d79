pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The sign-up packages as selectable cards, four or two to a row.
Item {
    id: picker
    property string selected: "Team"
    property real windowWidth: 900
    signal picked(string id)

    readonly property var palette: QuorvexTheme.palette
    readonly property int columns: AuthForm.packageColumns(windowWidth)
    readonly property real cardWidth: (width - (columns - 1) * 8) / columns

    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        columns: picker.columns
        columnSpacing: 8
        rowSpacing: 8
        Repeater {
            model: AuthForm.packages
            delegate: Rectangle {
                id: card
                required property var modelData
                readonly property bool isSelected: modelData.id === picker.selected
                objectName: "packageCard_" + modelData.id
                width: picker.cardWidth
                height: 64
                radius: 12
                color: isSelected ? StatusTone.tint(picker.palette.accent, 0.10) : picker.palette.card
                border.width: isSelected ? 1.6 : 1
                border.color: isSelected ? picker.palette.accent : picker.palette.border
                Behavior on color { ColorAnimation { duration: 180 } }
                Behavior on border.color { ColorAnimation { duration: 180 } }

                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: isSelected

                Column {
                    x: 10
                    width: card.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: card.modelData.label
                        textFormat: Text.PlainText
                        color: picker.palette.text
                        font.weight: UiKit.faceWeight(Font.ExtraBold)
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: card.modelData.caption
                        textFormat: Text.PlainText
                        color: picker.palette.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                    }
                }
                TapHandler {
                    onTapped: picker.picked(card.modelData.id)
                }
            }
        }
    }
}
