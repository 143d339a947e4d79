pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A label in the muted colour over a bold value in its tone: the summary's metrics (larger)
// and the tenant card's limit columns.
Column {
    id: metric
    required property string label
    required property string value
    property color tone: QuorvexTheme.palette.text
    property bool large: false
    spacing: 3

    Text {
        width: metric.width
        text: metric.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuorvexTheme.palette.textMuted
        font.pixelSize: metric.large ? 12 : 11
        font.weight: Font.Medium
    }
    Text {
        objectName: metric.objectName + "Value"
        width: metric.width
        text: metric.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
        color: metric.tone
        font.pixelSize: metric.large ? 17 : 15
        font.weight: Font.ExtraBold
    }
}
