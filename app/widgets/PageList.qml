pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A list of rows of one height inside a page that scrolls as a whole. It is as tall as
// all its rows, but delegates exist only for the rows the page's viewport shows (and a
// little either side): a list of thousands costs what a screenful does. Without a
// `page` every row is made.
Item {
    id: holder
    // The page's scroller this list sits in.
    property Flickable page: null
    required property real rowHeight
    property alias model: list.model
    property alias delegate: list.delegate
    readonly property alias count: list.count
    readonly property alias view: list

    implicitWidth: 360
    implicitHeight: list.count * rowHeight

    // The window of the list that the page shows, in the list's own coordinates.
    function place() {
        let from = 0;
        let to = holder.height;
        if (holder.page && holder.page.contentItem && holder.visible) {
            const top = holder.mapToItem(holder.page.contentItem, 0, 0).y;
            from = Math.max(0, Math.min(holder.height, holder.page.contentY - top));
            to = Math.max(from, Math.min(holder.height, holder.page.contentY + holder.page.height - top));
        }
        if (list.y !== from)
            list.y = from;
        if (list.height !== to - from)
            list.height = to - from;
        if (list.contentY !== list.originY + from)
            list.contentY = list.originY + from;
        // The view makes the rows of a new window at once; one it lays out later is
        // ordered on the next turn.
        holder.orderRows();
        Qt.callLater(holder.orderRows);
    }
    // Tab visits the rows in their order, whichever delegates the view made or reused.
    function orderRows() { UiKit.orderByPosition(list.contentItem); }
    // Layout changes above move this item within the page; they arrive over several
    // bindings, so the window is worked out once they have settled.
    function placeLater() { Qt.callLater(holder.place); }

    onHeightChanged: placeLater()
    onYChanged: placeLater()
    onVisibleChanged: placeLater()
    Component.onCompleted: place()
    Connections {
        target: holder.page
        function onContentYChanged() { holder.place(); }
        function onContentHeightChanged() { holder.placeLater(); }
        function onHeightChanged() { holder.placeLater(); }
    }

    ListView {
        id: list
        width: parent.width
        height: 0
        interactive: false
        currentIndex: -1
        reuseItems: true
        cacheBuffer: holder.rowHeight * 4
        boundsBehavior: Flickable.StopAtBounds
        // Rows removed above the window move the list's origin; it keeps to the window.
        onOriginYChanged: holder.placeLater()
        onCountChanged: holder.placeLater()
    }
}
