pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The Voicemail tab: the "All" and "New" chips with a refresh button, and the messages in
// one list card; a message opens to its whole transcript, plays with a position slider
// (which marks it heard), calls the caller back, shows the caller's CRM history and is
// deleted after a confirmation. Playback stops when the page goes.
Item {
    id: root
    objectName: "voicemailTab"
    required property QuorvexController controller
    // Sheets of other subsystems: the CRM caller sheet.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias voicemail: tabState
    readonly property real cardWidth: Math.min(560, width - 32)

    focus: true
    clip: true

    VoicemailTabState {
        id: tabState
        controller: root.controller
    }
    Component.onCompleted: tabState.pageShown()

    Connections {
        target: tabState
        function onNoticeRequested(text) { root.notify(text, StatusTone.critical); }
    }

    // A notice over the page, clear of whatever stands under the page (the bottom bar).
    function notify(text, tone) {
        const notice = Sheets.showNotice(root, text, tone);
        if (notice)
            notice.bottomClearance = Math.max(0, root.Window.height - root.mapToItem(null, 0, root.height).y);
    }
    function askDelete(record) {
        Sheets.confirmDelete(root, "this voicemail").then(function (confirmed) {
            if (confirmed)
                tabState.deleteConfirmed(record);
        });
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    // The chips and the refresh button scroll with the list, above its first row (beside
    // the view rather than in it, where Qt 6.4 would not let a press reach them).
    Item {
        id: listHeader
        y: list.originY - list.topMargin - list.contentY
        z: 1
        visible: y + height > 0
        width: list.width
        height: 64 + (tooLarge.visible ? tooLarge.height + 8 : 0)
        ListTooLargeNotice {
            id: tooLarge
            x: (list.width - root.cardWidth) / 2
            y: 60
            width: root.cardWidth
            shown: tabState.listTooLarge
        }
        Row {
            objectName: "voicemailFilters"
            x: (list.width - root.cardWidth) / 2
            y: 16
            spacing: 8
            ChoiceChip {
                objectName: "voicemailFilterAll"
                checkable: false
                text: "All"
                checked: !tabState.onlyNew
                onClicked: tabState.onlyNew = false
            }
            ChoiceChip {
                objectName: "voicemailFilterNew"
                checkable: false
                text: VoicemailRules.newChipLabel(tabState.unreadCount)
                checked: tabState.onlyNew
                onClicked: tabState.onlyNew = true
            }
        }
        IconAction {
            objectName: "voicemailRefresh"
            x: (list.width + root.cardWidth) / 2 - width
            y: 13
            iconName: "refresh"
            tip: "Refresh voicemail"
            onClicked: tabState.refresh()
        }
    }

    ListView {
        id: list
        objectName: "voicemailList"
        anchors.fill: parent
        model: tabState.messages
        // Scrolls even when short, so a pull always refreshes.
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.StopAtBounds
        clip: true
        reuseItems: true
        cacheBuffer: 400
        B.ScrollBar.vertical: B.ScrollBar {}
        onContentYChanged: Qt.callLater(root.orderRows)
        onCountChanged: Qt.callLater(root.orderRows)

        topMargin: listHeader.height
        bottomMargin: 24
        // The header keeps showing at the top as it grows to its laid-out height.
        onTopMarginChanged: if (contentY <= originY) contentY = originY - topMargin

        delegate: PooledDelegate {
            id: slot
            required property voicemailItem record
            required property int index
            width: list.width
            height: messageRow.implicitHeight
            VoicemailRow {
                id: messageRow
                objectName: "voicemailRow_" + slot.record.id
                x: (list.width - root.cardWidth) / 2
                width: root.cardWidth
                record: slot.record
                index: slot.index
                voicemail: tabState
                isLast: slot.index === list.count - 1
                onDeleteRequested: function (record) { root.askDelete(record); }
                onHistoryRequested: function (number) { root.sheetRequested(SheetCatalog.CrmCaller, { number: number }); }
            }
        }

        Column {
            id: empty
            objectName: "voicemailEmpty"
            visible: list.count === 0
            x: (list.width - root.cardWidth) / 2
            y: list.originY + 40
            width: root.cardWidth
            spacing: 8
            QuorvexIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "voicemail"
                size: 44
                color: root.palette.textMuted
            }
            Text {
                objectName: "voicemailEmptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: VoicemailRules.emptyTitle(tabState.onlyNew)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.palette.text
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Text {
                objectName: "voicemailEmptyBody"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: VoicemailRules.emptyBody(tabState.onlyNew)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.palette.textSecondary
                font.pixelSize: 14
            }
        }
    }

    // Tab visits the rows in their order, whichever delegates the view made or reused.
    function orderRows() { UiKit.orderByPosition(list.contentItem); }

    PullToRefresh {
        flickable: list
        refreshing: tabState.refreshing
        onRefresh: tabState.refresh()
    }
}
