pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A rounded card of rows with a divider between consecutive rows, indented past the badge.
Rectangle {
    id: card
    default property alias rows: column.data
    readonly property var palette: QuorvexTheme.palette
    // The rows laid out (repeaters and hidden items do not count).
    readonly property var shownRows: {
        const out = [];
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i];
            if (child.visible && child.height > 0)
                out.push(child);
        }
        return out;
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight
    radius: 18
    color: palette.card
    border.width: 1
    border.color: palette.border
    clip: true

    Column {
        id: column
        width: parent.width
    }

    Repeater {
        model: Math.max(0, card.shownRows.length - 1)
        Rectangle {
            objectName: "pbxListCardDivider"
            required property int index
            readonly property Item below: card.shownRows[index + 1] || null
            x: card.LayoutMirroring.enabled ? 0 : 70
            y: below ? below.y : 0
            width: Math.max(0, card.width - 70)
            height: 1
            color: card.palette.border
        }
    }
}
