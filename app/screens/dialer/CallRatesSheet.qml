pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// "Global International Call Rates": the wallet balance, a search, and the price per
// minute of every destination; a rate's button presets the dialer with its prefix.
BottomSheet {
    id: sheet
    objectName: "callRatesSheet"
    required property QuorvexController controller
    signal rateChosen(string prefix, string country)

    readonly property alias rates: ratesState

    CallRatesSheetState {
        id: ratesState
        controller: sheet.controller
    }

    Column {
        width: sheet.width
        height: (sheet.parent ? sheet.parent.height : 800) * 0.72
        leftPadding: 18
        rightPadding: 18
        topPadding: 4
        bottomPadding: 16
        spacing: 10

        Row {
            width: parent.width - 36
            spacing: 8
            QuorvexIcon { name: "public"; size: 22; color: StatusTone.info; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "ratesTitle"
                width: parent.width - 30 - balance.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Global International Call Rates"
                textFormat: Text.PlainText
                // Narrow sheets take the title on two lines rather than cut it.
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: sheet.palette.text
                font.pixelSize: 17
                font.weight: Font.ExtraBold
            }
            StatusPill {
                id: balance
                objectName: "ratesBalance"
                label: ratesState.balanceText
                tone: StatusTone.good
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        B.TextField {
            id: search
            objectName: "ratesSearchInput"
            width: parent.width - 36
            height: 40
            leftPadding: 38
            placeholderText: "Search country or prefix (e.g. UK, +92, +1)"
            Accessible.name: "Search country or prefix"
            placeholderTextColor: sheet.palette.textMuted
            color: sheet.palette.text
            font.pixelSize: 14
            onTextEdited: ratesState.search = text
            background: Rectangle {
                radius: QuorvexTheme.current.fieldRadius
                color: QuorvexTheme.current.fieldFill
                border.width: search.activeFocus ? 1.6 : 1
                border.color: search.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
            }
            QuorvexIcon { x: 11; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: sheet.palette.textSecondary }
        }
        ListView {
            id: list
            objectName: "ratesList"
            width: parent.width - 36
            height: parent.height - y - 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: ratesState.rates
            B.ScrollBar.vertical: B.ScrollBar {}
            delegate: Item {
                id: rate
                objectName: "rateRow"
                required property string countryName
                required property string destinationPrefix
                required property double sellRatePerMin
                width: ListView.view.width
                // A subtitle too long for one line takes a second.
                height: Math.max(56, texts.implicitHeight + 16)
                Column {
                    id: texts
                    width: parent.width - button.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "rateCountry"
                        width: parent.width
                        text: rate.countryName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: sheet.palette.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "rateSubtitle"
                        width: parent.width
                        text: ratesState.rateSubtitle(rate.destinationPrefix, rate.sellRatePerMin, ratesState.balanceText)
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: sheet.palette.textMuted
                        font.pixelSize: 13
                    }
                }
                B.Button {
                    id: button
                    objectName: "rateButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 34
                    onClicked: {
                        const prefix = rate.destinationPrefix;
                        const country = rate.countryName;
                        sheet.close();
                        sheet.rateChosen(prefix, country);
                    }
                    background: Rectangle { radius: 17; color: StatusTone.tint(StatusTone.info, button.down ? 0.24 : 0.14) }
                    contentItem: Text {
                        text: ratesState.rateButton(rate.sellRatePerMin)
                        textFormat: Text.PlainText
                        color: StatusTone.info
                        font.pixelSize: 13
                        font.weight: Font.ExtraBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 6
                        rightPadding: 6
                    }
                }
                Rectangle { width: parent.width; height: 1; y: parent.height - 1; color: sheet.palette.border }
            }
        }
    }
}
