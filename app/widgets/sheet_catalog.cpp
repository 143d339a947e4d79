/*
 * Answers questions about a sheet request from one constant table, built on first use and shared
 * by every caller. File and handover lookups go through the same linear search, and a request
 * without a row gets a neutral answer: null, an empty string or false. Names come from the enum's
 * meta-object instead, so they do not depend on the table.
 */
#include "widgets/sheet_catalog.h"

#include <QMetaEnum>

namespace quorvex {

namespace {

// Builds the path from its parts: "dialer" and "CallRatesSheet" become
// "screens/dialer/CallRatesSheet.qml". The compiler cannot check these strings, so renaming a QML
// file means changing its row too. Handover values are bits and may be combined with |.
SheetCatalog::Entry row(SheetCatalog::Sheet sheet, const char* folder, const char* name, int handover = SheetCatalog::Plain)
{
    return {sheet, QStringLiteral("screens/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".qml"),
            handover};
}

} // namespace

// The static local is initialised once and stays constant, which keeps the pointers handed out by
// entry() valid.
const QList<SheetCatalog::Entry>& SheetCatalog::entries()
{
    // Row order carries no meaning, as the search compares the request stored in each row; were
    // one listed twice, the first row would win. File names are spelled out because they need not
    // follow the enum: OutboundRouteForm is made from CreateOutboundRouteSheet. A new request
    // needs a row here as well as its enum value.
    static const QList<Entry> table{
        row(CrmCaller, "calling", "CrmCallerSheet"),
        row(QrShare, "calling", "QrShareDialog"),
        row(AgoraMeeting, "calling", "AgoraMeetingSheet"),
        row(SecurityVerification, "calling", "SecurityVerificationDialog"),
        row(AudioOutput, "calling", "AudioOutputPicker", OpensItself),
        row(AiCopilot, "calling", "AiCopilotSheet"),
        row(CallRates, "dialer", "CallRatesSheet"),
        row(ExtensionSwitcher, "dialer", "ExtensionSwitcherSheet"),
        row(AddContact, "dialer", "AddContactDialog"),
        row(AgentPresence, "ops", "AgentPresenceSheet"),
        row(SlaThreshold, "ops", "SlaThresholdDialog"),
        row(AiSummary, "ops", "AiSummarySheet"),
        row(RecordingPreview, "ops", "AudioRecordingPreviewSheet"),
        row(RecordingLibrary, "ops", "RecordingQaLibrarySheet", NoticeHost),
        row(RecordingDetail, "ops", "RecordingTranscriptDetailSheet", NoticeHost),
        row(WalletTopUp, "ops", "WalletTopUpSheet"),
        row(WalletLedger, "ops", "WalletLedgerSheet"),
        row(AllocateLimits, "ops", "AllocateLimitsSheet"),
        row(ExtensionForm, "pbx", "ExtensionFormSheet", NoticeHost),
        row(ExtensionCredentials, "pbx", "ExtensionCredentialsSheet"),
        row(IvrForm, "pbx", "IvrFormSheet", NoticeHost),
        row(RingGroupForm, "pbx", "RingGroupFormSheet", NoticeHost),
        row(QueueForm, "pbx", "QueueFormSheet", NoticeHost),
        row(DidForm, "pbx", "DidFormSheet", NoticeHost),
        row(ConferenceForm, "pbx", "ConferenceFormSheet", NoticeHost),
        row(RecordingForm, "pbx", "RecordingFormSheet", NoticeHost),
        row(TimeConditionForm, "pbx", "TimeConditionFormSheet", NoticeHost),
        row(OutboundRouteForm, "pbx", "CreateOutboundRouteSheet", NoticeHost),
        row(BlacklistForm, "pbx", "BlacklistFormSheet", NoticeHost),
        row(CarrierTrunkForm, "pbx", "CarrierTrunkFormSheet", NoticeHost),
        row(CreateTenant, "pbx", "CreateTenantSheet", NoticeHost),
        row(TwoFactorSetup, "settings", "TwoFactorSheet"),
        row(ActiveDevices, "settings", "ActiveDevicesSheet"),
        row(ChangePassword, "settings", "ChangePasswordSheet"),
        row(CallForwarding, "shell", "CallForwardingSheet"),
        row(PhoneSettings, "softphone", "SoftphoneSettingsSheet", NoticeHost),
        row(SipAccount, "softphone", "SipAccountDialog"),
        row(ProvisionImport, "softphone", "ProvisionImportDialog"),
        row(ProvisionQr, "softphone", "ProvisionQrDialog"),
        row(AgoraConfig, "softphone", "AgoraConfigDialog"),
        row(MessagesInbox, "team", "MessagesInboxSheet", NoticeHost),
        row(TeamChat, "team", "TeamChatSheet", NoticeHost),
        row(ChatMessageMenu, "team", "TeamChatMessageMenu"),
        row(AiControl, "team", "AiControlSheet", NoticeHost),
        row(AiKillSwitch, "team", "AiKillSwitchDialog"),
        row(AdvancedOps, "team", "AdvancedOpsSheet", NoticeHost),
        row(VendorAiStudio, "team", "VendorAiStudioSheet", NoticeHost),
    };
    return table;
}

// Returns a pointer into the shared table, which the caller must not delete. Null is a normal
// result, since QML can pass a number that matches no request.
const SheetCatalog::Entry* SheetCatalog::entry(Sheet sheet)
{
    for (const Entry& e : entries()) {
        if (e.sheet == sheet)
            return &e;
    }
    return nullptr;
}

QString SheetCatalog::file(Sheet sheet)
{
    const Entry* e = entry(sheet);
    return e ? e->file : QString();
}

bool SheetCatalog::takesNoticeHost(Sheet sheet)
{
    const Entry* e = entry(sheet);
    // Tests the one bit, so a row that combined both flags (value 3) would still answer true here
    // and in opensItself.
    return e && (e->handover & NoticeHost);
}

bool SheetCatalog::opensItself(Sheet sheet)
{
    const Entry* e = entry(sheet);
    return e && (e->handover & OpensItself);
}

QString SheetCatalog::name(Sheet sheet)
{
    // Relies on Q_ENUM registering the type. For a number outside the enum valueToKey gives null,
    // which becomes an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Sheet>().valueToKey(sheet));
}

} // namespace quorvex
