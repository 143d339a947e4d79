pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the collaboration and AI sheets, for every screen that asks for them. Each
// makes its sheet over the page of `context`, returns it at once (not when it closes) and
// destroys it when it has closed; the sheet's notices show on `context`.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property var _components: ({})

    function _open(name, context, properties, closing) {
        if (!sheets._components[name])
            sheets._components[name] = Qt.createComponent("qrc:/Quorvex/screens/team/" + name + ".qml");
        const popup = sheets._components[name].createObject(context, properties);
        if (!popup)
            return null;
        popup.closed.connect(function () {
            if (closing)
                closing(popup);
            if (popup && typeof popup.destroy === "function")
                popup.destroy();
        });
        popup.open();
        return popup;
    }

    // The staff chat. Once it has closed, no room of it is on screen any more, so the
    // controller notifies of every room again.
    function showTeamChatSheet(context, controller) {
        return sheets._open("TeamChatSheet", context, { controller: controller, noticeHost: context },
                            function (sheet) {
                                if (sheet.chat)
                                    sheet.chat.sheetClosed();
                            });
    }

    // AI approvals, hand-offs, leads and the live-voice readiness, at `initialTab`
    // (0 Approvals, 1 Handoffs, 2 Leads, 3 Status & Kill; clamped).
    function showAiControlSheet(context, controller, initialTab) {
        return sheets._open("AiControlSheet", context,
                            { controller: controller, initialTab: Number(initialTab || 0), noticeHost: context });
    }

    // Conference moderation, AI agents and NOC audit, at `startSegment` (0 Moderator,
    // 1 AI Agents, 2 NOC Audit; clamped).
    function showAdvancedOpsSheet(context, controller, startSegment) {
        return sheets._open("AdvancedOpsSheet", context,
                            { controller: controller, startSegment: Number(startSegment || 0), noticeHost: context });
    }

    // The SMS, WhatsApp and internal threads; in compose mode when given a number
    // (`initialNumber`), whose contact name (`initialName`) goes with a new thread to it.
    function showMessagesInboxSheet(context, controller, initialNumber, initialName) {
        return sheets._open("MessagesInboxSheet", context,
                            { controller: controller, noticeHost: context,
                              initialNumber: initialNumber ? String(initialNumber) : "",
                              initialName: initialName ? String(initialName) : "" });
    }

    // The vendor AI studio: template, mode, menu and order webhook, test and launch.
    function showVendorAiStudioSheet(context, controller) {
        return sheets._open("VendorAiStudioSheet", context, { controller: controller, noticeHost: context });
    }
}
