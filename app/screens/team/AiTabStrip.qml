pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The AI sheets' tab bar: one choice at a time, aligned to the start and scrolled sideways
// when the labels do not fit. Tab reaches each choice; Enter, Return or Space chooses it.
Flickable {
    id: strip
    property list<string> labels
    property list<string> icons
    property int current: 0
    // Every choice takes an even share of the width instead (a segmented control).
    property bool evenly: false
    signal chosen(int index)

    readonly property var palette: QuorvexTheme.palette

    width: parent ? parent.width : 360
    height: 40
    contentWidth: row.width
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width

    Rectangle {
        width: Math.max(strip.width, row.width)
        height: strip.height
        radius: 12
        color: strip.palette.subtleFill
        border.width: 1
        border.color: strip.palette.border
    }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: strip.labels.length
            AccessibleButton {
                id: choice
                required property int index
                readonly property bool selected: choice.index === strip.current
                readonly property string iconName: choice.index < strip.icons.length ? strip.icons[choice.index] : ""
                objectName: strip.objectName + "_" + choice.index
                // Measured outside the content item, which is made later.
                width: strip.evenly ? (strip.width - 6 - 2 * (strip.labels.length - 1)) / strip.labels.length
                                    : Math.ceil(metrics.advanceWidth) + (choice.iconName !== "" ? 22 : 0) + 28
                height: strip.height - 6
                TextMetrics {
                    id: metrics
                    text: strip.labels[choice.index]
                    font.pointSize: 13.5 * 0.75
                    font.weight: Font.Bold
                }
                Accessible.role: Accessible.PageTab
                Accessible.name: strip.labels[choice.index]
                Accessible.selectable: true
                Accessible.selected: choice.selected
                onClicked: strip.chosen(choice.index)
                Keys.onReturnPressed: choice.clicked()
                Keys.onEnterPressed: choice.clicked()
                onActiveFocusChanged: if (activeFocus) UiKit.reveal(choice)
                background: Rectangle {
                    radius: 9
                    color: choice.selected ? strip.palette.card : "transparent"
                    border.width: choice.selected ? 1 : 0
                    border.color: strip.palette.border
                    FocusRing { shown: choice.visualFocus; radius: 9 }
                }
                padding: 0
                contentItem: Item {}
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    QuorvexIcon {
                        visible: choice.iconName !== ""
                        name: choice.iconName
                        size: 16
                        color: choice.selected ? strip.palette.accent : strip.palette.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "aiTabLabel"
                        width: Math.min(implicitWidth, choice.width - 16 - (choice.iconName !== "" ? 22 : 0))
                        text: strip.labels[choice.index]
                        textFormat: Text.PlainText
                        color: choice.selected ? strip.palette.text : strip.palette.textSecondary
                        font.pointSize: 13.5 * 0.75
                        font.weight: choice.selected ? Font.Bold : Font.Medium
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
