pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// What a desk phone needs to sign in to an extension: username, server, password and
// voicemail PIN, each to copy, "Copy all", and the reset that makes a new password. The
// password shows and copies only after the local check of sensitive actions. Opened by
// `SheetCatalog.ExtensionCredentials`, over the extension sheet.
BottomSheet {
    id: sheet
    objectName: "extensionCredentialsSheet"
    required property QuorvexController controller
    required property pbxExtension extension
    // The sheet's state; it outlives the rows, which read it until they go.
    readonly property ExtensionCredentialsSheetState details: ExtensionCredentialsSheetState {
        controller: sheet.controller
        extension: sheet.extension
        onCopied: function (what) {
            if (what === "all")
                copyAll.showCopied();
            else
                passwordRow.copyButton.showCopied();
        }
    }

    maxWidth: 680


    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(column.implicitHeight, (sheet.parent ? sheet.parent.height : 800) - 48)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: scroller.width

            SheetHeader {
                title: "Sign-in details"
                subtitle: sheet.details.subtitle
            }

            Column {
                x: 20
                width: parent.width - 40
                topPadding: 12
                bottomPadding: 16

                PbxListCard {
                    width: parent.width
                    // The rows have no badge: the dividers start at their text.
                    dividerInset: 16
                    CredentialRow {
                        objectName: "credentialUsername"
                        label: "Username"
                        shownValue: sheet.details.extension.extensionNumber
                    }
                    CredentialRow {
                        objectName: "credentialServer"
                        label: "Server"
                        shownValue: sheet.details.extension.domain
                    }
                    CredentialRow {
                        id: passwordRow
                        objectName: "credentialPassword"
                        label: "Password"
                        shownValue: sheet.details.passwordText
                        value: sheet.details.password
                        deferredCopy: true
                        onCopyRequested: sheet.details.copyPassword()
                        TextButton {
                            objectName: "credentialPasswordShow"
                            visible: sheet.details.password !== ""
                            leftPadding: 8
                            rightPadding: 8
                            iconName: sheet.details.passwordShown ? "eye_off" : "eye"
                            foreground: QuorvexTheme.palette.textSecondary
                            enabled: !sheet.details.checking
                            Accessible.name: sheet.details.passwordShown ? "Hide password" : "Show password"
                            ThemedToolTip {
                                visible: parent.hovered
                                text: sheet.details.passwordShown ? "Hide password" : "Show password"
                            }
                            onClicked: sheet.details.togglePasswordShown()
                        }
                    }
                    CredentialRow {
                        objectName: "credentialPin"
                        visible: sheet.details.extension.voicemailPin !== ""
                        label: "Voicemail PIN"
                        shownValue: sheet.details.extension.voicemailPin
                    }
                }

                Item { width: 1; height: 14 }
                CopyButton {
                    id: copyAll
                    objectName: "credentialsCopyAll"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Copy all"
                    tooltip: "Copy all sign-in details"
                    deferred: true
                    onCopyRequested: sheet.details.copyAll()
                }
                Item { width: 1; height: 6 }
                TextButton {
                    objectName: "credentialsReset"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: sheet.details.resetting ? "Resetting…" : "Reset password"
                    iconName: "password"
                    enabled: !sheet.details.resetting
                    onClicked: {
                        Sheets.confirmDelete(sheet.contentItem, "the password", {
                            action: "Reset",
                            warning: "Phones using the old password stop working until you enter the new one."
                        }).then(function (yes) {
                            if (yes && sheet && sheet.visible)
                                sheet.details.resetPassword();
                        });
                    }
                }
                Text {
                    objectName: "credentialsResult"
                    visible: sheet.details.result !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: sheet.details.result
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QuorvexTheme.palette.textSecondary
                    font.pointSize: 12.5 * 0.75
                }
            }
        }
    }
}
