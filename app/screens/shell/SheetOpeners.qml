pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The one place where a page's or a slot's request for another subsystem's sheet
// (`sheetRequested(sheet, args)`, `SheetCatalog`) becomes the call of that subsystem's
// opener. `WorkspacePage` connects its page here and the shell its slots. A sheet that
// lands adds its line below; `tst_sheet_openers` checks that every built sheet has one
// and no sheet that is not built does.
QtObject {
    id: openers

    // By request: the opener, given the context, the controller and the request's values.
    readonly property var _byRequest: [
        [SheetCatalog.CrmCaller, (context, controller, args) => CallingSheets.showCrmCallerSheet(
             context, controller, String(args.number ?? ""), String(args.callUuid ?? ""))],
        [SheetCatalog.PhoneSettings, (context, controller, args) => SoftphoneSheets.showSoftphoneSettingsSheet(context, controller)],
        [SheetCatalog.AiControl, (context, controller, args) => TeamSheets.showAiControlSheet(
             context, controller, Number(args.initialTab ?? 0))],
        [SheetCatalog.AdvancedOps, (context, controller, args) => TeamSheets.showAdvancedOpsSheet(
             context, controller, Number(args.startSegment ?? 0))],
        [SheetCatalog.TeamChat, (context, controller, args) => TeamSheets.showTeamChatSheet(context, controller)],
        [SheetCatalog.RecordingLibrary, (context, controller, args) => OpsSheets.showRecordingQaLibrarySheet(context, controller)],
        // The administration sheets: `existing` edits a record, its absence creates one.
        [SheetCatalog.ExtensionForm, (context, controller, args) => PbxSheets.showExtensionFormSheet(
             context, controller, args.existing)],
        [SheetCatalog.IvrForm, (context, controller, args) => PbxSheets.showIvrFormSheet(context, controller, args.existing)],
        [SheetCatalog.RingGroupForm, (context, controller, args) => PbxSheets.showRingGroupFormSheet(
             context, controller, args.existing)],
        [SheetCatalog.QueueForm, (context, controller, args) => PbxSheets.showQueueFormSheet(context, controller, args.existing)],
        [SheetCatalog.DidForm, (context, controller, args) => PbxSheets.showDidFormSheet(context, controller, args.existing)],
        [SheetCatalog.ConferenceForm, (context, controller, args) => PbxSheets.showConferenceFormSheet(
             context, controller, args.existing)],
        [SheetCatalog.RecordingForm, (context, controller, args) => PbxSheets.showRecordingFormSheet(context, controller)],
        [SheetCatalog.TimeConditionForm, (context, controller, args) => PbxSheets.showTimeConditionFormSheet(context, controller)],
        [SheetCatalog.OutboundRouteForm, (context, controller, args) => PbxSheets.showCreateOutboundRouteSheet(context, controller)],
        [SheetCatalog.BlacklistForm, (context, controller, args) => PbxSheets.showBlacklistFormSheet(context, controller)],
        [SheetCatalog.CarrierTrunkForm, (context, controller, args) => PbxSheets.showCarrierTrunkFormSheet(context, controller)],
        [SheetCatalog.CreateTenant, (context, controller, args) => PbxSheets.showCreateTenantSheet(context, controller)],
        [SheetCatalog.MessagesInbox, (context, controller, args) => TeamSheets.showMessagesInboxSheet(
             context, controller, args.initialNumber ?? null, args.initialName ?? null)],
        [SheetCatalog.VendorAiStudio, (context, controller, args) => TeamSheets.showVendorAiStudioSheet(context, controller)]
    ]

    function _opener(sheet: int): var {
        for (const row of openers._byRequest) {
            if (row[0] === sheet)
                return row[1];
        }
        return null;
    }

    // Whether a request for `sheet` opens something.
    function opens(sheet: int): bool { return openers._opener(sheet) !== null; }

    // Opens `sheet` over the page of `context` and returns it at once (not when it closes);
    // null, with a warning, for a sheet that has no opener.
    function open(sheet: int, context: Item, controller: QuorvexController, args: var): var {
        const opener = openers._opener(sheet);
        if (opener === null) {
            console.warn("No opener for the sheet", SheetCatalog.name(sheet));
            return null;
        }
        return opener(context, controller, args || {});
    }
}
