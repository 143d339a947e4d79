pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The menu, catalogue or fee list the AI reads: several lines, up to five in view, the
// rest scrolled. Tab leaves it as it leaves any other field.
Column {
    id: field
    required property VendorAiStudioSheetState form
    readonly property real lineHeight: 21
    spacing: 4

    Text {
        width: parent.width
        text: "3. Menu / Catalog / Legal Fees (AI reads & takes orders)"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: area.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.palette.textSecondary
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: parent.width
        height: Math.min(Math.max(area.contentHeight, 3 * field.lineHeight), 5 * field.lineHeight) + area.topPadding + area.bottomPadding + 4
        radius: QuorvexTheme.current.fieldRadius
        color: QuorvexTheme.current.fieldFill
        border.width: area.activeFocus ? 1.6 : 1
        border.color: area.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
        B.ScrollView {
            anchors.fill: parent
            anchors.margins: 2
            B.TextArea {
                id: area
                objectName: field.objectName + "Input"
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: QuorvexTheme.palette.text
                selectionColor: QuorvexTheme.palette.accent
                font.pixelSize: 14
                background: null
                Accessible.name: "Menu / Catalog / Legal Fees"
                text: field.form.menuText
                onTextChanged: field.form.menuText = area.text
                Keys.onTabPressed: function (event) { area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); }
                Keys.onBacktabPressed: function (event) { area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); }
            }
        }
    }
}
