pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The vendor AI studio: an AI agent that answers the business's calls and takes orders.
// The industry template, the operating mode, the business and its human fallback, the
// menu the AI reads, the point-of-sale webhook with its key, a live lookup address and the
// cap on simultaneous AI calls; the webhook can be tested, then the agent launched. Results
// show in the two boxes at the top of the form.
BottomSheet {
    id: sheet
    objectName: "vendorAiStudioSheet"
    required property QuorvexController controller
    // Where notices of the sheet would show; the boxes at the top say everything here.
    property Item noticeHost: null
    // The popup's own child, not its content's: it goes after the views that read it.
    readonly property VendorAiStudioSheetState form: VendorAiStudioSheetState {
        id: form
        controller: sheet.controller
        // The answer shows at the top of the form, wherever the user was.
        onResultShown: scroller.contentY = 0
    }
    readonly property var palette: QuorvexTheme.palette
    readonly property bool narrow: width < 520

    maxWidth: 760
    implicitHeight: parent ? parent.height * 0.9 : 720
    height: implicitHeight

    Component.onCompleted: form.start()

    Item {
        width: parent.width
        height: parent.height

        // Header: the rocket, the title and what the studio does.
        Item {
            id: header
            x: 18
            width: parent.width - 36
            height: Math.max(44, headerTexts.implicitHeight)
            Rectangle {
                id: mark
                width: 44
                height: 44
                radius: 14
                anchors.verticalCenter: parent.verticalCenter
                color: StatusTone.tint(StatusTone.accent, 0.14)
                QuorvexIcon { anchors.centerIn: parent; name: "rocket"; size: 22; color: StatusTone.accent }
            }
            Column {
                id: headerTexts
                anchors.left: mark.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "vendorAiTitle"
                    width: parent.width
                    text: "Vendor AI Auto-Pilot & Order Desk"
                    textFormat: Text.PlainText
                    color: sheet.palette.text
                    font.pixelSize: sheet.narrow ? 15 : 17
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: "Select your industry, paste your menu/services, optionally link your POS/CRM API, and toggle Total AI ↔ Real Human in 1 click."
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 12
            width: parent.width
            height: 1
            color: sheet.palette.border
        }

        Flickable {
            id: scroller
            objectName: "vendorAiScroll"
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: page.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar {}

            Column {
                id: page
                x: 18
                width: scroller.width - 36
                spacing: 14
                topPadding: 14
                bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

                VendorAiResultBox {
                    objectName: "vendorAiError"
                    width: parent.width
                    text: form.errorText
                    tone: StatusTone.critical
                }
                VendorAiResultBox {
                    objectName: "vendorAiSuccess"
                    width: parent.width
                    text: form.successText
                    tone: StatusTone.good
                }

                B.BusyIndicator {
                    objectName: "vendorAiLoading"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    visible: form.loadingTemplates
                    running: visible
                }

                Column {
                    objectName: "vendorAiForm"
                    visible: !form.loadingTemplates
                    width: parent.width
                    spacing: 14

                    VendorAiHeading { width: parent.width; text: "1. Industry Template" }
                    Flow {
                        objectName: "vendorAiTemplates"
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: form.templates
                            delegate: ChoiceChip {
                                id: chip
                                required property vendorAiTemplate record
                                required property string label
                                objectName: "vendorAiTemplate_" + chip.record.key
                                text: chip.label
                                checkable: false
                                checked: form.templateKey === chip.record.key
                                onClicked: form.selectTemplate(chip.record)
                            }
                        }
                    }

                    Text {
                        objectName: "vendorAiNoTemplates"
                        visible: form.templates.count === 0
                        width: parent.width
                        text: "Industry templates could not be loaded; the form works without one."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: sheet.palette.textSecondary
                        font.pixelSize: 13
                    }

                    VendorAiHeading { width: parent.width; text: "2. Operating Mode (1-Click Total AI ↔ Real Human)" }
                    AiTabStrip {
                        objectName: "vendorAiMode"
                        width: parent.width
                        evenly: true
                        labels: form.modeLabels()
                        current: form.modeIndex
                        onChosen: function (index) { form.setModeIndex(index); }
                    }

                    Row {
                        width: parent.width
                        spacing: 10
                        LabeledTextField {
                            id: businessField
                            objectName: "vendorAiBusiness"
                            width: (parent.width - parent.spacing) * 2 / 3
                            label: "Business / Vendor Name"
                            text: form.businessName
                            onTextChanged: form.businessName = businessField.text
                        }
                        LabeledTextField {
                            id: extensionField
                            objectName: "vendorAiHumanExt"
                            width: (parent.width - parent.spacing) / 3
                            label: "Human Ext"
                            inputHints: Qt.ImhDigitsOnly
                            text: form.humanExtension
                            onTextChanged: form.humanExtension = extensionField.text
                        }
                    }

                    VendorAiMenuField {
                        objectName: "vendorAiMenu"
                        width: parent.width
                        form: sheet.form
                    }

                    LabeledTextField {
                        id: webhookField
                        objectName: "vendorAiWebhook"
                        width: parent.width
                        label: "4. Custom POS / CRM Order Push API URL (Optional)"
                        placeholder: "https://pos.example.com/api/orders"
                        inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        errorText: form.webhookProblem
                        text: form.orderWebhookUrl
                        onTextChanged: form.orderWebhookUrl = webhookField.text
                    }
                    LabeledTextField {
                        id: keyField
                        objectName: "vendorAiKey"
                        width: parent.width
                        label: "Vendor API Key / Bearer Token (Encrypted)"
                        placeholder: "sk_live_…"
                        secret: true
                        inputHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        text: form.vendorKey
                        onTextChanged: form.vendorKey = keyField.text
                    }
                    LabeledTextField {
                        id: lookupField
                        objectName: "vendorAiLookup"
                        width: parent.width
                        label: "Live Menu / Data Lookup API URL (Optional GET)"
                        placeholder: "https://pos.example.com/api/menu?q={query}"
                        inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        errorText: form.lookupProblem
                        text: form.lookupUrl
                        onTextChanged: form.lookupUrl = lookupField.text
                    }

                    Item {
                        width: parent.width
                        height: capRow.height
                        Text {
                            id: capTitle
                            objectName: "vendorAiCapTitle"
                            anchors.left: parent.left
                            anchors.right: capBox.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: form.capTitle
                            textFormat: Text.PlainText
                            color: sheet.palette.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Item { id: capRow; width: 1; height: capBox.height }
                        FormDropdown {
                            id: capBox
                            objectName: "vendorAiCap"
                            anchors.right: parent.right
                            width: sheet.narrow ? 130 : 150
                            label: "Cap"
                            items: form.capItems()
                            value: String(form.callsCap)
                            onPicked: function (value) { form.setCallsCap(value); }
                        }
                    }

                    // On one line; one under the other where a third of the width cannot hold
                    // the test button's label.
                    Grid {
                        width: parent.width
                        columns: sheet.narrow ? 1 : 2
                        spacing: 10
                        OutlinedButton {
                            objectName: "test_vendor_pos_btn"
                            width: sheet.narrow ? parent.width : (parent.width - parent.spacing) / 3
                            iconName: "bolt"
                            text: form.testing ? "Testing..." : "Test POS API"
                            enabled: !form.testing
                            onClicked: form.testPos()
                        }
                        FilledButton {
                            objectName: "launch_vendor_ai_btn"
                            width: sheet.narrow ? parent.width : (parent.width - parent.spacing) * 2 / 3
                            iconName: "rocket"
                            text: form.launching ? "Launching..." : "Launch Vendor AI"
                            enabled: !form.launching
                            onClicked: form.launch()
                        }
                    }
                }
            }
        }
    }
}
