pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The page of one tab, made when the tab is selected and released when another is: the
// table's page loaded with its inputs and the shell's actions. It fades in when `shown`
// turns true.
Item {
    id: page
    objectName: "workspacePage"
    required property QuorvexController controller
    required property int tab
    required property bool isAdmin
    // The shell's actions by the names the table gives ("onForward", "onSelectTab", ...).
    required property var actions
    property bool shown: true

    readonly property string source: WorkspaceTabs.pageSource(tab, isAdmin)
    readonly property string title: WorkspaceTabs.title(tab, isAdmin)
    readonly property alias content: loader.item

    opacity: shown ? 1 : 0
    // A page on its way out takes no presses or keys while it fades.
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: UiTiming.pageCrossFade; easing.type: Easing.InOutQuad } }

    Loader {
        id: loader
        objectName: "workspacePageLoader"
        anchors.fill: parent
        Component.onCompleted: {
            const properties = Object.assign({ controller: page.controller }, WorkspaceTabs.pageInputs(page.tab, page.isAdmin));
            for (const name of WorkspaceTabs.pageActions(page.tab, page.isAdmin))
                properties[name] = page.actions[name];
            setSource(page.source, properties);
        }
        // A page chosen with the mouse or a shortcut takes the keys (the dialer's digits go
        // straight to its number); one chosen from the navigation with the keyboard leaves
        // the focus there, so the arrows keep moving through it.
        onLoaded: {
            const focused = page.Window.activeFocusItem;
            const keyboardInNavigation = focused !== null && focused.objectName.startsWith("navItem")
                && focused.visualFocus === true;
            if (!keyboardInNavigation)
                item.forceActiveFocus(Qt.OtherFocusReason);
        }
    }

    // Sheets a page asks for that other subsystems own.
    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onSheetRequested(sheet: int, args: var) {
            Sheets.open(sheet, page, Object.assign({}, args, { controller: page.controller }));
        }
    }
}
