pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A section heading of the administration home and the More page; `first` drops the space
// above it.
Item {
    id: heading
    required property string text
    property bool first: false

    implicitHeight: (first ? 0 : 20) + label.implicitHeight + 10

    Text {
        id: label
        objectName: "adminHeadingText"
        y: heading.first ? 0 : 20
        width: heading.width
        text: heading.text
        textFormat: Text.PlainText
        color: QuorvexTheme.palette.text
        font.pixelSize: 17
        font.weight: Font.ExtraBold
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: heading.text
    }
}
