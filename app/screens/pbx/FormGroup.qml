pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A titled group of a form's fields: the title in small capitals, each field 12 px under the
// one before, 20 px free below the group.
Column {
    id: group
    required property string title
    default property alias fields: fieldColumn.data

    width: parent ? parent.width : implicitWidth
    bottomPadding: 20
    spacing: 12

    Text {
        objectName: "formGroupTitle"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        width: group.width
        text: group.title.toUpperCase()
        textFormat: Text.PlainText
        color: QuorvexTheme.palette.textMuted
        font.pixelSize: 12
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.8
        elide: Text.ElideRight
    }
    Column {
        id: fieldColumn
        width: group.width
        spacing: 12
    }
}
