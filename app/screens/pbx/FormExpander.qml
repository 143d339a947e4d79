pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A part of a form that starts folded: its title with an arrow opens and closes the
// fields beneath, which keep their values while folded.
Column {
    id: expander
    required property string title
    default property alias fields: inner.data
    property bool open: false

    width: parent ? parent.width : implicitWidth
    spacing: 12

    TextButton {
        id: head
        objectName: expander.objectName + "Toggle"
        leftPadding: 0
        text: expander.title
        iconName: expander.open ? "expand_less" : "expand_more"
        labelAlignment: Qt.AlignLeft
        foreground: QuorvexTheme.palette.textSecondary
        Accessible.description: expander.open ? "expanded" : "collapsed"
        onClicked: expander.open = !expander.open
    }
    Column {
        id: inner
        objectName: expander.objectName + "Fields"
        visible: expander.open
        width: expander.width
        spacing: 12
    }
}
