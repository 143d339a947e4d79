pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A small rounded square swatch with its label beside it.
Row {
    id: legend
    required property string label
    required property color tone
    spacing: 5
    Rectangle { width: 10; height: 10; radius: 3; color: legend.tone; anchors.verticalCenter: parent.verticalCenter }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: legend.label
        textFormat: Text.PlainText
        color: QuorvexTheme.palette.textSecondary
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
