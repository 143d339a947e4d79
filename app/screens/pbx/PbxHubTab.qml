pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The PBX hub of one tab: the sections the tab offers as chips with their counts, a search
// over the selected section, "Add" for administrators, and the section's rows with their
// call, open, remove and holiday actions. Only the rows the page shows are made.
Item {
    id: root
    objectName: "pbxHubTab"
    required property QuorvexController controller
    required property list<string> sections

    // The administration sheets, opened by whoever hosts the page (`SheetCatalog`).
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias hub: hubState
    readonly property int rowHeight: 76

    focus: true

    PbxHubTabState {
        id: hubState
        controller: root.controller
        sections: root.sections
        onNoticeRequested: function (message, failed) {
            Sheets.showNotice(root, message, failed ? StatusTone.critical : undefined);
        }
    }
    Component.onCompleted: hubState.pageShown()

    function create() { root.sheetRequested(hubState.sectionSheet, {}); }
    function open(key) { root.sheetRequested(hubState.sectionSheet, { existing: hubState.record(key) }); }
    // Asks first; the row goes only when the controller's lists no longer hold it.
    function remove(key, label, action) {
        Sheets.confirmDelete(root, label, { action: action }).then(function (yes) {
            if (yes)
                hubState.removeConfirmed(key);
        });
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    Flickable {
        id: scroll
        objectName: "pbxHubScroll"
        anchors.fill: parent
        contentHeight: column.height + 14 + 28
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.max(0, Math.min(860, root.width - 32))
            x: (root.width - width) / 2
            y: 14

            Item {
                width: parent.width
                height: search.implicitHeight
                LabeledTextField {
                    id: search
                    objectName: "pbxHubSearch"
                    anchors.left: parent.left
                    anchors.right: add.visible ? add.left : parent.right
                    anchors.rightMargin: add.visible ? 10 : 0
                    label: "Search"
                    leadingIcon: "search"
                    trailingIcon: text !== "" ? "close" : ""
                    trailingTip: "Clear search"
                    text: hubState.query
                    onTextChanged: hubState.query = text
                    onTrailingClicked: hubState.query = ""
                }
                FilledButton {
                    id: add
                    objectName: "pbxHubAdd"
                    visible: hubState.canCreate
                    anchors.right: parent.right
                    // Level with the field's outline, below the room of its floated label.
                    y: search.topPadding
                    height: search.input.height
                    text: "Add"
                    iconName: "add"
                    onClicked: root.create()
                }
                // In the gap below the search, outside the column's flow: the chips and the
                // rows stay where they are while the hub loads.
                Item {
                    objectName: "pbxHubProgress"
                    visible: hubState.loading
                    y: parent.height + 5 // midway down the chips' top padding
                    width: parent.width
                    height: 2.5
                    Rectangle {
                        id: track
                        anchors.fill: parent
                        radius: 1.25
                        clip: true
                        color: StatusTone.tint(root.palette.accent, 0.18)
                        Rectangle {
                            width: track.width * 0.3
                            height: parent.height
                            radius: parent.radius
                            color: root.palette.accent
                            NumberAnimation on x {
                                running: track.visible && !ReduceMotion.reduced
                                loops: Animation.Infinite
                                from: -track.width * 0.3
                                to: track.width
                                duration: 1200
                            }
                        }
                    }
                }
            }

            Flow {
                objectName: "pbxHubChips"
                visible: hubState.showsChips
                width: parent.width
                topPadding: 12
                spacing: 8
                Repeater {
                    model: hubState.chips
                    delegate: ChoiceChip {
                        id: chip
                        required property int index
                        required property string id
                        required property string label
                        objectName: "pbxHubChip_" + chip.id
                        checkable: false
                        implicitHeight: 32
                        text: chip.label
                        checked: chip.index === hubState.selectedIndex
                        onClicked: hubState.select(chip.index)
                    }
                }
            }

            Item {
                width: 1
                height: 14
            }

            ListTooLargeNotice {
                width: parent.width
                shown: hubState.listTooLarge
            }

            Item {
                width: 1
                height: hubState.listTooLarge ? 12 : 0
            }

            PbxListCard {
                id: card
                objectName: "pbxHubCard"
                visible: rows.count > 0
                width: parent.width
                PageList {
                    id: rows
                    width: card.width
                    page: scroll
                    rowHeight: root.rowHeight
                    model: hubState.rows
                    delegate: PbxHubListRow {
                        width: rows.width
                        height: root.rowHeight
                        rowCount: rows.count
                        cornerRadius: card.radius - 1
                        onOpenRequested: function (key) { root.open(key); }
                        onCallRequested: function (number, label) { hubState.call(number, label); }
                        onRemoveRequested: function (key, label, action) { root.remove(key, label, action); }
                        onHolidayRequested: function (key, on) { hubState.setHoliday(key, on); }
                    }
                }
            }

            PbxHubEmptyCard {
                objectName: "pbxHubEmpty"
                visible: rows.count === 0 && !hubState.listTooLarge
                width: parent.width
                title: hubState.emptyTitle
                body: hubState.emptyBody
                addLabel: hubState.addLabel
                canAdd: hubState.canCreate
                onAddRequested: root.create()
            }
        }
    }

    PullToRefresh {
        flickable: scroll
        refreshing: hubState.refreshing
        onRefresh: hubState.refresh()
    }
}
