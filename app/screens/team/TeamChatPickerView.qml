pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Colleagues to message (the people view) or to gather into a new group (the group view,
// with its name field, ticks and "Create group (<n>)").
Item {
    id: view
    objectName: "teamChatPickerView"
    required property TeamChatSheetState chat
    readonly property bool groupMode: chat.view === TeamChatSheetState.Group
    readonly property var palette: QuorvexTheme.palette

    Column {
        id: fields
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8
        LabeledTextField {
            id: groupName
            objectName: "teamChatGroupName"
            visible: view.groupMode
            width: parent.width
            label: "Group name"
            input.maximumLength: 80
            text: view.chat.groupName
            onTextChanged: view.chat.groupName = text
        }
        LabeledTextField {
            objectName: "teamChatSearch"
            width: parent.width
            label: "Find a colleague"
            leadingIcon: "search"
            text: view.chat.query
            onTextChanged: view.chat.query = text
        }
    }

    ListView {
        id: list
        objectName: "teamChatPeople"
        anchors.top: fields.bottom
        anchors.topMargin: 8
        anchors.bottom: createButton.visible ? createButton.top : parent.bottom
        anchors.bottomMargin: createButton.visible ? 12 : 0
        width: parent.width
        clip: true
        model: view.chat.picker
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}
        delegate: Item {
            id: row
            objectName: "teamChatPersonRow"
            required property teamChatPerson record
            required property string name
            required property string presence
            readonly property bool selected: view.chat.selectedIds.indexOf(row.record.id) >= 0
            width: ListView.view.width
            height: 64

            KeyTap {
                objectName: "teamChatPersonRowTap"
                ringRadius: 8
                Accessible.role: view.groupMode ? Accessible.CheckBox : Accessible.Button
                Accessible.name: row.name
                accessibleCheckable: view.groupMode
                accessibleChecked: row.selected
                onClicked: {
                    if (view.groupMode)
                        view.chat.toggleSelected(row.record.id);
                    else
                        view.chat.startDm(row.record);
                }
            }
            TeamChatAvatar {
                id: avatar
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: row.name
                presence: row.presence
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 12
                anchors.right: tick.visible ? tick.left : parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "teamChatPersonName"
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    // A right-to-left name or text still starts where the others do.
                    horizontalAlignment: Text.AlignLeft
                    color: view.palette.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "teamChatPersonSubtitle"
                    width: parent.width
                    text: TeamChatRules.personSubtitle(row.record)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    color: view.palette.textSecondary
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            // The tick of the group view; the row is the control.
            Rectangle {
                id: tick
                objectName: "teamChatPersonTick"
                visible: view.groupMode
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 6
                color: row.selected ? view.palette.accent : "transparent"
                border.width: row.selected ? 0 : 2
                border.color: view.palette.textMuted
                QuorvexIcon {
                    visible: row.selected
                    anchors.centerIn: parent
                    name: "check"
                    size: 16
                    strokeWidth: 2.5
                    color: "#FFFFFF"
                }
            }
        }
    }

    Text {
        objectName: "teamChatPickerEmpty"
        anchors.centerIn: list
        width: parent.width - 48
        visible: list.count === 0
        text: view.chat.pickerEmptyText
        textFormat: Text.PlainText
        color: view.palette.textMuted
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    FilledButton {
        id: createButton
        objectName: "teamChatCreateGroup"
        visible: view.groupMode
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: 16
        width: parent.width - 32
        text: view.chat.createGroupLabel
        onClicked: view.chat.createGroup()
    }
}
