pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A rounded card of rows with a divider between consecutive rows, indented past the badge.
Rectangle {
    id: card
    default property alias rows: column.data
    // Where the dividers start: past the badge, or at the text of rows without one.
    property real dividerInset: 70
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
    clip: true

    Column {
        id: column
        width: parent.width
    }

    // Qt Quick clips to rectangles only: the first and last rows round their own press
    // highlight to the card's inner corners, and the border is drawn over the rows.
    function roundOuterRows() {
        const inner = radius - 1;
        for (let i = 0; i < column.children.length; ++i) {
            const row = column.children[i] as PbxRow;
            if (!row)
                continue;
            row.topRadius = row === shownRows[0] ? inner : 0;
            row.bottomRadius = row === shownRows[shownRows.length - 1] ? inner : 0;
        }
    }
    onShownRowsChanged: roundOuterRows()
    Component.onCompleted: roundOuterRows()

    Repeater {
        model: Math.max(0, card.shownRows.length - 1)
        Rectangle {
            objectName: "pbxListCardDivider"
            required property int index
            readonly property Item below: card.shownRows[index + 1] || null
            x: card.LayoutMirroring.enabled ? 0 : card.dividerInset
            y: below ? below.y : 0
            width: Math.max(0, card.width - card.dividerInset)
            height: 1
            color: card.palette.border
        }
    }

    Rectangle {
        objectName: "pbxListCardBorder"
        anchors.fill: parent
        z: 1
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: card.palette.border
    }
}
