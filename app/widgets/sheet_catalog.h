#pragma once

// Every sheet and dialog the screens make on demand, by its request (fixed rules, no state):
// the file it is made from and how its opener hands it over. There is one way to open one,
// `Sheets.open(sheet, context, properties)` (app/widgets/Sheets.qml): it makes the popup
// over the page of `context` from the file the catalogue names, opens it, returns it at once
// (not when it closes) and releases it when it has closed. A page that asks for a sheet of
// another subsystem raises `sheetRequested(sheet, args)` with the request and the sheet's
// named values; the shell opens it through the same helper, with the controller. Each
// request names the top-level opener it stands for (`showCrmCallerSheet` ...).

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class SheetCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Sized, so a number from QML that names no sheet is still a value the lookups can refuse.
    enum Sheet : int {
        // The call screens (calling).
        CrmCaller,            // showCrmCallerSheet: what the CRM knows of a number
        QrShare,              // showQrShareDialog: a link as a QR code
        AgoraMeeting,         // showAgoraMeetingSheet: the group meeting
        SecurityVerification, // the call's media security
        AudioOutput,          // the audio outputs; opens itself once they are fetched
        AiCopilot,            // the AI copilot of a call
        // The dialer (dialer).
        CallRates,
        ExtensionSwitcher,
        AddContact,
        // Live operations, reports, recordings and billing (ops).
        AgentPresence,
        SlaThreshold,
        AiSummary,
        RecordingPreview,
        RecordingLibrary, // showRecordingQaLibrarySheet: recordings and QA scorecards
        RecordingDetail,
        WalletTopUp,
        WalletLedger,
        AllocateLimits,
        // The administration sheets (pbx): the form sheets take `existing`, the record to
        // edit (absent to create), where the sheet can edit.
        ExtensionForm,       // showExtensionFormSheet
        ExtensionCredentials, // showExtensionCredentialsSheet
        IvrForm,             // showIvrFormSheet
        RingGroupForm,       // showRingGroupFormSheet
        QueueForm,           // showQueueFormSheet
        DidForm,             // showDidFormSheet
        ConferenceForm,      // showConferenceFormSheet
        RecordingForm,       // showRecordingFormSheet
        TimeConditionForm,   // showTimeConditionFormSheet
        OutboundRouteForm,   // showCreateOutboundRouteSheet
        BlacklistForm,       // showBlacklistFormSheet
        CarrierTrunkForm,    // showCarrierTrunkFormSheet
        CreateTenant,        // showCreateTenantSheet
        // The account's security (settings).
        TwoFactorSetup, // showTwoFactorSetupSheet
        ActiveDevices,  // showActiveDevicesSheet
        ChangePassword, // showChangePasswordSheet
        // The shell.
        CallForwarding, // showCallForwardingSheet
        // The softphone settings and their dialogs (softphone).
        PhoneSettings, // showSoftphoneSettingsSheet
        SipAccount,
        ProvisionImport,
        ProvisionQr,
        AgoraConfig,
        // Collaboration and AI (team).
        MessagesInbox,   // showMessagesInboxSheet: SMS and WhatsApp threads
        TeamChat,        // showTeamChatSheet: the staff chat
        ChatMessageMenu, // what can be done with one chat message
        AiControl,       // showAiControlSheet: AI hand-offs, leads and approvals
        AiKillSwitch,    // the AI kill switch's confirmation
        AdvancedOps,     // showAdvancedOpsSheet: the advanced-operations console
        VendorAiStudio,  // showVendorAiStudioSheet: the vendor AI studio
    };
    Q_ENUM(Sheet)

    enum Handover {
        Plain = 0,
        // Given the opener's page as `noticeHost`: its notices show there, so one sent as
        // it closes still shows.
        NoticeHost = 1,
        // Opened by itself once what it shows has arrived, not by the opener.
        OpensItself = 2,
    };

    struct Entry {
        Sheet sheet;
        QString file; // in the module: "screens/calling/CrmCallerSheet.qml"
        int handover = Plain;
    };

    static const QList<Entry>& entries();
    static const Entry* entry(Sheet sheet);

    // "screens/calling/CrmCallerSheet.qml"; empty for a request the catalogue does not list.
    Q_INVOKABLE static QString file(quorvex::SheetCatalog::Sheet sheet);
    Q_INVOKABLE static bool takesNoticeHost(quorvex::SheetCatalog::Sheet sheet);
    Q_INVOKABLE static bool opensItself(quorvex::SheetCatalog::Sheet sheet);
    // The request's name as the logs write it ("CrmCaller").
    Q_INVOKABLE static QString name(quorvex::SheetCatalog::Sheet sheet);
};

} // namespace quorvex
