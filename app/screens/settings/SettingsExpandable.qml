pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A row that opens and closes a group of rows beneath it, on a subtle background with a
// divider before each. Closed when created; stays as the user left it while it exists.
Column {
    id: group
    required property string title
    required property string subtitle
    required property string icon
    default property alias rows: inner.data
    property bool open: false

    readonly property var palette: QuorvexTheme.palette
    // The rows laid out (hidden ones do not count).
    readonly property var shownRows: {
        const out = [];
        for (let i = 0; i < inner.children.length; ++i) {
            const child = inner.children[i];
            if (child.visible && child.height > 0)
                out.push(child);
        }
        return out;
    }

    width: parent ? parent.width : implicitWidth

    PbxRow {
        id: head
        objectName: group.objectName + "Row"
        title: group.title
        subtitle: group.subtitle
        icon: group.icon
        accent: StatusTone.info
        tapAction: function () { group.open = !group.open; }
        // Assistive technology is told whether the group is open.
        accessibleDescription: group.subtitle + (group.open ? ", expanded" : ", collapsed")
        QuorvexIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: group.open ? "expand_less" : "expand_more"
            size: 22
            color: group.palette.textMuted
        }
    }

    Rectangle {
        objectName: group.objectName + "Rows"
        visible: group.open
        width: parent.width
        height: visible ? inner.implicitHeight : 0
        color: group.palette.subtleFill
        Column {
            id: inner
            width: parent.width
        }
        Repeater {
            model: group.shownRows.length
            Rectangle {
                required property int index
                readonly property Item below: group.shownRows[index] || null
                y: below ? below.y : 0
                width: parent.width
                height: 1
                color: group.palette.border
            }
        }
    }
}
