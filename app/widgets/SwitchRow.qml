pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A row with a title, a line under it and a switch at the end; the whole row toggles.
AccessibleButton {
    id: row
    required property string title
    property string subtitle: ""
    property color accent: QuorvexTheme.palette.accent
    readonly property var palette: QuorvexTheme.palette

    checkable: true
    hoverEnabled: true
    activeFocusOnTab: true
    implicitWidth: 360
    implicitHeight: Math.max(56, texts.implicitHeight + 20)
    leftPadding: 20
    rightPadding: 20
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    accessibleCheckable: true
    accessibleChecked: checked

    background: Rectangle {
        color: row.palette.text
        opacity: row.down ? 0.06 : row.hovered ? 0.03 : 0
    }

    contentItem: Item {
        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: track.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "switchRowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                color: row.palette.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "switchRowSubtitle"
                visible: text !== ""
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                color: row.palette.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }

        ToggleSwitch {
            id: track
            objectName: "switchRowTrack"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            focusRing: row.visualFocus
        }
    }
}
