pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the call screens' sheets and dialogs, for every screen that shows a number or
// a call. Each makes its popup over the page of `context`, returns it at once (not when it
// closes) and destroys it when it has closed.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property var _components: ({})

    function _open(name, context, properties, openNow) {
        if (!sheets._components[name])
            sheets._components[name] = Qt.createComponent("qrc:/Quorvex/screens/calling/" + name + ".qml");
        const popup = sheets._components[name].createObject(context, properties);
        if (!popup)
            return null;
        popup.closed.connect(function () {
            if (popup && typeof popup.destroy === "function")
                popup.destroy();
        });
        if (openNow)
            popup.open();
        return popup;
    }

    // What the CRM knows of `number`; a note filed there is attached to `callUuid` when
    // one is given.
    function showCrmCallerSheet(context, controller, number, callUuid) {
        return sheets._open("CrmCallerSheet", context,
                            { controller: controller, number: number, callUuid: callUuid || "" }, true);
    }

    // `payload` as a QR code with "Copy Link" and "Done".
    function showQrShareDialog(context, payload, subtitle, title) {
        return sheets._open("QrShareDialog", context,
                            { payload: payload, subtitle: subtitle || "", title: title || "" }, true);
    }

    // The group meeting the service announced.
    function showAgoraMeetingSheet(context, controller) {
        return sheets._open("AgoraMeetingSheet", context, { controller: controller }, true);
    }

    // The call's media security, as it stands now.
    function showSecurityVerificationDialog(context, controller) {
        return sheets._open("SecurityVerificationDialog", context, { controller: controller }, true);
    }

    // The audio outputs; the sheet opens once they have been fetched.
    function openAudioOutputPicker(context, controller) {
        const picker = sheets._open("AudioOutputPicker", context, { controller: controller }, false);
        if (picker)
            picker.picker.load();
        return picker;
    }

    // The AI copilot for `call` (the controller's `call.activeCall`).
    function openAiCopilotCoachSheet(context, controller, call) {
        return sheets._open("AiCopilotSheet", context, { controller: controller, call: call }, true);
    }
}
