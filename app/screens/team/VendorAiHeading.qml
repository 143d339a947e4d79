pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A numbered step of the vendor AI form.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: QuorvexTheme.palette.text
    font.pixelSize: 14
    font.weight: Font.Bold
}
