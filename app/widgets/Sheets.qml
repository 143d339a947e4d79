pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the shared dialogs and notices.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property Component _confirmDelete: null
    property Component _notice: null

    function _component(name) {
        return Qt.createComponent("qrc:/Quorvex/widgets/" + name + ".qml");
    }

    // Resolves true only when the red action was pressed; Cancel, a press outside and
    // Escape resolve false, as does the dialog going away with the page beneath it.
    function confirmDelete(context, what, options) {
        const opts = options || {};
        return new Promise(function (resolve) {
            const props = { what: what };
            if (opts.action !== undefined) props.action = opts.action;
            if (opts.warning !== undefined) props.warning = opts.warning;
            if (!sheets._confirmDelete)
                sheets._confirmDelete = sheets._component("ConfirmDeleteDialog");
            const dialog = sheets._confirmDelete.createObject(context, props);
            if (!dialog) {
                resolve(false);
                return;
            }
            let settled = false;
            const settle = function (value) {
                if (settled) return;
                settled = true;
                resolve(value);
            };
            dialog.finished.connect(function (confirmed) {
                settle(confirmed);
                dialog.destroy();
            });
            dialog.open();
        });
    }

    // A floating notice over the page of `context`; it closes itself.
    function showNotice(context, message, tone) {
        if (!sheets._notice)
            sheets._notice = sheets._component("FloatingNotice");
        const notice = sheets._notice.createObject(context, { message: message, tone: tone === undefined ? null : tone });
        if (!notice)
            return null;
        notice.closed.connect(function () {
            if (notice && typeof notice.destroy === "function")
                notice.destroy();
        });
        notice.open();
        return notice;
    }
}
