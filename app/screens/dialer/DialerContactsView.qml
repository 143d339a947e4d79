pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Contacts: the search, the colleague directory, then the CRM contacts with the power
// dialer over them and the add-contact dialog.
Column {
    id: contacts
    objectName: "contactsView"
    required property QuorvexController controller
    required property DialerTabState dialer
    // The page's scroller: the lists make rows only for what it shows.
    property Flickable page: null
    // Sheets of other subsystems: the caller's CRM sheet for a contact.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    spacing: 0

    B.TextField {
        id: search
        objectName: "contactSearchInput"
        width: parent.width
        height: 44
        leftPadding: 40
        rightPadding: 44
        placeholderText: "Search name or number"
        // The hint is the only label it shows.
        Accessible.name: placeholderText
        placeholderTextColor: contacts.palette.textMuted
        color: contacts.palette.text
        font.pixelSize: 14
        text: contacts.dialer.contactQuery
        onTextEdited: contacts.dialer.setContactQuery(text)
        background: Rectangle {
            radius: QuorvexTheme.current.fieldRadius
            color: QuorvexTheme.current.fieldFill
            border.width: search.activeFocus ? 1.6 : 1
            border.color: search.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
        }
        QuorvexIcon { x: 12; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: contacts.palette.textSecondary }
        IconAction {
            objectName: "contactSearchClear"
            visible: contacts.dialer.contactQuery !== ""
            x: parent.width - width - 2
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 18
            tip: "Clear search"
            onClicked: contacts.dialer.setContactQuery("")
        }
    }
    Item { width: 1; height: 16 }

    DirectoryView {
        objectName: "directoryView"
        width: parent.width
        controller: contacts.controller
        query: contacts.dialer.contactQuery
        page: contacts.page
    }

    Item {
        width: parent.width
        height: 44
        Text {
            objectName: "contactsTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - actions.width - 8
            text: "Contacts (" + contactRows.count + ")"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: contacts.palette.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            IconAction {
                objectName: "powerDialButton"
                visible: contactRows.count > 0
                iconName: "bolt"
                tip: "Power dial: call these one by one"
                tone: StatusTone.good
                anchors.verticalCenter: parent.verticalCenter
                onClicked: contacts.dialer.powerDialContacts()
            }
            TextButton {
                objectName: "addContactButton"
                text: "Add"
                iconName: "person_add"
                onClicked: contacts.openAddContact()
            }
        }
    }
    Item { width: 1; height: 6 }

    PbxListCard {
        objectName: "contactList"
        visible: contactRows.count > 0
        width: parent.width
        border.width: 1
        border.color: contacts.palette.border
        PageList {
            id: contactRows
            width: parent.width
            page: contacts.page
            rowHeight: 60
            model: contacts.dialer.contacts
            delegate: Item {
                id: contactRow
                objectName: "contactRow"
                required property int index
                required property string phone
                required property string displayName
                required property string company
                readonly property string shown: displayName !== "" ? displayName : phone
                width: contactRows.width
                height: 60
                KeyTap {
                    objectName: "contactRowTap"
                    Accessible.name: contactRow.shown + ", " + contactRow.phone
                    Accessible.description: "Caller history and notes"
                    onClicked: contacts.sheetRequested(SheetCatalog.CrmCaller, { number: contactRow.phone })
                }
                Rectangle {
                    objectName: "rowDivider"
                    visible: contactRow.index > 0
                    x: 70
                    width: parent.width - 70
                    height: 1
                    color: contacts.palette.border
                }
                Rectangle {
                    id: contactAvatar
                    x: 14
                    width: 40; height: 40; radius: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: StatusTone.tint(contacts.palette.accent, 0.12)
                    Text {
                        anchors.centerIn: parent
                        text: contactRow.shown === "" ? "?" : contactRow.shown.charAt(0).toUpperCase()
                        textFormat: Text.PlainText
                        color: contacts.palette.accent
                        font.pixelSize: 15
                        font.weight: Font.ExtraBold
                    }
                }
                Column {
                    x: contactAvatar.x + contactAvatar.width + 12
                    width: contactCall.x - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "contactRowTitle"
                        width: parent.width
                        text: contactRow.shown
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: contacts.palette.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Text {
                        width: parent.width
                        text: contactRow.company !== "" ? contactRow.phone + " · " + contactRow.company : contactRow.phone
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: contacts.palette.textMuted
                        font.pixelSize: 13
                    }
                }
                IconAction {
                    id: contactCall
                    objectName: "contactCall"
                    x: parent.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "phone"
                    tone: StatusTone.good
                    fillOpacity: 0.12
                    tip: "Call " + contactRow.phone
                    onClicked: contacts.dialer.callNumber(contactRow.phone, contactRow.displayName)
                }
            }
        }
    }
    EmptyNote {
        objectName: "contactsEmpty"
        visible: contactRows.count === 0
        width: parent.width
        iconName: "contacts"
        title: contacts.dialer.contactQuery.trim() !== "" ? "No contacts match" : "No saved contacts yet"
        message: contacts.dialer.contactQuery.trim() !== "" ? "Try another name or number." : "Tap Add to save a customer."
    }

    function openAddContact() {
        return Sheets.open(SheetCatalog.AddContact, contacts, { dialer: contacts.dialer });
    }
}
