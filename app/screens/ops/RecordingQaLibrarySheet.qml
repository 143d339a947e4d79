pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The recording library: the company's recorded calls with their QA pills, searched by
// caller, callee or transcript words; for administrators the AI transcription policy.
// A row opens its transcript and scorecard above the library.
BottomSheet {
    id: sheet
    objectName: "recordingQaLibrarySheet"
    required property QuorvexController controller
    // Where notices show, so one sent as the sheet closes still shows.
    property Item noticeHost: null
    readonly property alias library: libraryState

    implicitHeight: parent ? parent.height * 0.86 : 640
    maxWidth: 720

    RecordingQaLibrarySheetState {
        id: libraryState
        controller: sheet.controller
        onNoticeRequested: function (text) { Sheets.showNotice(sheet.noticeHost ?? sheet.parent, text); }
    }
    Component.onCompleted: libraryState.loadAll()

    function openDetail(item) {
        const detail = Sheets.open(SheetCatalog.RecordingDetail, sheet.noticeHost ?? sheet.parent,
                                   { controller: sheet.controller, item: item, noticeHost: sheet.noticeHost });
        if (detail)
            detail.transcribed.connect(libraryState.loadAll);
        return detail;
    }

    Item {
        anchors.fill: parent

        Column {
            id: top
            x: 20
            width: parent.width - 40
            spacing: 12

            SheetHeader {
                compact: true
                icon: "sparkle"
                iconColor: StatusTone.accent
                title: "Recordings & AI QA Scorecards"
                roundClose: true
                minimumHeight: 40
                closeName: "libraryClose"
                IconAction {
                    objectName: "libraryRefresh"
                    iconName: "refresh"
                    tip: "Refresh recordings"
                    enabled: !libraryState.loading
                    opacity: enabled ? 1 : 0.45
                    onClicked: libraryState.loadAll()
                }
            }

            Rectangle {
                objectName: "policyCard"
                visible: libraryState.policyShown
                width: parent.width
                height: visible ? policySwitch.implicitHeight : 0
                radius: 14
                color: QuorvexTheme.palette.card
                border.width: 1
                border.color: QuorvexTheme.palette.border
                clip: true
                // Writes through: the switch shows the policy held, never a value of its own.
                SwitchRow {
                    id: policySwitch
                    objectName: "policySwitch"
                    width: parent.width
                    leftPadding: 14
                    rightPadding: 14
                    checkable: false
                    title: "Company AI Transcription Policy (Opt-In)"
                    subtitle: libraryState.policyText
                    checked: libraryState.policyEnabled
                    enabled: !libraryState.savingPolicy
                    onClicked: libraryState.togglePolicy(!libraryState.policyEnabled)
                }
            }

            LabeledTextField {
                id: searchField
                objectName: "librarySearch"
                width: parent.width
                label: "Search caller, callee, or transcript keywords..."
                leadingIcon: "search"
                trailingIcon: "chevron_right"
                trailingTip: "Search"
                onTextChanged: libraryState.search = text
                onAccepted: libraryState.loadAll()
                onTrailingClicked: libraryState.loadAll()
            }
        }

        Item {
            id: results
            anchors.top: top.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            x: 20
            width: parent.width - 40

            B.BusyIndicator {
                objectName: "libraryLoading"
                anchors.centerIn: parent
                width: 32; height: 32
                visible: libraryState.loading
                running: visible
            }
            Text {
                objectName: "libraryEmpty"
                anchors.centerIn: parent
                visible: !libraryState.loading && rows.count === 0
                text: "No call recordings found."
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 14
            }
            ListView {
                id: rows
                objectName: "libraryRows"
                anchors.fill: parent
                visible: !libraryState.loading
                clip: true
                spacing: 8
                bottomMargin: 16
                model: libraryState.items
                // Hidden while a search runs: each answer shows from its top.
                onVisibleChanged: if (visible) positionViewAtBeginning()
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}
                delegate: RecordingLibraryRow {
                    width: rows.width
                    onOpenRequested: function (item) { sheet.openDetail(item); }
                }
            }
        }
    }
}
