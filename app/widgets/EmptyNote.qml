pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A quiet note where a list has nothing to show.
Column {
    id: note
    property string iconName: "info"
    property int iconSize: 30
    required property string title
    required property string message
    readonly property var palette: QuorvexTheme.palette
    spacing: 6
    topPadding: 18
    bottomPadding: 18
    QuorvexIcon { anchors.horizontalCenter: parent.horizontalCenter; name: note.iconName; size: note.iconSize; color: note.palette.textMuted }
    Text {
        objectName: "emptyNoteTitle"
        width: note.width
        horizontalAlignment: Text.AlignHCenter
        text: note.title
        textFormat: Text.PlainText
        color: note.palette.text
        font.pixelSize: 15
        font.weight: Font.Bold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        width: note.width
        horizontalAlignment: Text.AlignHCenter
        text: note.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: note.palette.textMuted
        font.pixelSize: 13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: text === ""
    }
}
