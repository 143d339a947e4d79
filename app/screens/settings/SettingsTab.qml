pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The Me tab: who is signed in and whether the phone is connected, do-not-disturb and
// forwarding, shortcuts to messages and calls, the package (administrators), settings,
// help, sign-out and account deletion. Every value is the controller's present one.
Item {
    id: root
    objectName: "settingsTab"
    required property QuorvexController controller
    // Given by the shell: opens the call-handling sheet.
    property var openForwarding: null
    // Given by the shell for users who are not administrators: selects "My activity".
    // Without it, "My activity" and "Open Quorvex in your browser" are left out.
    property var openActivity: null
    // Sheets of other subsystems (`SheetCatalog`), opened by whoever hosts the page.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias form: form

    function opener(action) { return typeof action === "function" ? action : null; }
    function request(sheet, args) { return function () { root.sheetRequested(sheet, args || {}); }; }

    SettingsTabState {
        id: form
        controller: root.controller
    }

    Connections {
        target: form
        function onNotice(text) { Sheets.showNotice(root, text); }
        function onChangePasswordAllowed() { root.showSheet(SheetCatalog.ChangePassword); }
        function onDeleteDialogRequested() { deleteDialog.openDialog(); }
        function onDeleteDialogFinished() { deleteDialog.close(); }
    }

    // A sheet made fresh for each opening; it goes when it closes, with all it held. Its
    // notices show on the page.
    function showSheet(sheet: int): var {
        const made = Sheets.open(sheet, root, { controller: root.controller });
        if (made)
            made.noticeRequested.connect(function (text) { Sheets.showNotice(root, text); });
        return made;
    }

    // The openers of the account-security sheets.
    function showTwoFactorSetupSheet() { return root.showSheet(SheetCatalog.TwoFactorSetup); }
    function showActiveDevicesSheet() { return root.showSheet(SheetCatalog.ActiveDevices); }
    // Asks for the sensitive-action check first; the sheet opens only on a pass.
    function showChangePasswordSheet() { form.openChangePassword(); }

    SignOutDialog {
        id: signOutDialog
        hostWidth: root.width
        onConfirmed: form.signOut()
    }
    DeleteAccountDialog {
        id: deleteDialog
        hostWidth: root.width
        form: form
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.background
    }

    Flickable {
        id: scroll
        objectName: "settingsScroll"
        anchors.fill: parent
        contentHeight: page.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: page
            x: Math.max(16, (scroll.width - width) / 2)
            y: 16
            width: Math.min(560, scroll.width - 32)

            SettingsProfileCard {
                form: form
            }
            Item { width: 1; height: 12 }

            PbxListCard {
                objectName: "callsCard"
                width: parent.width
                SettingsSwitchRow {
                    objectName: "dndRow"
                    title: "Do not disturb"
                    subtitle: form.dndSubtitle
                    icon: "do_not_disturb"
                    accent: StatusTone.critical
                    checked: form.dndEnabled
                    onToggleRequested: form.toggleDnd()
                }
                PbxRow {
                    objectName: "forwardingRow"
                    visible: tapAction !== null
                    title: "Call forwarding"
                    subtitle: form.forwardingSubtitle
                    icon: "phone_forwarded"
                    accent: StatusTone.warning
                    tapAction: root.opener(root.openForwarding)
                }
                PbxRow {
                    objectName: "reconnectRow"
                    visible: !form.registered
                    title: "Reconnect phone"
                    subtitle: form.reconnectSubtitle
                    icon: "sync"
                    accent: StatusTone.critical
                    tapAction: function () { form.reconnectPhone(); }
                }
            }

            SettingsHeading {
                objectName: "shortcutsHeading"
                text: "Messages and calls"
            }
            PbxListCard {
                objectName: "shortcutsCard"
                width: parent.width
                SettingsCountRow {
                    objectName: "teamChatRow"
                    title: "Staff chat"
                    subtitle: "Message your colleagues"
                    icon: "chat"
                    accent: StatusTone.info
                    count: form.teamUnread
                    tapAction: root.request(SheetCatalog.TeamChat)
                }
                SettingsCountRow {
                    objectName: "messagesRow"
                    title: "SMS & WhatsApp"
                    subtitle: "Messages with customers"
                    icon: "sms"
                    accent: StatusTone.good
                    count: form.unreadMessages
                    tapAction: root.request(SheetCatalog.MessagesInbox)
                }
                PbxRow {
                    objectName: "recordingsRow"
                    title: "Recordings & AI QA"
                    subtitle: "Transcripts and call scores"
                    icon: "library_music"
                    accent: StatusTone.accent
                    tapAction: root.request(SheetCatalog.RecordingLibrary)
                }
                PbxRow {
                    objectName: "activityRow"
                    visible: root.openActivity !== null
                    title: "My activity"
                    subtitle: "Your call history and numbers"
                    icon: "auto_graph"
                    accent: StatusTone.outbound
                    tapAction: root.opener(root.openActivity)
                }
                PbxRow {
                    objectName: "aiHandoffsRow"
                    visible: !form.isAdmin
                    title: "AI handoffs & leads"
                    subtitle: "Accept transfers and follow up orders"
                    icon: "robot"
                    accent: StatusTone.accent
                    // The sheet's hand-offs tab.
                    tapAction: root.request(SheetCatalog.AiControl, { initialTab: 1 })
                }
            }

            Item { visible: form.packageShown; width: 1; height: 12 }
            SettingsPackageCard {
                visible: form.packageShown
                form: form
            }

            SettingsHeading { text: "Settings" }
            PbxListCard {
                objectName: "meSettings"
                width: parent.width
                PbxRow {
                    objectName: "phoneSettingsRow"
                    title: "Phone settings"
                    subtitle: "Accounts, audio and codecs"
                    icon: "phone"
                    accent: StatusTone.info
                    tapAction: root.request(SheetCatalog.PhoneSettings)
                }
                SettingsExpandable {
                    objectName: "securityGroup"
                    title: "Security"
                    subtitle: "App lock, password, two-step login"
                    icon: "lock"
                    SecurityRows {
                        controller: root.controller
                        form: form
                        onTwoFactorRequested: root.showTwoFactorSetupSheet()
                        onDevicesRequested: root.showActiveDevicesSheet()
                        onChangePasswordRequested: root.showChangePasswordSheet()
                    }
                }
                SettingsExpandable {
                    objectName: "appearanceGroup"
                    title: "Appearance"
                    subtitle: "Light or dark, and language"
                    icon: "palette"
                    SettingsAppearanceOptions {
                        controller: root.controller
                    }
                }
                PbxRow {
                    objectName: "webAppRow"
                    visible: root.openActivity !== null
                    title: "Open Quorvex in your browser"
                    subtitle: "Use the web version"
                    icon: "public"
                    accent: StatusTone.info
                    tapAction: function () { root.controller.launchWebRtcPortal(); }
                }
            }

            SettingsHeading { text: "Help" }
            PbxListCard {
                objectName: "helpCard"
                width: parent.width
                PbxRow {
                    objectName: "supportRow"
                    title: "Help and support"
                    subtitle: "Contact us"
                    icon: "help"
                    accent: StatusTone.outbound
                    tapAction: function () { form.openLink("support"); }
                }
                PbxRow {
                    objectName: "privacyRow"
                    title: "Privacy policy"
                    subtitle: "How your data is used"
                    icon: "policy"
                    accent: StatusTone.outbound
                    tapAction: function () { form.openLink("privacy"); }
                }
                PbxRow {
                    objectName: "termsRow"
                    title: "Terms of service"
                    subtitle: "The rules for using Quorvex"
                    icon: "description"
                    accent: StatusTone.outbound
                    tapAction: function () { form.openLink("terms"); }
                }
            }

            Item { width: 1; height: 20 }
            OutlinedButton {
                objectName: "signOutButton"
                width: parent.width
                text: "Sign out"
                iconName: "logout"
                onClicked: signOutDialog.open()
            }
            Item { width: 1; height: 8 }
            TextButton {
                objectName: "deleteAccountButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Delete account"
                foreground: StatusTone.critical
                onClicked: form.startDelete()
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "settingsFooter"
                width: parent.width
                text: form.footerText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: root.palette.textMuted
                font.pointSize: 12.5 * 0.75
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }
    }
}
