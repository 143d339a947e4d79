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

    Flow {
        width: parent.width
        spacing: 8
        FilledButton {
            objectName: "addSipAccount"
            text: "Add SIP Account"
            iconName: "person_add"
            onClicked: tab.form.requestProfileDialog(null)
        }
        OutlinedButton {
            objectName: "importProvision"
            text: "Import Provision URI"
            iconName: "qr_code_scanner"
            onClicked: tab.importRequested()
        }
        OutlinedButton {
            objectName: "copyProvision"
            text: "Copy Provision URI"
            iconName: "copy"
            onClicked: tab.form.copyProvisionUri()
        }
        OutlinedButton {
            objectName: "showProvisionQr"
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
            height: Math.max(72, cardRow.implicitHeight + 24)
            radius: 14
            color: card.active ? StatusTone.tint(StatusTone.info, 0.12) : tab.palette.subtleFill
            border.width: card.active ? 2 : 1
            border.color: card.active ? StatusTone.tint(StatusTone.info, 0.35) : tab.palette.border

            Row {
                id: cardRow
                x: 14
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    width: 42
                    height: 42
                    radius: 21
                    anchors.verticalCenter: parent.verticalCenter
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
                    width: cardRow.width - 54 - actions.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Row {
                        width: parent.width
                        spacing: 8
                        Text {
                            objectName: "sipProfileLabel"
                            width: Math.min(implicitWidth, parent.width - (activePill.visible ? activePill.width + 8 : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.label
                            textFormat: Text.PlainText
                            color: tab.palette.text
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        StatusPill {
                            id: activePill
                            objectName: "sipProfileActive"
                            visible: card.active
                            anchors.verticalCenter: parent.verticalCenter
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
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: actions
                    anchors.verticalCenter: parent.verticalCenter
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
}
