pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The frame every signed-in screen stands in: the app bar, the navigation (a side rail on
// wide windows, a bottom bar on narrow ones), the banners and the back bar over the page of
// the selected tab, the call overlay over everything below the app bar, and the
// controller's one-shot errors as floating messages. It keeps no data of its own.
Rectangle {
    id: shell
    objectName: "workspaceShell"
    required property QuorvexController controller

    readonly property var palette: QuorvexTheme.palette
    readonly property alias shellState: shellState
    readonly property bool wide: WorkspaceTabs.isWide(width)
    readonly property string navigationMode: !wide ? "bar" : WorkspaceTabs.isExtendedRail(width) ? "extended" : "compact"
    readonly property Item currentPage: switcher.current
    // The call overlay covers the rail and the body: they are left undrawn beneath it (each
    // frame of the call would otherwise draw the whole workspace under the overlay).
    readonly property bool coveredByCall: overlaySlot.item !== null && overlaySlot.item.visible
    property FloatingNotice notice: null

    // The actions pages are given, by the names of the table.
    readonly property var pageActions: ({
        onForward: function () { shell.openCallForwarding(); },
        onSelectTab: function (tab) { shellState.selectTab(tab); },
        openForwarding: function () { shell.openCallForwarding(); },
        openActivity: function () { shellState.selectTab(6); }
    })

    function openCallForwarding() {
        return Sheets.open(SheetCatalog.CallForwarding, shell, { controller: shell.controller });
    }

    color: palette.background

    WorkspaceShellState {
        id: shellState
        controller: shell.controller
        onErrorSurfaced: function (text) {
            if (shell.notice)
                shell.notice.close();
            shell.notice = Sheets.showNotice(shell, text, StatusTone.critical);
            if (shell.notice)
                shell.notice.bottomClearance = Qt.binding(function () {
                    return (bottomBar.visible ? bottomBar.height : 0) + networkBanner.height;
                });
        }
        // A change of tab (or of who is signed in) cross-fades to the new page; other
        // notifications keep the page.
        onEffectiveTabChanged: switcher.show()
        onNavItemsChanged: switcher.show()
    }

    Component.onCompleted: {
        shellState.start();
        switcher.show();
    }

    Item {
        id: frame
        objectName: "workspaceFrame"
        anchors.fill: parent
        visible: shellState.hasUser

        // The bars stand over the call overlay's scrolled content: the software renderer does
        // not clip shapes (icons) to a Flickable, so a scrolled icon could otherwise show over them.
        WorkspaceAppBar {
            id: appBar
            z: 1
            width: parent.width
            height: implicitHeight
            shellState: shellState
            onAvatarTap: shellState.selectTab(7)
        }

        // Everything below the app bar.
        Item {
            id: below
            objectName: "workspaceBelowAppBar"
            anchors.top: appBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            WorkspaceNavigation {
                id: rail
                opacity: shell.coveredByCall ? 0 : 1
                visible: shell.wide
                width: shell.wide ? implicitWidth : 0
                height: parent.height
                shellState: shellState
                mode: shell.wide ? shell.navigationMode : "compact"
            }
            Rectangle {
                id: railDivider
                objectName: "navigationRailDivider"
                opacity: shell.coveredByCall ? 0 : 1
                visible: shell.wide
                x: rail.width
                width: shell.wide ? 1 : 0
                height: parent.height
                color: shell.palette.border
            }

            Column {
                id: body
                objectName: "workspaceBody"
                opacity: shell.coveredByCall ? 0 : 1
                x: railDivider.x + railDivider.width
                width: parent.width - x
                height: parent.height - (shell.wide ? 0 : bottomBar.height)

                Loader {
                    objectName: "minimizedCallBarSlot"
                    width: parent.width
                    Component.onCompleted: shell.loadSlot(this, "minimizedCallBar")
                }
                BackBar {
                    visible: shellState.subPage
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    parentLabel: shellState.backParentLabel
                    title: shellState.backTitle
                    onBack: shellState.back()
                }
                Item {
                    id: switcher
                    objectName: "pageSwitcher"
                    width: parent.width
                    height: body.height - y - networkBanner.height
                    clip: true

                    property Item current: null
                    property int currentTab: -1
                    property bool currentAdmin: false

                    function show() {
                        // No one signed in: no page (the root is about to leave).
                        if (!shellState.hasUser) {
                            if (current)
                                current.destroy();
                            current = null;
                            return;
                        }
                        const tab = shellState.effectiveTab;
                        const admin = shellState.isAdmin;
                        if (current && currentTab === tab && currentAdmin === admin)
                            return;
                        const old = current;
                        const component = Qt.createComponent("WorkspacePage.qml");
                        current = component.createObject(switcher, {
                            controller: shell.controller, tab: tab, isAdmin: admin,
                            actions: shell.pageActions, shown: old === null,
                            width: Qt.binding(function () { return switcher.width; }),
                            height: Qt.binding(function () { return switcher.height; })
                        });
                        currentTab = tab;
                        currentAdmin = admin;
                        if (old) {
                            old.shown = false;
                            old.destroy(UiTiming.pageCrossFade);
                            current.shown = true;
                        }
                    }
                }
                // Under the page, not over it: it comes and goes while the user works, and
                // nothing the pointer is on moves when it does (the page only ends sooner).
                NetworkHealthBanner {
                    id: networkBanner
                    width: parent.width
                    height: implicitHeight
                    shellState: shellState
                }
            }

            // A ringing call lies over the top of the page rather than pushing it down: it
            // comes by itself, and the row under the pointer must not move when it does.
            Loader {
                objectName: "incomingCallBannerSlot"
                z: 1
                opacity: body.opacity
                x: body.x
                width: body.width
                Component.onCompleted: shell.loadSlot(this, "incomingCallBanner")
            }

            WorkspaceNavigation {
                id: bottomBar
                z: 1
                visible: !shell.wide
                anchors.bottom: parent.bottom
                width: parent.width
                height: shell.wide ? 0 : implicitHeight
                shellState: shellState
                mode: "bar"
            }

            // Over the rail and the body (the area above the bottom bar when narrow).
            Loader {
                id: overlaySlot
                objectName: "activeCallOverlaySlot"
                width: parent.width
                height: parent.height - (shell.wide ? 0 : bottomBar.height)
                Component.onCompleted: shell.loadSlot(this, "activeCallOverlay")
            }
        }
    }

    function loadSlot(loader: Loader, name: string) {
        loader.setSource(WorkspaceTabs.slotSource(name), { controller: shell.controller });
    }

    // Sheets of other subsystems the slots ask for (the overlay's messages inbox).
    Connections {
        target: overlaySlot.item
        ignoreUnknownSignals: true
        function onSheetRequested(sheet: int, args: var) {
            Sheets.open(sheet, shell, Object.assign({}, args, { controller: shell.controller }));
        }
    }

    // Ctrl+1 to Ctrl+5 select the navigation items shown.
    Repeater {
        model: 5
        delegate: Item {
            id: shortcutHost
            required property int index
            Shortcut {
                enabled: shellState.hasUser && shortcutHost.index < shellState.navItems.length
                sequence: "Ctrl+" + (shortcutHost.index + 1)
                onActivated: shellState.selectNavIndex(shortcutHost.index)
            }
        }
    }

    // The back action; an open sheet takes Escape first.
    Shortcut {
        objectName: "backShortcut"
        enabled: shellState.hasUser
        sequence: "Escape"
        onActivated: shellState.back()
    }
}
