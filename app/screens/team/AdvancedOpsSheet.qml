pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The advanced operations console: moderator controls of a live conference room, the AI
// voice agents with their analytics and CRM activity, and the NOC audit (core health, the
// signed alert webhook, security and audit events). Results show as floating notices.
BottomSheet {
    id: sheet
    objectName: "advancedOpsSheet"
    required property QuorvexController controller
    property int startSegment: 0
    // Where the sheet's notices show; they stay after the sheet closes.
    property Item noticeHost: null
    // The popup's own child, not its content's: it goes after the views that read it.
    readonly property AdvancedOpsSheetState form: AdvancedOpsSheetState {
        id: form
        controller: sheet.controller
        tabIndex: sheet.startSegment
        onNoticeRequested: function (text, isError) {
            Sheets.showNotice(sheet.noticeHost ? sheet.noticeHost : sheet.parent, text,
                              isError ? StatusTone.critical : null);
        }
    }

    maxWidth: 760
    implicitHeight: parent ? parent.height * 0.85 : 700

    Component.onCompleted: form.loadAll()

    function openAiControl() {
        Sheets.open(SheetCatalog.AiControl, sheet.noticeHost ? sheet.noticeHost : sheet.parent, { controller: sheet.controller });
    }

    Item {
        width: parent.width
        height: parent.height

        Column {
            id: top
            x: 18
            width: parent.width - 36
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(44, headerTexts.implicitHeight)
                Rectangle {
                    id: mark
                    width: 44; height: 44; radius: 14
                    anchors.verticalCenter: parent.verticalCenter
                    color: StatusTone.tint(StatusTone.info, 0.14)
                    QuorvexIcon { anchors.centerIn: parent; name: "hub"; size: 22; color: StatusTone.info }
                }
                Column {
                    id: headerTexts
                    anchors.left: mark.right
                    anchors.leftMargin: 12
                    anchors.right: refreshButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "advancedOpsTitle"
                        width: parent.width
                        text: "AI Agents, Moderator & NOC Audit"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pointSize: 16.5 * 0.75
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: "Live backend telemetry & room moderator suite"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pointSize: 12.5 * 0.75
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                TextButton {
                    id: refreshButton
                    objectName: "advancedOpsRefresh"
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "refresh"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: "Refresh Live State"
                    onClicked: form.loadAll()
                    ThemedToolTip { visible: refreshButton.hovered; text: "Refresh Live State" }
                }
                TextButton {
                    id: closeButton
                    objectName: "advancedOpsClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "close"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: "Close"
                    onClicked: sheet.close()
                    ThemedToolTip { visible: closeButton.hovered; text: "Close" }
                }
            }

            AiTabStrip {
                objectName: "advancedOpsSegments"
                evenly: true
                labels: ["Moderator", "AI Agents", "NOC Audit"]
                icons: ["record_voice_over", "robot", "shield"]
                current: form.tabIndex
                onChosen: function (index) { form.tabIndex = index; }
            }
        }

        Item {
            anchors.top: top.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            width: parent.width

            B.BusyIndicator {
                objectName: "advancedOpsLoading"
                anchors.centerIn: parent
                width: 32; height: 32
                visible: form.loading
                running: form.loading
            }

            Flickable {
                id: scroller
                objectName: "advancedOpsScroll"
                anchors.fill: parent
                visible: !form.loading
                contentHeight: segments.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}

                Column {
                    id: segments
                    x: 18
                    width: scroller.width - 36
                    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

                    AdvancedOpsModerator {
                        objectName: "moderatorSegment"
                        visible: form.tabIndex === 0
                        form: sheet.form
                    }
                    AdvancedOpsAgents {
                        objectName: "agentsSegment"
                        visible: form.tabIndex === 1
                        form: sheet.form
                        onOpenAiControl: sheet.openAiControl()
                    }
                    AdvancedOpsNoc {
                        objectName: "nocSegment"
                        visible: form.tabIndex === 2
                        form: sheet.form
                    }
                }
            }
        }
    }
}
