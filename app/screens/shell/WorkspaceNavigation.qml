pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The navigation items as a side rail ("extended" with labels beside the icons, "compact"
// with labels under them) or as the bottom bar ("bar"). Tab reaches each item; the arrow
// keys move between them; Enter or Space selects.
Rectangle {
    id: navigation
    required property WorkspaceShellState shellState
    required property string mode

    readonly property bool bar: mode === "bar"
    readonly property int count: repeater.count

    function focusItem(index: int) {
        const item = repeater.itemAt((index + repeater.count) % repeater.count);
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason);
    }

    objectName: bar ? "bottomNavigationBar" : "navigationRail"
    implicitWidth: bar ? 0 : mode === "extended" ? 224 : 88
    implicitHeight: bar ? 66 : 0
    color: QuorvexTheme.current.railBackground
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Navigation"

    // The bar's top border.
    Rectangle {
        visible: navigation.bar
        width: parent.width
        height: 1
        color: QuorvexTheme.palette.border
        z: 1
    }

    Grid {
        id: grid
        y: navigation.bar ? 0 : 12
        width: parent.width
        columns: navigation.bar ? Math.max(1, repeater.count) : 1
        rowSpacing: navigation.mode === "extended" ? 2 : 6

        Repeater {
            id: repeater
            model: navigation.shellState.navItems
            delegate: NavDestination {
                id: destination
                required property workspaceNavItem modelData
                required property int index
                width: navigation.bar ? navigation.width / Math.max(1, repeater.count) : navigation.width
                tab: modelData.tab
                outlinedIcon: modelData.icon
                selectedIcon: modelData.selectedIcon
                label: modelData.label
                selected: index === navigation.shellState.navIndex
                badge: navigation.shellState.badgeCounts[modelData.tab] ?? 0
                mode: navigation.mode
                onClicked: navigation.shellState.selectTab(modelData.tab)
                Keys.onUpPressed: navigation.focusItem(index - 1)
                Keys.onDownPressed: navigation.focusItem(index + 1)
                Keys.onLeftPressed: navigation.focusItem(index - 1)
                Keys.onRightPressed: navigation.focusItem(index + 1)
            }
        }
    }
}
