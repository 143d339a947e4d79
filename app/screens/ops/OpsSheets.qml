pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the operations screens' sheets that other subsystems ask for. Each makes its
// sheet over the page of `context`, returns it at once (not when it closes) and destroys it
// when it has closed.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property var _components: ({})

    function _open(name, context, properties) {
        if (!sheets._components[name])
            sheets._components[name] = Qt.createComponent("qrc:/Quorvex/screens/ops/" + name + ".qml");
        const popup = sheets._components[name].createObject(context, properties);
        if (!popup)
            return null;
        popup.closed.connect(function () {
            if (popup && typeof popup.destroy === "function")
                popup.destroy();
        });
        popup.open();
        return popup;
    }

    // The recording library with its transcripts and QA scorecards.
    function showRecordingQaLibrarySheet(context, controller) {
        return sheets._open("RecordingQaLibrarySheet", context, { controller: controller, noticeHost: context });
    }
}
