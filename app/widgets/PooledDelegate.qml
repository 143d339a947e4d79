pragma ComponentBehavior: Bound
import QtQuick

// The root of a delegate of a list that reuses its delegates (`reuseItems`). A delegate the
// list keeps for reuse is hidden from view but not from Tab: this one takes no keys or
// presses until the list shows it again.
Item {
    id: delegate
    property bool pooled: false
    enabled: !delegate.pooled
    ListView.onPooled: delegate.pooled = true
    ListView.onReused: delegate.pooled = false
}
