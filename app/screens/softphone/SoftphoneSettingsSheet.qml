pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The softphone settings: the SIP accounts with provisioning, audio processing and codecs,
// and signalling and privacy, in three tabs. It keeps nothing of its own but the tab and the
// last heartbeat text: what it shows is the controller's, and every control writes through.
BottomSheet {
    id: sheet
    objectName: "softphoneSettingsSheet"
    required property QuorvexController controller
    focus: true
    maxWidth: 760
    readonly property alias form: form
    readonly property real hostHeight: sheet.parent ? sheet.parent.height : 900
    // Where the sheet's notices show (the opener's page), so one sent as it closes still shows.
    property Item noticeHost: null
    signal noticeRequested(string text)

    function notify(text) {
        sheet.noticeRequested(text);
        if (sheet.noticeHost)
            Sheets.showNotice(sheet.noticeHost, text);
    }

    SoftphoneSettingsSheetState {
        id: form
        controller: sheet.controller
    }
    Connections {
        target: form
        function onNoticeRequested(text) { sheet.notify(text); }
        function onProfileDialogRequested(profile) {
            sheet.openDialog(SheetCatalog.SipAccount, { form: sheet.form, profile: profile });
        }
        function onQrRequested(payload) {
            const dialog = sheet.openDialog(SheetCatalog.ProvisionQr, {
                payload: payload,
                heading: "SIP Provisioning QR",
                subtitle: "Scan or paste this URI on another Quorvex mobile/desktop device"
            });
            if (dialog)
                dialog.noticeRequested.connect(function (text) { sheet.notify(text); });
        }
    }

    // A dialog made for one flow over the sheet; it goes when it has closed, with the texts
    // it held.
    function openDialog(dialog: int, properties: var): var {
        return Sheets.open(dialog, body, properties);
    }
    function openImportDialog() { return sheet.openDialog(SheetCatalog.ProvisionImport, { form: sheet.form }); }
    function openAgoraDialog() {
        return sheet.openDialog(SheetCatalog.AgoraConfig, { form: sheet.form, controller: sheet.controller });
    }

    Item {
        id: body
        width: parent.width
        // Opens at 0.84 of the window, whatever the tab holds.
        height: Math.max(320, sheet.hostHeight * 0.84 - 48)

        Item {
            id: header
            x: 20
            width: parent.width - 40
            height: Math.max(titles.implicitHeight, 40)
            QuorvexIcon {
                id: glyph
                name: "tune"
                size: 26
                color: StatusTone.info
                y: 2
            }
            Column {
                id: titles
                anchors.left: glyph.right
                anchors.leftMargin: 12
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                spacing: 2
                Text {
                    objectName: "softphoneSheetTitle"
                    width: parent.width
                    text: "Softphone Pro: Accounts, Audio & Security"
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.text
                    font.pixelSize: 17
                    font.weight: Font.ExtraBold
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "softphoneSecuritySummary"
                    width: parent.width
                    text: form.securitySummary
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            TextButton {
                id: closeButton
                objectName: "softphoneSheetClose"
                anchors.right: parent.right
                anchors.rightMargin: -8
                leftPadding: 8
                rightPadding: 8
                iconName: "close"
                iconSize: 20
                Accessible.name: "Close"
                onClicked: sheet.close()
            }
        }

        SegmentedChoice {
            id: tabs
            objectName: "softphoneTabs"
            anchors.top: header.bottom
            anchors.topMargin: 14
            x: 20
            width: parent.width - 40
            choices: [{ label: "Accounts", value: "0" }, { label: "Audio & DSP", value: "1" }, { label: "Security", value: "2" }]
            current: String(form.tabIndex)
            onChosen: function (value) { form.tabIndex = Number(value); }
        }

        Flickable {
            id: scroll
            objectName: "softphoneSettingsScroll"
            anchors.top: tabs.bottom
            anchors.topMargin: 14
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: pages.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar {}

            Column {
                id: pages
                x: 20
                width: scroll.width - 40
                SoftphoneAccountsPanel {
                    visible: form.tabIndex === 0
                    width: parent.width
                    form: sheet.form
                    onImportRequested: sheet.openImportDialog()
                }
                SoftphoneAudioPanel {
                    visible: form.tabIndex === 1
                    width: parent.width
                    form: sheet.form
                }
                SoftphoneSecurityPanel {
                    visible: form.tabIndex !== 0 && form.tabIndex !== 1
                    width: parent.width
                    form: sheet.form
                    onAgoraConfigRequested: sheet.openAgoraDialog()
                }
            }
        }
    }
}
