pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The SIP trunk sheet: a carrier trunk of the platform (gateway, host, port, transport,
// credentials, registration and SRTP), for the super administrator. Opened by
// `SheetCatalog.CarrierTrunkForm` from the hub's SIP-trunks section.
FormSheet {
    id: sheet
    objectName: "carrierTrunkFormSheet"
    readonly property CarrierTrunkFormSheetState form: CarrierTrunkFormSheetState {
        controller: sheet.controller
    }
    formState: sheet.form

    busyLabel: "Syncing..."
    submitIcon: "sync"

    FormGroup {
        title: "Gateway"
        LabeledTextField {
            objectName: "trunkName"
            width: parent.width
            label: "Carrier Gateway Name *"
            text: sheet.form.carrierName
            onTextChanged: sheet.form.carrierName = text
            onAccepted: sheet.form.save()
        }
        Row {
            id: hostRow
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "trunkHost"
                width: (hostRow.width - hostRow.spacing) * 0.68
                label: "SIP Host / IP *"
                inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: sheet.form.host
                onTextChanged: sheet.form.host = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "trunkPort"
                width: (hostRow.width - hostRow.spacing) * 0.32
                label: "Port"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.port
                onTextChanged: sheet.form.port = text
                onAccepted: sheet.form.save()
            }
        }
        Row {
            id: transportRow
            width: parent.width
            spacing: 10
            FormDropdown {
                objectName: "trunkTransport"
                width: (transportRow.width - transportRow.spacing) / 2
                label: "Transport"
                boxHeight: prefixField.input.height
                items: sheet.form.transportItems
                value: sheet.form.transport
                onPicked: function (value) { sheet.form.transport = value; }
            }
            LabeledTextField {
                id: prefixField
                objectName: "trunkPrefix"
                width: (transportRow.width - transportRow.spacing) / 2
                label: "Tech Prefix"
                text: sheet.form.prefix
                onTextChanged: sheet.form.prefix = text
                onAccepted: sheet.form.save()
            }
        }
    }

    FormGroup {
        title: "Credentials"
        // Side by side, or one under the other where the password would be cut short.
        Flow {
            id: credentialsRow
            readonly property bool stacked: width < 460
            width: parent.width
            spacing: 10
            LabeledTextField {
                objectName: "trunkUsername"
                width: credentialsRow.stacked ? credentialsRow.width : (credentialsRow.width - credentialsRow.spacing) / 2
                label: "Auth Username"
                inputHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: sheet.form.username
                onTextChanged: sheet.form.username = text
                onAccepted: sheet.form.save()
            }
            Row {
                width: credentialsRow.stacked ? credentialsRow.width : (credentialsRow.width - credentialsRow.spacing) / 2
                spacing: 2
                LabeledTextField {
                    objectName: "trunkPassword"
                    width: parent.width - passwordShow.width - parent.spacing
                    label: "Auth Password"
                    secret: !sheet.form.passwordShown
                    inputHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    text: sheet.form.password
                    onTextChanged: sheet.form.password = text
                    onAccepted: sheet.form.save()
                }
                TextButton {
                    id: passwordShow
                    objectName: "trunkPasswordShow"
                    y: 8 + (50 - height) / 2
                    leftPadding: 8
                    rightPadding: 8
                    iconName: sheet.form.passwordShown ? "eye_off" : "eye"
                    foreground: QuorvexTheme.palette.textSecondary
                    enabled: !sheet.form.checking
                    Accessible.name: sheet.form.passwordShown ? "Hide password" : "Show password"
                    ThemedToolTip {
                        visible: parent.hovered
                        text: sheet.form.passwordShown ? "Hide password" : "Show password"
                    }
                    onClicked: sheet.form.togglePasswordShown()
                }
            }
        }
        LabeledTextField {
            objectName: "trunkFromDomain"
            width: parent.width
            label: "From Domain (optional)"
            inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            text: sheet.form.fromDomain
            onTextChanged: sheet.form.fromDomain = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "trunkRegister"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "SIP REGISTER Required"
            checkable: false
            checked: sheet.form.registerRequired
            onClicked: sheet.form.registerRequired = !sheet.form.registerRequired
        }
        SwitchRow {
            objectName: "trunkSrtp"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Enable SRTP Media Encryption"
            checkable: false
            checked: sheet.form.srtpEnabled
            onClicked: sheet.form.srtpEnabled = !sheet.form.srtpEnabled
        }
    }
}
