pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the collaboration sheets. Each makes its sheet over the page of `context`,
// returns it at once (not when it closes) and destroys it when it has closed.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property Component _teamChat: null

    // The staff chat. Once it has closed, no room of it is on screen any more, so the
    // controller notifies of every room again. Its notices show on `context`.
    function showTeamChatSheet(context, controller) {
        if (!sheets._teamChat)
            sheets._teamChat = Qt.createComponent("qrc:/Quorvex/screens/team/TeamChatSheet.qml");
        const sheet = sheets._teamChat.createObject(context, { controller: controller, noticeHost: context });
        if (!sheet)
            return null;
        sheet.closed.connect(function () {
            if (sheet.chat)
                sheet.chat.sheetClosed();
            if (sheet && typeof sheet.destroy === "function")
                sheet.destroy();
        });
        sheet.open();
        return sheet;
    }
}
