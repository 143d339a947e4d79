pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The title over one group of softphone settings.
Text {
    width: parent ? parent.width : implicitWidth
    topPadding: 6
    textFormat: Text.PlainText
    color: QuorvexTheme.palette.text
    font.pixelSize: 14
    font.weight: Font.ExtraBold
    wrapMode: Text.Wrap
}
