pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The bar over a sub-page: a chevron and the parent's name, then the page's title; the
// whole bar goes back.
B.AbstractButton {
    id: bar
    objectName: "backBar"
    required property string parentLabel
    required property string title
    signal back()

    readonly property var palette: QuorvexTheme.palette

    implicitHeight: 48
    leftPadding: 8
    rightPadding: 8
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Back to " + parentLabel
    // The page's title, which the bar shows beside the way back.
    Accessible.description: title
    onClicked: bar.back()
    Keys.onReturnPressed: bar.back()
    Keys.onEnterPressed: bar.back()

    background: Rectangle {
        color: bar.palette.card
        Rectangle {
            anchors.fill: parent
            color: bar.palette.text
            opacity: bar.down ? 0.08 : bar.hovered ? 0.04 : 0
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: bar.palette.border
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            visible: bar.visualFocus
            color: "transparent"
            radius: 6
            border.width: 2
            border.color: bar.palette.accent
        }
    }

    contentItem: Row {
        spacing: 0
        QuorvexIcon {
            name: "chevron_left"
            size: 20
            color: bar.palette.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "backBarParent"
            text: bar.parentLabel
            textFormat: Text.PlainText
            color: bar.palette.accent
            font.pixelSize: 14
            font.weight: Font.Bold
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 10; height: 1 }
        Text {
            objectName: "backBarTitle"
            width: Math.max(0, bar.availableWidth - x)
            text: bar.title
            textFormat: Text.PlainText
            color: bar.palette.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
