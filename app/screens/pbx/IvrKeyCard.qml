pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One key of the phone menu sheet: the key pressed, what it does, where it goes (a number
// typed for another number, a destination picked for the others, nothing for hanging up)
// and its remove button. It edits its `MenuKey` in place.
Rectangle {
    id: card
    required property IvrFormSheetState form
    required property MenuKey menuKey

    readonly property var palette: QuorvexTheme.palette
    // The key as shown. Its object goes before the card when the sheet goes (the sheet's
    // state owns the keys): what reads the state asks for the key first.
    readonly property string keyText: card.menuKey ? card.menuKey.key : ""
    readonly property string action: card.menuKey ? card.menuKey.action : ""
    readonly property string target: card.menuKey ? card.menuKey.target : ""
    readonly property bool transfer: card.menuKey ? card.menuKey.transfer : false
    readonly property bool hangup: card.menuKey ? card.menuKey.hangup : true
    readonly property string fieldLabel: card.menuKey ? card.menuKey.fieldLabel : ""
    readonly property string removeTip: card.menuKey ? card.menuKey.removeTip : ""

    width: parent ? parent.width : implicitWidth
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: card.palette.subtleFill
    border.width: 1
    border.color: card.palette.border

    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            FormDropdown {
                objectName: "keyDigit"
                width: 96
                label: "Key"
                items: card.menuKey ? card.form.keyItems(card.menuKey.key) : []
                value: card.keyText
                onPicked: function (value) { card.form.pickKey(card.menuKey, value); }
            }
            FormDropdown {
                objectName: "keyAction"
                width: parent.width - 96 - remove.width - 2 * parent.spacing
                label: "Does this"
                items: card.menuKey ? card.form.actionItems(card.menuKey.action) : []
                value: card.action
                onPicked: function (value) { card.form.pickAction(card.menuKey, value); }
            }
            TextButton {
                id: remove
                objectName: "keyRemove"
                y: 8 + (50 - height) / 2
                leftPadding: 8
                rightPadding: 8
                iconName: "delete"
                foreground: card.palette.textSecondary
                Accessible.name: card.removeTip
                ThemedToolTip {
                    visible: remove.hovered
                    text: card.removeTip
                }
                onClicked: card.form.removeKey(card.menuKey)
            }
        }

        LabeledTextField {
            objectName: "key_number"
            visible: card.transfer
            width: parent.width
            label: "Phone or extension number"
            leadingIcon: "dialpad"
            inputHints: Qt.ImhDialableCharactersOnly
            text: card.target
            onTextChanged: if (visible && card.menuKey) card.menuKey.target = text
            onAccepted: card.form.save()
        }

        DestinationField {
            objectName: "keyDestination"
            visible: !card.transfer && !card.hangup
            width: parent.width
            label: card.fieldLabel
            choices: card.menuKey ? card.form.keyChoices(card.menuKey.action, card.form.revision) : []
            value: card.target
            onPicked: function (value) { if (card.menuKey) card.menuKey.target = value; }
        }
    }
}
