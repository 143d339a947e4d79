pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// "Update Agent Presence": the four presences a supervisor may set on this client (never
// "Offline"), the agent's current one checked. A choice closes the sheet and is handed to
// the page.
BottomSheet {
    id: sheet
    objectName: "agentPresenceSheet"
    required property agentPresence agent
    signal chosen(string extension, string status)

    Column {
        width: sheet.width
        bottomPadding: 16
        spacing: 4
        SheetHeader {
            objectName: "agentPresenceHeader"
            title: LiveOpsRules.presenceSheetTitle(sheet.agent)
            subtitle: LiveOpsRules.presenceSheetSubtitle(sheet.agent)
        }
        Repeater {
            model: LiveOpsRules.sheetChoices()
            delegate: Item {
                id: choice
                required property string modelData
                readonly property color tone: LiveOpsRules.presenceColor(choice.modelData)
                readonly property bool current: choice.modelData === sheet.agent.status
                objectName: "presenceChoice"
                width: sheet.width
                height: 52
                KeyTap {
                    objectName: "presenceChoiceTap"
                    ringInset: 4
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: choice.modelData
                    accessibleCheckable: true
                    accessibleChecked: choice.current
                    onClicked: {
                        const extension = sheet.agent.extension;
                        const status = choice.modelData;
                        sheet.close();
                        sheet.chosen(extension, status);
                    }
                }
                Rectangle {
                    x: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: choice.tone
                }
                Text {
                    x: 48
                    width: parent.width - 48 - 56
                    anchors.verticalCenter: parent.verticalCenter
                    text: choice.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: sheet.palette.text
                    font.pixelSize: 15
                    font.weight: choice.current ? Font.Bold : Font.Normal
                }
                QuorvexIcon {
                    objectName: "presenceChoiceCheck"
                    visible: choice.current
                    x: parent.width - 24 - width
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 20
                    color: choice.tone
                }
            }
        }
    }
}
