pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The SIP accounts the softphone can register with, the workspace account first, and the
// provisioning buttons that move the active account to another device.
Column {
    id: tab
    objectName: "softphoneAccountsTab"
    required property SoftphoneSettingsSheetState form
    signal importRequested()
    readonly property var palette: QuorvexTheme.palette

    spacing: 12

    // The four actions in equal columns: two where each label fits whole, else one, so no
    // button is left alone on a row of its own.
    Grid {
        id: accountActions
        objectName: "sipAccountActions"
        readonly property real widest: Math.max(addButton.implicitWidth, importButton.implicitWidth,
                                                copyButton.implicitWidth, qrButton.implicitWidth)
        readonly property real cell: (width - (columns - 1) * columnSpacing) / columns
        width: parent.width
        columns: widest * 2 + columnSpacing <= width ? 2 : 1
        columnSpacing: 8
        rowSpacing: 8
        FilledButton {
            id: addButton
            objectName: "addSipAccount"
            width: accountActions.cell
            text: "Add SIP Account"
            iconName: "person_add"
            onClicked: tab.form.requestProfileDialog(null)
        }
        OutlinedButton {
            id: importButton
            objectName: "importProvision"
            width: accountActions.cell
            text: "Import Provision URI"
            iconName: "qr_code_scanner"
            onClicked: tab.importRequested()
        }
        OutlinedButton {
            id: copyButton
            objectName: "copyProvision"
            width: accountActions.cell
            text: "Copy Provision URI"
            iconName: "copy"
            onClicked: tab.form.copyProvisionUri()
        }
        OutlinedButton {
            id: qrButton
            objectName: "showProvisionQr"
            width: accountActions.cell
            text: "Show Provision QR"
            iconName: "qr_code"
            onClicked: tab.form.showProvisionQr()
        }
    }

    Repeater {
        objectName: "sipProfileCards"
        model: tab.form.profiles
        delegate: Rectangle {
            id: card
            required property sipAccountProfile record
            required property string label
            required property string extensionNumber
            required property string domain
            required property string wssUrl
            required property bool isPrimaryWorkspace
            readonly property bool active: card.record.id === tab.form.activeProfileId
            objectName: "sipProfile_" + card.record.id
            width: tab.width
            height: card.compact ? texts.height + 28 + (actions.visibleChildren.length > 0 ? actions.height + 4 : 0)
                                 : Math.max(72, texts.height + 28)
            radius: 14
            color: card.active ? StatusTone.tint(StatusTone.info, 0.12) : tab.palette.subtleFill
            border.width: card.active ? 2 : 1
            border.color: card.active ? StatusTone.tint(StatusTone.info, 0.35) : tab.palette.border

            // Narrow cards put the buttons under the texts, so the label and address keep the width.
            readonly property bool compact: card.width < 480
            readonly property real textLeft: 14 + 42 + 12

            Rectangle {
                x: 14
                y: card.compact ? 14 : (card.height - height) / 2
                width: 42
                height: 42
                radius: 21
                color: StatusTone.tint(card.active ? StatusTone.info : tab.palette.textSecondary, 0.16)
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 6
                    horizontalAlignment: Text.AlignHCenter
                    text: card.extensionNumber
                    textFormat: Text.PlainText
                    color: card.active ? StatusTone.info : tab.palette.text
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
            }
            Column {
                id: texts
                x: card.textLeft
                y: card.compact ? 14 : (card.height - height) / 2
                width: card.width - card.textLeft - 14 - (card.compact ? 0 : actions.width + 8)
                spacing: 4
                Flow {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "sipProfileLabel"
                        width: Math.min(implicitWidth, parent.width)
                        height: Math.max(implicitHeight, activePill.height)
                        verticalAlignment: Text.AlignVCenter
                        text: card.label
                        textFormat: Text.PlainText
                        color: tab.palette.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                    }
                    StatusPill {
                        id: activePill
                        objectName: "sipProfileActive"
                        visible: card.active
                        label: "Active"
                        dot: true
                        tone: StatusTone.good
                    }
                }
                Text {
                    objectName: "sipProfileAddress"
                    width: parent.width
                    text: tab.form.addressLine(card.extensionNumber, card.domain, card.wssUrl)
                    textFormat: Text.PlainText
                    color: tab.palette.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
            Row {
                id: actions
                x: card.width - width - 6
                y: card.compact ? texts.y + texts.height + 4 : (card.height - height) / 2
                spacing: 0
                TextButton {
                    objectName: "useSipProfile"
                    visible: !card.active
                    text: "Use"
                    onClicked: tab.form.activateProfile(card.record.id)
                }
                TextButton {
                    id: editButton
                    objectName: "editSipProfile"
                    visible: !card.isPrimaryWorkspace
                    iconName: "edit"
                    iconSize: 20
                    leftPadding: 8
                    rightPadding: 8
                    Accessible.name: "Edit SIP Account"
                    onClicked: tab.form.requestProfileDialog(card.record)
                    ThemedToolTip {
                        visible: editButton.hovered
                        text: "Edit SIP Account"
                    }
                }
                TextButton {
                    id: deleteButton
                    objectName: "deleteSipProfile"
                    visible: !card.isPrimaryWorkspace
                    iconName: "delete"
                    iconSize: 20
                    leftPadding: 8
                    rightPadding: 8
                    foreground: StatusTone.critical
                    Accessible.name: "Delete SIP Account"
                    onClicked: tab.form.deleteProfile(card.record.id)
                    ThemedToolTip {
                        visible: deleteButton.hovered
                        text: "Delete SIP Account"
                    }
                }
            }
        }
    }
}
