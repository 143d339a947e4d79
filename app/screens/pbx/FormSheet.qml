pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The modal bottom sheet of an administration form: a `BottomSheet` that may grow to the
// window's full height, holding a `FormSheetBody` whose header, footer and submit button
// follow the form's state. The sheets of the forms are made of it (`ExtensionFormSheet`,
// `IvrFormSheet` ...) and opened through `Sheets.open`. The one finish step: once the
// state reports `finished`, the sheet closes and shows the write's answer on the page it
// was opened over (`noticeHost`); a refused write keeps it open with its text.
BottomSheet {
    id: sheet
    required property QuorvexController controller
    // The form's state (the sheet's own `form`, of its type).
    required property PbxFormState formState
    // The record edited, for a form that edits (its state takes it); undefined creates one.
    property var existing: undefined
    property alias title: body.title
    property alias subtitle: body.subtitle
    property alias submitLabel: body.submitLabel
    property alias busyLabel: body.busyLabel
    property alias submitTone: body.submitTone
    property alias submitIcon: body.submitIcon
    property alias saving: body.saving
    property alias error: body.error
    default property alias groups: body.groups
    // The page the sheet was opened over, where the answer of its write shows.
    property Item noticeHost: null
    signal submit()
    // The write went through: the sheet closes and shows the message.
    signal finished(string message)

    // A floating notice with `message` over the page of `context`, if it is still there;
    // it stays after the sheet went.
    function _showActionToast(context, message) {
        if (context && message !== "")
            Sheets.showNotice(context, message);
    }
    onFinished: function (message) {
        sheet._showActionToast(sheet.noticeHost, message);
        if (sheet.visible)
            sheet.close();
    }
    onSubmit: sheet.formState.save()
    Component.onCompleted: sheet.formState.finished.connect(sheet.finished)

    // The field a refused Save is about (`problemField`, an object name) says the problem
    // under it as well as the footer does, and takes the keyboard (a folded part opens).
    property Item markedField: null
    function findField(item, name) {
        if (!item)
            return null;
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = sheet.findField(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }
    function mark() {
        const name = sheet.formState.problemField;
        const field = name === "" ? null : sheet.findField(body, name);
        const marked = field && field.errorText !== undefined ? field : null;
        if (sheet.markedField && sheet.markedField !== marked)
            sheet.markedField.errorText = "";
        sheet.markedField = marked;
        if (marked)
            marked.errorText = sheet.formState.problem;
    }
    Connections {
        target: sheet.formState
        function onChanged() { sheet.mark(); }
        function onRefusedAt(name) {
            const field = sheet.findField(body, name);
            if (!field)
                return;
            for (let p = field.parent; p; p = p.parent) {
                if (p.open === false)
                    p.open = true;
            }
            (field.input ? field.input : field).forceActiveFocus(Qt.OtherFocusReason);
        }
    }

    maxWidth: 680
    height: Math.min(implicitHeight, parent ? parent.height : implicitHeight)

    // Given to the sheet's content by name: this file's own children would go to `groups`.
    content: FormSheetBody {
        id: body
        objectName: "formSheetBody"
        title: sheet.formState.title
        subtitle: sheet.formState.subtitle
        submitLabel: sheet.formState.submitLabel
        saving: sheet.formState.saving
        error: sheet.formState.problem
        // The window's height less the handle and the sheet's margin.
        room: (sheet.parent ? sheet.parent.height : 800) - 48
        onSubmit: sheet.submit()
    }
}
