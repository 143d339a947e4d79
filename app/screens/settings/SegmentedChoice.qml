pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One choice of a few side by side, the one in force filled; no check marks.
// `choices` are {"label", <valueKey>} maps.
Rectangle {
    id: control
    property var choices: []
    property string valueKey: "value"
    property string current: ""
    signal chosen(string value)

    readonly property var palette: QuorvexTheme.palette

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: 40
    radius: 12
    color: palette.subtleFill
    border.width: 1
    border.color: palette.border

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: control.choices
            AccessibleButton {
                id: segment
                required property var modelData
                required property int index
                readonly property string value: String(modelData[control.valueKey])
                objectName: control.objectName + "_" + value
                width: (control.width - 6) / control.choices.length
                height: control.height - 6
                checkable: false
                checked: value === control.current
                Accessible.role: Accessible.RadioButton
                Accessible.name: String(modelData.label)
                accessibleCheckable: true
                accessibleChecked: checked
                onClicked: control.chosen(segment.value)
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()
                background: Rectangle {
                    radius: 9
                    color: segment.checked ? control.palette.card : "transparent"
                    border.width: segment.checked ? 1 : 0
                    border.color: control.palette.border
                    FocusRing { shown: segment.visualFocus; radius: 9 }
                }
                contentItem: Text {
                    text: String(segment.modelData.label)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: segment.checked ? control.palette.text : control.palette.textSecondary
                    font.pointSize: 13.5 * 0.75
                    font.weight: segment.checked ? Font.Bold : Font.Medium
                    elide: Text.ElideRight
                }
            }
        }
    }
}
