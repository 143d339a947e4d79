pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Openers of the administration sheets, for the PBX pages (and until the hub lands, the
// harness and the screenshots). Each makes its sheet over the page of `context`, returns
// it at once (not when it closes) and destroys it when it has closed. A form sheet reports
// a write that went through with `finished(message)`: the one finish step closes it and
// shows the message on the page (`_finish`); a refused write keeps it open with its text.
// It imports no module of ours: a singleton that did would load the module's others.
QtObject {
    id: sheets

    // Made at first use: a singleton may not depend on the module's own types at load.
    property var _components: ({})

    function _make(name, context, properties) {
        if (!sheets._components[name])
            sheets._components[name] = Qt.createComponent("qrc:/Quorvex/screens/pbx/" + name + ".qml");
        const sheet = sheets._components[name].createObject(context, properties);
        if (!sheet)
            return null;
        sheet.closed.connect(function () {
            if (sheet && typeof sheet.destroy === "function")
                sheet.destroy();
        });
        return sheet;
    }

    // Opens the form sheet `name` (a `FormSheet`) with `properties`; its answer is shown
    // over `context`.
    function _showFormSheet(context, name, properties) {
        const sheet = sheets._make(name, context, properties);
        if (!sheet)
            return null;
        sheet.finished.connect(function (message) { sheets._finish(sheet, context, message); });
        sheet.open();
        return sheet;
    }

    // The write went through: the sheet closes, and the page, if still there, shows the
    // controller's message (the notice is made through the sheet, which knows the kit).
    function _finish(sheet, context, message) {
        if (!sheet)
            return;
        sheet._showActionToast(context, message);
        if (sheet.visible)
            sheet.close();
    }

    // Creates an extension, or edits and deletes `existing` (a `pbxExtension`).
    function showExtensionFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "ExtensionFormSheet", properties);
    }

    // What a desk phone needs to sign in to `extension`, with the password reset.
    function showExtensionCredentialsSheet(context, controller, extension) {
        const sheet = sheets._make("ExtensionCredentialsSheet", context,
                                   { controller: controller, extension: extension });
        if (sheet)
            sheet.open();
        return sheet;
    }

    // Creates a phone menu, or edits and deletes `existing` (a `pbxIvr`).
    function showIvrFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "IvrFormSheet", properties);
    }

    // Creates a ring group, or edits and deletes `existing` (a `pbxRingGroup`).
    function showRingGroupFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "RingGroupFormSheet", properties);
    }

    // Creates a call queue, or edits and deletes `existing` (a `pbxQueue`).
    function showQueueFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "QueueFormSheet", properties);
    }

    // Adds a phone number, or edits and deletes `existing` (a `pbxDid`).
    function showDidFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "DidFormSheet", properties);
    }

    // Adds a tenant company (super and reseller administrators).
    function showCreateTenantSheet(context, controller) {
        return sheets._showFormSheet(context, "CreateTenantSheet", { controller: controller });
    }

    // Blocks a number or prefix for calls in, out or both.
    function showBlacklistFormSheet(context, controller) {
        return sheets._showFormSheet(context, "BlacklistFormSheet", { controller: controller });
    }

    // Adds a SIP carrier trunk (the super administrator).
    function showCarrierTrunkFormSheet(context, controller) {
        return sheets._showFormSheet(context, "CarrierTrunkFormSheet", { controller: controller });
    }

    // Adds a dial route with its prefix and trunks.
    function showCreateOutboundRouteSheet(context, controller) {
        return sheets._showFormSheet(context, "CreateOutboundRouteSheet", { controller: controller });
    }

    // Adds opening hours: a weekly schedule, where calls go open and closed, the holiday override.
    function showTimeConditionFormSheet(context, controller) {
        return sheets._showFormSheet(context, "TimeConditionFormSheet", { controller: controller });
    }

    // Adds an audio prompt.
    function showRecordingFormSheet(context, controller) {
        return sheets._showFormSheet(context, "RecordingFormSheet", { controller: controller });
    }

    // Creates a conference room, or edits and deletes `existing` (a `pbxConference`).
    function showConferenceFormSheet(context, controller, existing) {
        const properties = { controller: controller };
        if (existing !== undefined && existing !== null)
            properties.existing = existing;
        return sheets._showFormSheet(context, "ConferenceFormSheet", properties);
    }
}
