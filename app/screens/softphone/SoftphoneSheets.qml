pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// The opener of the softphone settings sheet.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property Component _settings: null

    // Opens the softphone settings on the Accounts tab over the page of `context` and
    // returns the sheet at once; it goes away when it has closed. Its notices show on
    // `context`, so one sent as it closes still shows.
    function showSoftphoneSettingsSheet(context, controller) {
        if (!sheets._settings)
            sheets._settings = Qt.createComponent("qrc:/Quorvex/screens/softphone/SoftphoneSettingsSheet.qml");
        const sheet = sheets._settings.createObject(context, { controller: controller, noticeHost: context });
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
