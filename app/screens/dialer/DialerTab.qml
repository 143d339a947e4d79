pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The Calls tab: the segmented control over the Keypad, Recent and Contacts, with the
// power-dial strip and the relay notice above whichever is shown.
Item {
    id: root
    objectName: "dialerTab"
    required property QuorvexController controller

    // Sheets of other subsystems (`SheetCatalog`: the CRM caller sheet, the messages inbox,
    // the recording library), opened by whoever hosts the page.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias dialer: tabState
    readonly property bool compact: DialerRules.compact(height)
    readonly property real keySize: DialerRules.keySize(height)

    focus: true

    DialerTabState {
        id: tabState
        controller: root.controller
    }

    Connections {
        target: tabState
        function onChanged() {
            if (numberInput.text !== tabState.dialed) {
                numberInput.text = tabState.dialed;
                numberInput.cursorPosition = numberInput.text.length;
            }
        }
        function onNoticeRequested(text) { Sheets.showNotice(root, text); }
        function onFocusNumberRequested() { numberInput.forceActiveFocus(); }
    }

    // A desk phone's pad: digits, "*", "#", "+", Backspace and Enter work without the field.
    Keys.onPressed: function (event) {
        if (tabState.segment !== 0)
            return;
        if (event.key === Qt.Key_Backspace) {
            tabState.onBackspace();
            event.accepted = true;
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            tabState.placeCall(numberInput.text, false);
            event.accepted = true;
        } else if (event.text.length === 1 && "0123456789*#+".indexOf(event.text) >= 0) {
            if (event.text === "+")
                tabState.onKeyPress("0", true);
            else
                tabState.onKeyPress(event.text, false);
            event.accepted = true;
        }
    }

    function openRatesSheet() {
        const sheet = Sheets.open(SheetCatalog.CallRates, root, { controller: root.controller });
        if (sheet)
            sheet.rateChosen.connect(function (prefix, country) { tabState.setDialedNumber(prefix, country); });
        return sheet;
    }
    function openExtensionSwitcher() {
        tabState.openExtensionSwitcher();
        return Sheets.open(SheetCatalog.ExtensionSwitcher, root, { dialer: tabState });
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    Flickable {
        id: scroll
        objectName: "dialerScroll"
        anchors.fill: parent
        contentHeight: column.height + (root.compact ? 8 : 12) + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: Math.min(520, root.width - 32)
            x: (root.width - width) / 2
            y: root.compact ? 8 : 12
            spacing: 0

            // --- segments -----------------------------------------------------------
            Rectangle {
                objectName: "segments"
                width: parent.width
                height: root.compact ? 38 : 44
                radius: height / 2
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Row {
                    anchors.fill: parent
                    anchors.margins: 3
                    Repeater {
                        model: [{ label: "Keypad", icon: "dialpad", name: "segmentKeypad" },
                                { label: "Recent", icon: "refresh", name: "segmentRecent" },
                                { label: "Contacts", icon: "contacts", name: "segmentContacts" }]
                        delegate: AccessibleButton {
                            id: seg
                            required property var modelData
                            required property int index
                            objectName: seg.modelData.name
                            width: parent.width / 3
                            height: parent.height
                            checked: tabState.segment === seg.index
                            onClicked: tabState.selectSegment(seg.index)
                            Keys.onReturnPressed: seg.clicked()
                            Keys.onEnterPressed: seg.clicked()
                            Accessible.role: Accessible.PageTab
                            Accessible.name: seg.modelData.label
                            Accessible.selectable: true
                            Accessible.selected: seg.checked
                            Accessible.description: seg.index === 1 && tabState.missedBadge > 0 ? tabState.missedBadge + " missed" : ""
                            background: Rectangle {
                                radius: height / 2
                                color: seg.checked ? StatusTone.tint(root.palette.accent, 0.14) : "transparent"
                                FocusRing { shown: seg.visualFocus; radius: height / 2 }
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    QuorvexIcon {
                                        name: seg.modelData.icon
                                        size: 16
                                        color: seg.checked ? root.palette.accent : root.palette.textSecondary
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Text {
                                        text: seg.modelData.label
                                        textFormat: Text.PlainText
                                        color: seg.checked ? root.palette.accent : root.palette.text
                                        font.pixelSize: root.compact ? 13 : 14
                                        font.weight: Font.Bold
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Rectangle {
                                        objectName: seg.index === 1 ? "recentBadge" : ""
                                        visible: seg.index === 1 && tabState.missedBadge > 0
                                        width: Math.max(18, badgeText.implicitWidth + 8)
                                        height: 18
                                        radius: 9
                                        color: StatusTone.critical
                                        anchors.verticalCenter: parent.verticalCenter
                                        Text {
                                            id: badgeText
                                            anchors.centerIn: parent
                                            text: String(tabState.missedBadge)
                                            textFormat: Text.PlainText
                                            color: "#FFFFFF"
                                            font.pixelSize: 11
                                            font.weight: Font.Bold
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: root.compact ? 8 : 12 }

            // --- power-dial strip ---------------------------------------------------------
            Rectangle {
                objectName: "powerDialStrip"
                visible: tabState.powerDialShown
                width: parent.width
                height: visible ? stripRow.implicitHeight + 24 : 0
                radius: 16
                color: StatusTone.tint(StatusTone.good, 0.10)
                border.width: 1
                border.color: StatusTone.tint(StatusTone.good, 0.35)
                Row {
                    id: stripRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    QuorvexIcon { name: "bolt"; size: 22; color: StatusTone.good; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        width: parent.width - 22 - dialLead.width - skipLead.width - stopLead.width - 4 * 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "powerDialTitle"
                            text: tabState.powerDialTitle
                            textFormat: Text.PlainText
                            color: StatusTone.good
                            font.pixelSize: 11
                            font.weight: Font.ExtraBold
                        }
                        Text {
                            objectName: "powerDialLead"
                            width: parent.width
                            text: tabState.powerDialLead
                            textFormat: Text.PlainText
                            color: root.palette.text
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                    }
                    FilledButton {
                        id: dialLead
                        objectName: "powerDialDial"
                        text: "Dial"
                        fill: StatusTone.good
                        foreground: "#FFFFFF"
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: tabState.dialPowerTarget()
                    }
                    IconAction {
                        id: skipLead
                        objectName: "powerDialSkip"
                        iconName: "chevron_right"
                        tip: "Skip to Next Lead"
                        tone: root.palette.textSecondary
                        onClicked: tabState.skipPowerTarget()
                    }
                    IconAction {
                        id: stopLead
                        objectName: "powerDialStop"
                        iconName: "close"
                        tip: "Stop Power Dialer"
                        tone: root.palette.textSecondary
                        onClicked: tabState.stopPowerDialer()
                    }
                }
            }
            Item { width: 1; height: tabState.powerDialShown ? 10 : 0 }

            // --- relay notice ---------------------------------------------------------------
            Rectangle {
                objectName: "relayNotice"
                visible: tabState.relayNotice !== ""
                width: parent.width
                height: visible ? Math.max(relayText.implicitHeight + 20, 52) : 0
                radius: 14
                color: StatusTone.tint(StatusTone.warning, 0.14)
                border.width: 1
                border.color: StatusTone.tint(StatusTone.warning, 0.45)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 8
                    QuorvexIcon { name: "public"; size: 20; color: StatusTone.warning; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: relayText
                        objectName: "relayNoticeText"
                        width: parent.width - 20 - enableRelay.width - dismissRelay.width - 3 * 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: tabState.relayNotice
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: root.palette.text
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    TextButton {
                        id: enableRelay
                        objectName: "relayEnable"
                        text: "Enable TURN"
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: tabState.enableTurnRelay()
                    }
                    IconAction {
                        id: dismissRelay
                        objectName: "relayDismiss"
                        iconName: "close"
                        tip: "Dismiss"
                        tone: root.palette.textSecondary
                        onClicked: tabState.dismissRelayNotice()
                    }
                }
            }
            Item { width: 1; height: tabState.relayNotice !== "" ? 10 : 0 }

            // --- keypad -----------------------------------------------------------------------
            Column {
                id: keypad
                objectName: "keypadView"
                visible: tabState.segment === 0
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: 0

                Rectangle {
                    objectName: "lineError"
                    visible: tabState.lineErrorShown
                    width: parent.width
                    height: visible ? Math.max(lineErrorText.implicitHeight + 16, 48) : 0
                    radius: 12
                    color: StatusTone.tint(StatusTone.critical, 0.10)
                    border.width: 1
                    border.color: StatusTone.tint(StatusTone.critical, 0.35)
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 4
                        spacing: 8
                        QuorvexIcon { name: "error_outline"; size: 20; color: StatusTone.critical; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: lineErrorText
                            objectName: "lineErrorText"
                            Accessible.role: Accessible.Notification
                            Accessible.name: text
                            width: parent.width - 20 - lineErrorAction.width - 2 * 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: tabState.lineErrorText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: StatusTone.critical
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        TextButton {
                            id: lineErrorAction
                            objectName: "lineErrorAction"
                            text: tabState.lineErrorAction
                            foreground: StatusTone.critical
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: {
                                if (tabState.lineErrorAction === "Reconnect")
                                    tabState.reconnect();
                                else
                                    root.openExtensionSwitcher();
                            }
                        }
                    }
                }
                Item { width: 1; height: tabState.lineErrorShown ? 10 : 0 }

                // The line row: registration pill, call rates, messages inbox.
                Row {
                    width: parent.width
                    height: 44
                    spacing: 6
                    B.AbstractButton {
                        id: pill
                        objectName: "sipPill"
                        width: parent.width - ratesButton.width - (inboxButton.visible ? inboxButton.width + 6 : 0) - 6
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: root.openExtensionSwitcher()
                        Keys.onReturnPressed: pill.clicked()
                        Keys.onEnterPressed: pill.clicked()
                        Accessible.name: tabState.pillText
                        background: Rectangle {
                            radius: height / 2
                            color: pill.down ? StatusTone.tint(root.palette.accent, 0.08) : root.palette.card
                            border.width: 1
                            border.color: root.palette.border
                            FocusRing { shown: pill.visualFocus; radius: height / 2 }
                        }
                        contentItem: Item {
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 10
                                spacing: 8
                                Rectangle {
                                    objectName: "sipPillDot"
                                    width: 8; height: 8; radius: 4
                                    color: tabState.pillTone
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    objectName: "sipPillText"
                                    width: parent.width - 8 - 18 - 2 * 8
                                    text: tabState.pillText
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: root.palette.text
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                QuorvexIcon { name: "expand_more"; size: 18; color: root.palette.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                    }
                    IconAction {
                        id: ratesButton
                        objectName: "callRatesButton"
                        iconName: "public"
                        tip: "Call rates"
                        tone: root.palette.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: root.openRatesSheet()
                    }
                    IconAction {
                        id: inboxButton
                        objectName: "inboxButton"
                        iconName: "chat"
                        tip: "SMS & WhatsApp Inbox"
                        tone: root.palette.textSecondary
                        badge: tabState.unreadMessages
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: root.sheetRequested(SheetCatalog.MessagesInbox,
                                                       { initialNumber: tabState.dialed === "" ? null : tabState.dialed })
                    }
                }

                // The number field with the caller-history slot.
                Row {
                    width: parent.width
                    height: root.compact ? 44 : 56
                    Item { width: 48; height: 1 }
                    B.TextField {
                        id: numberInput
                        objectName: "dialerInput"
                        width: parent.width - 96
                        height: parent.height
                        horizontalAlignment: TextInput.AlignHCenter
                        verticalAlignment: TextInput.AlignVCenter
                        color: root.palette.text
                        selectionColor: root.palette.accent
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        // No length limit here: a paste is filtered first and then cut at 24,
                        // so a number in a longer text survives.
                        font.pixelSize: tabState.dialed.length > 13 || root.compact ? 24 : 32
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                        background: Item {}
                        Accessible.name: "Number to call"
                        // The hint in its own smaller type, so it fits a narrow field whole.
                        Text {
                            objectName: "dialerPlaceholder"
                            anchors.fill: parent
                            visible: numberInput.text === "" && !numberInput.preeditText
                            text: "Enter a number"
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: root.palette.textMuted
                            font.pixelSize: 18
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                        onTextEdited: {
                            const kept = DialerRules.filterNumberInput(text);
                            if (kept !== text) {
                                const at = Math.min(cursorPosition, kept.length);
                                text = kept;
                                cursorPosition = at;
                            }
                            tabState.numberEdited(kept);
                        }
                        onAccepted: tabState.placeCall(text, false)
                        Keys.onEscapePressed: root.forceActiveFocus()
                    }
                    Item {
                        width: 48
                        height: parent.height
                        IconAction {
                            objectName: "callerHistoryButton"
                            visible: tabState.dialed !== ""
                            anchors.centerIn: parent
                            iconName: "contacts"
                            tip: "Caller history and notes"
                            tone: root.palette.accent
                            onClicked: root.sheetRequested(SheetCatalog.CrmCaller, { number: tabState.dialed })
                        }
                    }
                }

                // The hint: the preset label, else the matched rate (tappable), else empty.
                Item {
                    width: parent.width
                    height: root.compact ? 24 : 30
                    Text {
                        objectName: "numberHint"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        visible: text !== ""
                        text: tabState.hasPresetLabel ? tabState.presetLabel : tabState.rateHint
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: tabState.hasPresetLabel ? root.palette.accent : root.palette.textSecondary
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        MouseArea {
                            anchors.fill: parent
                            enabled: !tabState.hasPresetLabel && tabState.rateHint !== ""
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: root.openRatesSheet()
                        }
                    }
                }

                // Four rows of keys.
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: root.compact ? 6 : 10
                    Repeater {
                        model: [[["1", " "], ["2", "ABC"], ["3", "DEF"]],
                                [["4", "GHI"], ["5", "JKL"], ["6", "MNO"]],
                                [["7", "PQRS"], ["8", "TUV"], ["9", "WXYZ"]],
                                [["*", ""], ["0", "+"], ["#", ""]]]
                        delegate: Row {
                            id: keyRow
                            required property var modelData
                            width: Math.min(column.width, 3 * root.keySize + 72)
                            Repeater {
                                model: keyRow.modelData
                                delegate: Item {
                                    id: cell
                                    required property var modelData
                                    width: keyRow.width / 3
                                    height: root.keySize
                                    DialpadKey {
                                        objectName: "key_" + (cell.modelData[0] === "*" ? "star"
                                                               : cell.modelData[0] === "#" ? "hash" : cell.modelData[0])
                                        anchors.centerIn: parent
                                        digit: cell.modelData[0]
                                        letters: cell.modelData[1]
                                        size: root.keySize
                                        holdable: digit === "0"
                                        onTapped: tabState.onKeyPress(digit, false)
                                        onHeld: tabState.onKeyPress("0", true)
                                    }
                                }
                            }
                        }
                    }
                    // Video call, Call, backspace.
                    Row {
                        width: Math.min(column.width, 3 * root.keySize + 72)
                        Item {
                            width: parent.width / 3
                            height: root.keySize
                            IconAction {
                                objectName: "videoCallButton"
                                anchors.centerIn: parent
                                iconName: "videocam"
                                iconSize: 26
                                tip: "Video call"
                                tone: root.palette.textSecondary
                                onClicked: tabState.placeCall(numberInput.text, true)
                            }
                        }
                        Item {
                            width: parent.width / 3
                            height: root.keySize
                            B.AbstractButton {
                                id: callButton
                                objectName: "callButton"
                                anchors.centerIn: parent
                                width: root.keySize
                                height: root.keySize
                                Accessible.name: "Call"
                                onClicked: tabState.placeCall(numberInput.text, false)
                                background: Rectangle {
                                    radius: width / 2
                                    color: StatusTone.good
                                    opacity: callButton.down ? 0.85 : 1
                                    FocusRing { shown: callButton.visualFocus; radius: width / 2 }
                                }
                                contentItem: Item {
                                    QuorvexIcon {
                                        anchors.centerIn: parent
                                        name: "phone"
                                        size: root.keySize * 0.42
                                        color: "#FFFFFF"
                                    }
                                }
                            }
                        }
                        Item {
                            width: parent.width / 3
                            height: root.keySize
                            B.AbstractButton {
                                id: backspace
                                objectName: "backspaceButton"
                                visible: tabState.dialed !== ""
                                anchors.centerIn: parent
                                width: 48
                                height: 48
                                Accessible.name: "Backspace, hold to clear"
                                onClicked: tabState.onBackspace()
                                onPressAndHold: tabState.clearNumber()
                                background: Rectangle {
                                    radius: 28
                                    color: backspace.down ? StatusTone.tint(root.palette.text, 0.08) : "transparent"
                                    FocusRing { shown: backspace.visualFocus; radius: width / 2 }
                                }
                                contentItem: Item {
                                    QuorvexIcon {
                                        anchors.centerIn: parent
                                        name: "backspace"
                                        size: 24
                                        color: root.palette.textSecondary
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // --- Recent and Contacts ----------------------------------------------------------
            // Made when first shown, then kept: the tab opens on the keypad, which needs none
            // of its rows.
            Loader {
                id: recentLoader
                objectName: "recentLoader"
                readonly property bool wanted: tabState.segment === 1
                visible: wanted
                height: visible ? implicitHeight : 0
                width: parent.width
                onWantedChanged: if (wanted) load()
                Component.onCompleted: if (wanted) load()
                function load() {
                    if (!item)
                        setSource("DialerRecentView.qml", { controller: root.controller, dialer: tabState });
                }
            }
            Connections {
                target: recentLoader.item
                ignoreUnknownSignals: true
                function onSheetRequested(sheet, args) { root.sheetRequested(sheet, args); }
            }
            // Made while shown only: the directory inside polls while it exists.
            Loader {
                id: contactsLoader
                objectName: "contactsLoader"
                width: parent.width
                active: tabState.segment === 2
                onActiveChanged: if (active) load()
                Component.onCompleted: if (active) load()
                function load() {
                    setSource("DialerContactsView.qml", { controller: root.controller, dialer: tabState, page: scroll });
                }
            }
            Connections {
                target: contactsLoader.item
                ignoreUnknownSignals: true
                function onSheetRequested(sheet, args) { root.sheetRequested(sheet, args); }
            }
        }
    }
}
