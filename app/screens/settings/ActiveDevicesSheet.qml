pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// The account's signed-in devices: revoke one, or sign out all but this one.
BottomSheet {
    id: sheet
    objectName: "activeDevicesSheet"
    required property QuorvexController controller
    // Escape closes it, as on every desktop sheet.
    focus: true
    readonly property alias form: form
    signal noticeRequested(string text)

    readonly property var palette: QuorvexTheme.palette

    ActiveDevicesSheetState {
        id: form
        controller: sheet.controller
        onNotice: function (text) { sheet.noticeRequested(text); }
    }
    Component.onCompleted: form.load()

    Column {
        id: content
        x: 20
        y: 4
        width: parent.width - 40
        spacing: 14
        bottomPadding: 20

        SecuritySheetHeader {
            title: "Active Devices & Sessions"
            icon: "devices"
            tone: StatusTone.info
            onCloseRequested: sheet.close()
            TextButton {
                id: refresh
                objectName: "refreshSessions"
                leftPadding: 8
                rightPadding: 8
                iconName: "refresh"
                foreground: sheet.palette.textSecondary
                enabled: !form.loading
                Accessible.name: "Refresh sessions"
                ToolTip.visible: hovered
                ToolTip.delay: QuorvexTheme.current.tooltipDelay
                ToolTip.text: "Refresh sessions"
                onClicked: form.load()
            }
        }
        Text {
            width: parent.width
            text: "Revoke lost phones or untrusted desktops immediately."
            textFormat: Text.PlainText
            color: sheet.palette.textSecondary
            font.pointSize: 12.5 * 0.75
            wrapMode: Text.Wrap
        }

        B.BusyIndicator {
            objectName: "sessionsLoading"
            visible: form.loading
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
        }

        // A read that failed is not an empty list: say so and offer another try.
        Rectangle {
            objectName: "sessionsLoadError"
            visible: !form.loading && form.loadFailed
            width: parent.width
            height: visible ? errorRow.implicitHeight + 20 : 0
            radius: 10
            color: StatusTone.tint(StatusTone.critical, 0.12)
            Item {
                id: errorRow
                x: 12
                y: 10
                width: parent.width - 24
                implicitHeight: Math.max(errorText.implicitHeight, retry.implicitHeight)
                Text {
                    id: errorText
                    objectName: "sessionsLoadErrorText"
                    Accessible.role: Accessible.Notification
                    Accessible.name: text
                    anchors.left: parent.left
                    anchors.right: retry.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Could not load your signed-in devices. Check your connection and try again."
                    textFormat: Text.PlainText
                    color: StatusTone.critical
                    font.pointSize: 12.5 * 0.75
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                TextButton {
                    id: retry
                    objectName: "sessionsRetry"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Try again"
                    foreground: StatusTone.critical
                    onClicked: form.load()
                }
            }
        }

        Rectangle {
            objectName: "sessionsEmpty"
            visible: !form.loading && !form.loadFailed && form.sessions.count === 0
            width: parent.width
            height: visible ? emptyText.implicitHeight + 28 : 0
            radius: 12
            color: sheet.palette.card
            border.width: 1
            border.color: sheet.palette.border
            Text {
                id: emptyText
                x: 14
                y: 14
                width: parent.width - 28
                text: "No other active mobile or desktop sessions found."
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }

        ListView {
            id: list
            objectName: "sessionsList"
            visible: !form.loading && form.sessions.count > 0
            width: parent.width
            height: visible ? Math.min(contentHeight, 300) : 0
            spacing: 8
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: form.sessions
            B.ScrollBar.vertical: B.ScrollBar { policy: list.interactive ? B.ScrollBar.AsNeeded : B.ScrollBar.AlwaysOff }
            delegate: Rectangle {
                id: row
                required property string id
                required property string platform
                required property string device
                required property bool isCurrent
                readonly property bool revoking: form.revokingIds.indexOf(row.id) >= 0
                objectName: "session_" + row.id
                width: ListView.view.width
                height: rowBody.implicitHeight + 24
                radius: 14
                color: sheet.palette.card
                border.width: 1
                border.color: sheet.palette.border

                Item {
                    id: rowBody
                    x: 12
                    y: 12
                    width: parent.width - 24
                    implicitHeight: Math.max(38, texts.implicitHeight)
                    Rectangle {
                        id: badge
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 38
                        radius: 19
                        color: StatusTone.tint(StatusTone.info, 0.12)
                        QuorvexIcon {
                            objectName: "sessionIcon"
                            anchors.centerIn: parent
                            name: SettingsRules.platformIcon(row.platform)
                            size: 18
                            color: StatusTone.info
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: badge.right
                        anchors.leftMargin: 12
                        anchors.right: revoke.visible ? revoke.left : parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Row {
                            width: parent.width
                            spacing: 8
                            Text {
                                objectName: "sessionPlatform"
                                width: Math.min(implicitWidth, parent.width - (current.visible ? current.width + 8 : 0))
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.platform
                                textFormat: Text.PlainText
                                color: sheet.palette.text
                                font.pointSize: 13.5 * 0.75
                                font.weight: Font.ExtraBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            StatusPill {
                                id: current
                                objectName: "thisDevicePill"
                                visible: row.isCurrent
                                anchors.verticalCenter: parent.verticalCenter
                                label: "THIS DEVICE"
                                tone: StatusTone.good
                            }
                        }
                        Text {
                            objectName: "sessionDevice"
                            width: parent.width
                            text: row.device
                            textFormat: Text.PlainText
                            color: sheet.palette.textSecondary
                            font.pointSize: 11.5 * 0.75
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    TextButton {
                        id: revoke
                        objectName: "revokeSession"
                        visible: !row.isCurrent
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.revoking ? "..." : "Revoke"
                        foreground: StatusTone.critical
                        enabled: !row.revoking
                        onClicked: form.revokeOne(row.id, row.platform)
                    }
                }
            }
        }

        FilledButton {
            objectName: "revokeOtherSessions"
            width: parent.width
            fill: StatusTone.critical
            foreground: "#FFFFFF"
            iconName: "logout"
            text: form.busy ? "Signing out other devices..." : "Sign out all other devices"
            enabled: !form.busy
            onClicked: form.revokeOthers()
        }
    }
}
