pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorvex

// The extensions and phone menus of the signed-in company, each opening its sheet through
// `PbxSheets` as the PBX hub will; "New extension" and "New phone menu" open the create forms.
ApplicationWindow {
    id: window
    required property QuorvexController controller
    required property RecordListModel extensions
    required property RecordListModel menus

    width: 760
    height: 860
    visible: true
    title: "Quorvex administration sheets"
    color: QuorvexTheme.palette.background

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 20
            y: 20
            width: page.width - 40
            spacing: 12

            Text {
                text: "Administration sheets"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 22
                font.weight: Font.ExtraBold
            }
            Text {
                width: parent.width
                text: window.controller.user ? "Signed in as " + window.controller.user.email : "Not signed in"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New extension"
                    subtitle: "For a person or a desk phone"
                    icon: "person_add"
                    accent: StatusTone.info
                    tapAction: function () { PbxSheets.showExtensionFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.extensions
                    delegate: PbxRow {
                        id: row
                        required property pbxExtension record
                        required property string extensionNumber
                        required property string callerIdName
                        title: row.callerIdName
                        subtitle: "Extension " + row.extensionNumber + (row.record.status === "suspended" ? " · switched off" : "")
                        badgeText: row.extensionNumber
                        accent: StatusTone.info
                        tapAction: function () { PbxSheets.showExtensionFormSheet(page, window.controller, row.record); }
                    }
                }
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New phone menu"
                    subtitle: "Callers press a key to choose where to go"
                    icon: "dialpad"
                    accent: StatusTone.accent
                    tapAction: function () { PbxSheets.showIvrFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.menus
                    delegate: PbxRow {
                        id: menuRow
                        required property pbxIvr record
                        required property string name
                        title: menuRow.name
                        subtitle: menuRow.record.keys.length + " keys · " + menuRow.record.greetingAudioPath
                        icon: "dialpad"
                        accent: StatusTone.accent
                        tapAction: function () { PbxSheets.showIvrFormSheet(page, window.controller, menuRow.record); }
                    }
                }
            }
        }
    }
}
