pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Favourites and colleagues with live busy lamps, filtered by `query`. Takes no space when
// nothing matches. While it exists it refreshes the presence every 10 seconds.
Column {
    id: view
    required property QuorvexController controller
    property string query: ""
    // The page's scroller: the colleague list makes rows only for what it shows.
    property Flickable page: null

    readonly property var palette: QuorvexTheme.palette
    readonly property alias directory: dirState
    readonly property bool hasFavourites: dirState.favourites.count > 0
    readonly property bool hasColleagues: dirState.colleagues.count > 0

    visible: hasFavourites || hasColleagues
    height: visible ? implicitHeight : 0
    spacing: 0
    bottomPadding: visible ? 18 : 0

    DirectoryViewState {
        id: dirState
        controller: view.controller
        query: view.query
    }

    component Avatar: Item {
        id: avatar
        required property directoryEntry entry
        // The busy-lamp text, for a colleague.
        property string status: ""
        readonly property var palette: QuorvexTheme.palette
        property real radius: 22
        width: radius * 2
        height: radius * 2
        Rectangle {
            anchors.fill: parent
            radius: avatar.radius
            color: StatusTone.tint(avatar.palette.accent, 0.14)
            Text {
                anchors.centerIn: parent
                text: avatar.entry.initial
                textFormat: Text.PlainText
                color: avatar.palette.accent
                font.pixelSize: avatar.radius * 0.75
                font.weight: Font.ExtraBold
            }
        }
        Rectangle {
            objectName: "presenceLamp"
            visible: !avatar.entry.isContact
            width: 13; height: 13; radius: 6.5
            x: avatar.width - width + 1
            y: avatar.height - height + 1
            color: DialerRules.presenceColor(avatar.status, avatar.palette.textMuted)
            border.width: 2
            border.color: avatar.palette.card
            Accessible.name: avatar.status
        }
    }

    Text {
        objectName: "favouritesHeading"
        visible: view.hasFavourites
        text: "Favourites"
        textFormat: Text.PlainText
        color: view.palette.text
        font.pixelSize: 15
        font.weight: Font.ExtraBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Item { width: 1; height: view.hasFavourites ? 10 : 0 }
    ListView {
        id: favStrip
        objectName: "favouritesStrip"
        visible: view.hasFavourites
        width: parent.width
        height: visible ? 86 : 0
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dirState.favourites
        delegate: Item {
            id: chip
            objectName: "favouriteChip"
            required property directoryEntry record
            required property string name
            width: 72
            height: 86
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: chipArea.pressed ? StatusTone.tint(view.palette.text, 0.06) : "transparent"
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                spacing: 6
                Avatar {
                    entry: chip.record
                    status: dirState.presence(chip.record.number, dirState.revision)
                    radius: 26
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    width: 72
                    horizontalAlignment: Text.AlignHCenter
                    text: chip.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: view.palette.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            KeyTap {
                id: chipArea
                objectName: "favouriteChipTap"
                ringRadius: 16
                ringInset: 1
                Accessible.name: "Call " + chip.name
                Accessible.description: "Long press or Delete to remove from favourites"
                onClicked: dirState.call(chip.record.number, chip.name)
                onPressAndHold: dirState.toggleFavourite(chip.record)
                // The keyboard's long press.
                Keys.onDeletePressed: dirState.toggleFavourite(chip.record)
            }
        }
    }
    Item { width: 1; height: view.hasFavourites && view.hasColleagues ? 14 : 0 }

    Text {
        objectName: "colleaguesHeading"
        visible: view.hasColleagues
        text: "Colleagues (" + dirState.colleagues.count + ")"
        textFormat: Text.PlainText
        color: view.palette.text
        font.pixelSize: 15
        font.weight: Font.ExtraBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Item { width: 1; height: view.hasColleagues ? 10 : 0 }
    PbxListCard {
        objectName: "colleagueList"
        visible: view.hasColleagues
        width: parent.width
        border.width: 1
        border.color: view.palette.border
        PageList {
            id: colleagueList
            width: parent.width
            page: view.page
            rowHeight: 64
            model: dirState.colleagues
            delegate: Item {
                id: colleague
                objectName: "colleagueRow"
                required property int index
                required property directoryEntry record
                required property string name
                required property string subtitle
                required property string number
                required property string key
                readonly property bool favourite: dirState.isFavourite(key, dirState.revision)
                width: colleagueList.width
                height: 64
                KeyTap {
                    objectName: "colleagueRowTap"
                    Accessible.name: "Call " + colleague.name
                    Accessible.description: colleague.subtitle
                    onClicked: dirState.call(colleague.number, colleague.name)
                }
                Rectangle {
                    objectName: "rowDivider"
                    visible: colleague.index > 0
                    x: 70
                    width: parent.width - 70
                    height: 1
                    color: view.palette.border
                }
                Avatar {
                    id: rowAvatar
                    entry: colleague.record
                    status: dirState.presence(colleague.number, dirState.revision)
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    x: rowAvatar.x + rowAvatar.width + 12
                    width: star.x - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "colleagueName"
                        width: parent.width
                        text: colleague.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: view.palette.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "colleagueStatus"
                        width: parent.width
                        text: colleague.subtitle + " · " + dirState.presence(colleague.number, dirState.revision)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: view.palette.textMuted
                        font.pixelSize: 13
                    }
                }
                IconAction {
                    id: star
                    objectName: "favouriteToggle"
                    x: callIt.x - width - 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34; height: 34
                    iconName: "star"
                    iconSize: 18
                    tone: colleague.favourite ? StatusTone.warning : view.palette.textMuted
                    fillOpacity: colleague.favourite ? 0.16 : 0
                    tip: colleague.favourite ? "Remove from favourites" : "Add to favourites"
                    onClicked: dirState.toggleFavourite(colleague.record)
                }
                IconAction {
                    id: callIt
                    objectName: "colleagueCall"
                    x: parent.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "phone"
                    tone: StatusTone.good
                    fillOpacity: 0.12
                    tip: "Call " + colleague.name
                    onClicked: dirState.call(colleague.number, colleague.name)
                }
            }
        }
    }
}
