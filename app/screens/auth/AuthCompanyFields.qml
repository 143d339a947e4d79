pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Company sign-up's own fields over the shared e-mail and password: the company, the
// person, the package and the country. Made the first time company mode is chosen.
Column {
    id: fields
    required property AuthScreenState form
    property real windowWidth: 900
    readonly property var palette: QuorvexTheme.palette
    readonly property alias companyNameText: companyName.text
    readonly property alias fullNameText: fullName.text
    // Enter in the last text field: the form's e-mail field comes next.
    signal done()

    spacing: 14

    LabeledTextField {
        id: companyName
        objectName: "companyNameField"
        errorText: fields.form.companyNameError
        width: fields.width
        label: "Company name"
        leadingIcon: "business"
        autofillHint: "organizationName"
        input.inputMethodHints: Qt.ImhNoPredictiveText
        onAccepted: fullName.input.forceActiveFocus()
    }
    LabeledTextField {
        id: fullName
        objectName: "fullNameField"
        width: fields.width
        label: "Your full name"
        leadingIcon: "person"
        autofillHint: "name"
        onAccepted: fields.done()
    }
    Text {
        text: "Package"
        textFormat: Text.PlainText
        color: fields.palette.textSecondary
        font.weight: UiKit.faceWeight(Font.Bold)
        font.pixelSize: 14
    }
    PackagePicker {
        objectName: "packagePicker"
        width: fields.width
        windowWidth: fields.windowWidth
        selected: fields.form.package
        onPicked: (id) => fields.form.package = id
    }
    Item {
        width: fields.width
        height: country.height + 8
        B.ComboBox {
            id: country
            y: 8 // room for the label floated onto the outline, as on the text fields
            objectName: "countryField"
            width: fields.width
            model: AuthForm.countries
            textRole: "name"
            valueRole: "code"
            leftPadding: 42
            currentIndex: Math.max(0, indexOfValue(fields.form.country))
            onActivated: fields.form.country = currentValue
            font.pixelSize: 15
            Accessible.name: "Country"
            contentItem: Text {
                leftPadding: 0
                rightPadding: country.indicator.width + 8
                text: country.displayText
                textFormat: Text.PlainText
                color: fields.palette.text
                font: country.font
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 48
                radius: QuorvexTheme.current.fieldRadius
                color: QuorvexTheme.current.fieldFill
                border.width: 1
                border.color: QuorvexTheme.current.fieldBorder
                QuorvexIcon {
                    name: "public"
                    size: 20
                    color: fields.palette.textSecondary
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
                // A country is always chosen: the label stays floated in its gap.
                Rectangle {
                    x: countryLabel.x - 4
                    y: -1
                    width: countryLabel.width + 8
                    height: 3
                    color: QuorvexTheme.current.fieldFill
                }
                Text {
                    id: countryLabel
                    objectName: "countryFieldLabel"
                    x: country.leftPadding
                    y: -height / 2
                    text: "Country"
                    textFormat: Text.PlainText
                    color: fields.palette.textSecondary
                    font.pixelSize: 12
                }
            }
        }
    }
}
