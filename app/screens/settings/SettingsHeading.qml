pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A section heading of the Me tab.
Text {
    id: heading
    width: parent ? parent.width : implicitWidth
    topPadding: 20
    bottomPadding: 10
    textFormat: Text.PlainText
    color: QuorvexTheme.palette.text
    font.pixelSize: 17
    font.weight: Font.ExtraBold
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
