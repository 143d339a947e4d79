pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The one way a screen opens a sheet or a dialog it makes on demand (`open`, over the
// requests of `SheetCatalog`), and the kit's own dialogs and notices.
QtObject {
    id: sheets

    // Made at first use, by file: a singleton may not depend on the module's own types at load.
    property var components: ({})

    function make(file, context, properties) {
        if (!sheets.components[file])
            sheets.components[file] = Qt.createComponent("qrc:/Quorvex/" + file);
        return sheets.components[file].createObject(context, properties);
    }

    // Opens `sheet` (a `SheetCatalog` request) over the page of `context`, made with
    // `properties` (a value that is undefined or null keeps the sheet's own), and returns it
    // at once, not when it closes; it is released when it has closed (or goes with the page
    // that made it). Null, with a warning, when it could not be made.
    function open(sheet: int, context: Item, properties: var): var {
        const file = SheetCatalog.file(sheet);
        if (file === "") {
            console.warn("No sheet", sheet, "in the catalogue");
            return null;
        }
        const given = {};
        for (const name in properties || {}) {
            if (properties[name] !== undefined && properties[name] !== null)
                given[name] = properties[name];
        }
        if (SheetCatalog.takesNoticeHost(sheet) && given.noticeHost === undefined)
            given.noticeHost = context;
        const popup = sheets.make(file, context, given);
        if (!popup) {
            console.warn("The sheet", SheetCatalog.name(sheet), "could not be made");
            return null;
        }
        popup.closed.connect(function () { UiKit.release(popup); });
        if (!SheetCatalog.opensItself(sheet))
            popup.open();
        return popup;
    }

    // Resolves true only when the red action was pressed; Cancel, a press outside and
    // Escape resolve false, as does the dialog going away with the page beneath it.
    function confirmDelete(context, what, options) {
        const opts = options || {};
        return new Promise(function (resolve) {
            const props = { what: what };
            if (opts.action !== undefined) props.action = opts.action;
            if (opts.warning !== undefined) props.warning = opts.warning;
            const dialog = sheets.make("widgets/ConfirmDeleteDialog.qml", context, props);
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
        const notice = sheets.make("widgets/FloatingNotice.qml", context,
                                    { message: message, tone: tone === undefined ? null : tone });
        if (!notice)
            return null;
        notice.closed.connect(function () { UiKit.release(notice); });
        notice.open();
        return notice;
    }
}
