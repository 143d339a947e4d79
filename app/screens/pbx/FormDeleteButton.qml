pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The delete action of an edit form: the red button, the shared confirmation dialog for
// `what` ("Delete <what>?"), and `confirmed` when its red action was pressed while the
// sheet is still shown. Disabled while the sheet's write is out.
DeleteButton {
    id: button
    required property string what
    property bool busy: false
    signal confirmed()

    label: "Delete"

    action: button.busy ? null : function () {
        Sheets.confirmDelete(button, button.what).then(function (yes) {
            // The sheet may have closed, and taken the button along, while the dialog was up.
            if (yes && button && button.visible)
                button.confirmed();
        });
    }
}
