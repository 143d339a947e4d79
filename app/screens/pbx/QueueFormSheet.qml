pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The queue sheet: a new queue, or the edited one's name, on switch, agents, strategy,
// longest wait, call back, where an unanswered call goes and, folded under "Advanced", the
// backup people, with its delete. Opened by `SheetCatalog.QueueForm`.
FormSheet {
    id: sheet
    objectName: "queueFormSheet"
    // The form's state; it outlives the fields, which read it until they go.
    readonly property QueueFormSheetState form: QueueFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
    }
    formState: sheet.form

    TenantPickerChips {
        objectName: "queueTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Details"
        LabeledTextField {
            objectName: "queue_name"
            width: parent.width
            label: "Name"
            placeholder: "Support"
            leadingIcon: "headset_agent"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "queueNumber"
            visible: !sheet.form.editing
            width: parent.width
            label: "Queue number"
            leadingIcon: "dialpad"
            helpText: "Dial this to reach the queue"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.number
            onTextChanged: sheet.form.number = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "queueOn"
            visible: sheet.form.editing
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Queue is on"
            checkable: false
            checked: sheet.form.queueOn
            onClicked: sheet.form.queueOn = !sheet.form.queueOn
        }
    }

    FormGroup {
        title: "Who answers"
        ExtensionPicker {
            objectName: "queueAgents"
            extensions: sheet.form.people(sheet.form.revision)
            selected: sheet.form.agents
            onSelectionEdited: function (selection) { sheet.form.agents = selection; }
        }
        FormDropdown {
            objectName: "queueStrategy"
            width: parent.width
            label: "How to ring them"
            items: sheet.form.strategyItems
            value: sheet.form.strategy
            onPicked: function (value) { sheet.form.strategy = value; }
        }
    }

    FormGroup {
        title: "While callers wait"
        LabeledTextField {
            objectName: "queueLongestWait"
            width: parent.width
            label: "Longest wait (seconds)"
            leadingIcon: "timer"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.longestWaitText
            onTextChanged: sheet.form.longestWaitText = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "queueCallBack"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Offer a call back"
            subtitle: "Callers keep their place without holding"
            checkable: false
            checked: sheet.form.callBack
            onClicked: sheet.form.callBack = !sheet.form.callBack
        }
    }

    FormGroup {
        title: "If nobody answers"
        FormDropdown {
            objectName: "queueOverflow"
            width: parent.width
            label: "Then"
            items: sheet.form.overflowItems
            value: sheet.form.overflowType
            onPicked: function (value) { sheet.form.overflowType = value; }
        }
        DestinationField {
            objectName: "queueTarget"
            visible: sheet.form.showsTarget
            width: parent.width
            label: sheet.form.targetLabel
            choices: sheet.form.targetChoices(sheet.form.overflowType, sheet.form.revision)
            value: sheet.form.overflowTarget
            helpText: sheet.form.targetHelp
            onPicked: function (value) { sheet.form.overflowTarget = value; }
        }
    }

    FormExpander {
        objectName: "queueAdvanced"
        title: "Advanced"
        FormGroup {
            title: "Backup people"
            ExtensionPicker {
                objectName: "queueBackupAgents"
                extensions: sheet.form.people(sheet.form.revision)
                selected: sheet.form.backupAgents
                onSelectionEdited: function (selection) { sheet.form.backupAgents = selection; }
            }
            LabeledTextField {
                objectName: "queueBackupDelay"
                width: parent.width
                label: "Ring them too after (seconds)"
                leadingIcon: "timer"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.backupDelayText
                onTextChanged: sheet.form.backupDelayText = text
                onAccepted: sheet.form.save()
            }
            LabeledTextField {
                objectName: "queueAnswerGoal"
                visible: !sheet.form.editing
                width: parent.width
                label: "Goal: answer within (seconds)"
                leadingIcon: "timer"
                helpText: "Used in reports"
                inputHints: Qt.ImhDigitsOnly
                text: sheet.form.answerGoalText
                onTextChanged: sheet.form.answerGoalText = text
                onAccepted: sheet.form.save()
            }
        }
    }

    FormDeleteButton {
        objectName: "queueDelete"
        visible: sheet.form.editing
        label: "Delete queue"
        what: "this queue"
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
