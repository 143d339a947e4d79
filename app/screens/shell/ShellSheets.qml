pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the shell's sheets.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property Component _callForwarding: null

    // Opens the call-handling sheet over the page of `context` and returns it at once
    // (not when it closes); it goes away when it has closed.
    function showCallForwardingSheet(context, controller) {
        if (!sheets._callForwarding)
            sheets._callForwarding = Qt.createComponent("qrc:/Quorvex/screens/shell/CallForwardingSheet.qml");
        const sheet = sheets._callForwarding.createObject(context, { controller: controller });
        if (!sheet)
            return null;
        sheet.closed.connect(function () {
            if (sheet && typeof sheet.destroy === "function")
                sheet.destroy();
        });
        sheet.open();
        return sheet;
    }
}
