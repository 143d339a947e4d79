// Everything of the controller that the screens use is there under the screens' names.
// Fields and synchronous operations: ControllerSurface.qml reads each one from QML (the
// build lints it against the controller's type; here each line is read from the real
// controller). Asynchronous operations, which screens call from their C++ state objects:
// the table below calls each one by its name against a service that answers nothing
// useful, and each must come back. A new area adds its lines to both.

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QScopeGuard>

#include <functional>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// One row of the table below. The operations return different kinds of results, so each entry
// wraps its call in a coroutine that awaits it and drops the result; that gives them all one
// signature and lets a single test body run them.
struct AsyncOperation {
    const char* name;
    // The controller comes in as a parameter and the lambdas capture nothing, so a suspended
    // coroutine never depends on the lambda object it was started from.
    std::function<QCoro::Task<void>(QuorvexController&)> call;
};

// A record as a list holds it: with the id it is listed under.
template <class T>
T listed(const char* id)
{
    // Only the id is filled in; the other fields keep what default construction gives them. An
    // operation that takes a whole record therefore gets one it can address by id, while an
    // unfilled T stands for the unlisted record in emptyIdCases().
    T record;
    record.id = QString::fromLatin1(id);
    return record;
}

// One line per operation, by area; the arguments are any that make a request.
const std::vector<AsyncOperation>& asyncOperations()
{
    using C = QuorvexController;
    using T = QCoro::Task<void>;
    // Built on the first call and kept for the rest of the run. The data function stores only an
    // index and the test body looks the entry up again, so both must see the same vector in the
    // same order. Ids here are non-empty on purpose: an empty one would be answered without a
    // request, which is what emptyIdCases() covers.
    static const std::vector<AsyncOperation> operations = {
        // core
        {"teamRequest", [](C& c) -> T { co_await c.teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/rooms")); }},
        {"_postCallControl", [](C& c) -> T { co_await c._postCallControl(QStringLiteral("park")); }},
        // startup
        {"refreshAllData", [](C& c) -> T { co_await c.refreshAllData(); }},
        // security
        {"verifySensitiveAction", [](C& c) -> T { co_await c.verifySensitiveAction(QStringLiteral("Check")); }},
        {"fetch2faStatus", [](C& c) -> T { co_await c.fetch2faStatus(); }},
        {"setup2fa", [](C& c) -> T { co_await c.setup2fa(); }},
        {"verify2fa", [](C& c) -> T { co_await c.verify2fa(QStringLiteral("123456")); }},
        {"disable2fa", [](C& c) -> T { co_await c.disable2fa(QStringLiteral("123456")); }},
        {"readActiveSessions", [](C& c) -> T { co_await c.readActiveSessions(); }},
        {"revokeDeviceSession", [](C& c) -> T { co_await c.revokeDeviceSession(QStringLiteral("s1")); }},
        {"revokeOtherDeviceSessions", [](C& c) -> T { co_await c.revokeOtherDeviceSessions(); }},
        {"changePassword", [](C& c) -> T { co_await c.changePassword(QStringLiteral("old-pass-1"), QStringLiteral("new-pass-12")); }},
        {"deleteAccount", [](C& c) -> T { co_await c.deleteAccount(QStringLiteral("pw")); }},
        // lock
        {"setBiometricUnlock", [](C& c) -> T { co_await c.setBiometricUnlock(false); }},
        // realtime
        {"fetchTeamUnread", [](C& c) -> T { co_await c.fetchTeamUnread(); }},
        // admin: drafts as a form would hold them
        {"fetchPbxHubData", [](C& c) -> T { co_await c.admin()->fetchPbxHubData(); }},
        {"createExtension", [](C& c) -> T { co_await c.admin()->createExtension(PbxExtensionDraft{}); }},
        {"updateExtension", [](C& c) -> T { co_await c.admin()->updateExtension(listed<PbxExtension>("e1"), PbxExtensionDraft{}); }},
        {"deleteExtension", [](C& c) -> T { co_await c.admin()->deleteExtension(QStringLiteral("e1")); }},
        {"createQueue", [](C& c) -> T { co_await c.admin()->createQueue(PbxQueueDraft{}); }},
        {"updateQueue", [](C& c) -> T { co_await c.admin()->updateQueue(QStringLiteral("q1"), PbxQueueDraft{}); }},
        {"deleteQueue", [](C& c) -> T { co_await c.admin()->deleteQueue(QStringLiteral("q1")); }},
        {"createRingGroup", [](C& c) -> T { co_await c.admin()->createRingGroup(PbxRingGroupDraft{}); }},
        {"updateRingGroup", [](C& c) -> T { co_await c.admin()->updateRingGroup(listed<PbxRingGroup>("rg1"), PbxRingGroupDraft{}); }},
        {"deleteRingGroup", [](C& c) -> T { co_await c.admin()->deleteRingGroup(QStringLiteral("rg1")); }},
        {"createIvr", [](C& c) -> T { co_await c.admin()->createIvr(PbxIvrDraft{}); }},
        {"updateIvr", [](C& c) -> T { co_await c.admin()->updateIvr(QStringLiteral("i1"), PbxIvrDraft{}); }},
        {"deleteIvr", [](C& c) -> T { co_await c.admin()->deleteIvr(QStringLiteral("i1")); }},
        {"createDid", [](C& c) -> T { co_await c.admin()->createDid(PbxDidDraft{}); }},
        {"updateDid", [](C& c) -> T { co_await c.admin()->updateDid(listed<PbxDid>("d1"), PbxDidDraft{}); }},
        {"deleteDid", [](C& c) -> T { co_await c.admin()->deleteDid(QStringLiteral("d1")); }},
        {"createConference", [](C& c) -> T { co_await c.admin()->createConference(PbxConferenceDraft{}); }},
        {"updateConference", [](C& c) -> T { co_await c.admin()->updateConference(listed<PbxConference>("c1"), PbxConferenceDraft{}); }},
        {"deleteConference", [](C& c) -> T { co_await c.admin()->deleteConference(QStringLiteral("c1")); }},
        {"createTimeCondition", [](C& c) -> T { co_await c.admin()->createTimeCondition(PbxTimeConditionDraft{}); }},
        {"deleteTimeCondition", [](C& c) -> T { co_await c.admin()->deleteTimeCondition(QStringLiteral("t1")); }},
        {"toggleTimeConditionHoliday",
         [](C& c) -> T { co_await c.admin()->toggleTimeConditionHoliday(listed<PbxTimeCondition>("t1"), true); }},
        {"createRecording", [](C& c) -> T { co_await c.admin()->createRecording(PbxRecordingDraft{}); }},
        {"deleteRecording", [](C& c) -> T { co_await c.admin()->deleteRecording(QStringLiteral("r1")); }},
        {"createCarrierTrunk", [](C& c) -> T { co_await c.admin()->createCarrierTrunk(PbxCarrierTrunkDraft{}); }},
        {"deleteCarrierTrunk", [](C& c) -> T { co_await c.admin()->deleteCarrierTrunk(QStringLiteral("k1")); }},
        {"createBlacklistEntry",
         [](C& c) -> T { co_await c.admin()->createBlacklistEntry(QString(), QStringLiteral("+1900"), QString(), QString()); }},
        {"deleteBlacklistEntry", [](C& c) -> T { co_await c.admin()->deleteBlacklistEntry(QStringLiteral("b1")); }},
        {"createOutboundRoute", [](C& c) -> T { co_await c.admin()->createOutboundRoute(PbxOutboundRouteDraft{}); }},
        {"createTenant", [](C& c) -> T { co_await c.admin()->createTenant(TenantDraft{}); }},
        {"resetExtensionPassword", [](C& c) -> T { co_await c.admin()->resetExtensionPassword(listed<PbxExtension>("e1")); }},
        // liveops
        {"fetchLiveOps", [](C& c) -> T { co_await c.liveOps()->fetchLiveOps(); }},
        {"sendSupervisorCallAction",
         [](C& c) -> T { co_await c.liveOps()->sendSupervisorCallAction(QStringLiteral("spy"), QStringLiteral("u1")); }},
        {"updateSlaThreshold", [](C& c) -> T { co_await c.liveOps()->updateSlaThreshold(30); }},
        {"fetchReportsData", [](C& c) -> T { co_await c.liveOps()->fetchReportsData(); }},
        {"fetchQualityAndAiAnalytics", [](C& c) -> T { co_await c.liveOps()->fetchQualityAndAiAnalytics(); }},
        // billing
        {"fetchBillingData", [](C& c) -> T { co_await c.billing()->fetchBillingData(); }},
        {"allocateTenantBillingLimits",
         [](C& c) -> T { co_await c.billing()->allocateTenantBillingLimits(QStringLiteral("t1"), QStringLiteral("prepaid"), 1, 0, 1); }},
        {"topUpWallet", [](C& c) -> T { co_await c.billing()->topUpWallet(QStringLiteral("t1"), 1, QString()); }},
        {"fetchPlanUsage", [](C& c) -> T { co_await c.billing()->fetchPlanUsage(); }},
        {"fetchGlobalRates", [](C& c) -> T { co_await c.billing()->fetchGlobalRates(); }},
        {"fetchVoicemails", [](C& c) -> T { co_await c.billing()->fetchVoicemails(); }},
        {"markVoicemailRead", [](C& c) -> T { co_await c.billing()->markVoicemailRead(QStringLiteral("v1")); }},
        {"fetchVoicemailAudioBytes", [](C& c) -> T { co_await c.billing()->fetchVoicemailAudioBytes(QStringLiteral("v1")); }},
        {"deleteVoicemail", [](C& c) -> T { co_await c.billing()->deleteVoicemail(QStringLiteral("v1")); }},
        {"fetchCrmContacts", [](C& c) -> T { co_await c.billing()->fetchCrmContacts(); }},
        {"saveCrmContact", [](C& c) -> T { co_await c.billing()->saveCrmContact(CrmContactDraft{}); }},
        {"saveCrmNote", [](C& c) -> T { co_await c.billing()->saveCrmNote(CrmNoteDraft{}); }},
        {"fetchRecordingLibrary", [](C& c) -> T { co_await c.billing()->fetchRecordingLibrary(QString()); }},
        {"fetchRecordingTranscriptionPolicy", [](C& c) -> T { co_await c.billing()->fetchRecordingTranscriptionPolicy(); }},
        {"updateRecordingTranscriptionPolicy", [](C& c) -> T { co_await c.billing()->updateRecordingTranscriptionPolicy(true, true); }},
        {"transcribeRecording", [](C& c) -> T { co_await c.billing()->transcribeRecording(QStringLiteral("r1")); }},
        {"fetchRecordingTranscript", [](C& c) -> T { co_await c.billing()->fetchRecordingTranscript(QStringLiteral("r1")); }},
        {"createRecordingShareLink", [](C& c) -> T { co_await c.billing()->createRecordingShareLink(QStringLiteral("r1")); }},
        {"fetchRecordingBytes", [](C& c) -> T { co_await c.billing()->fetchRecordingBytes(QStringLiteral("r1")); }},
        // ai
        {"fetchAiLeads", [](C& c) -> T { co_await c.ai()->fetchAiLeads(); }},
        {"updateAiLeadStatus", [](C& c) -> T { co_await c.ai()->updateAiLeadStatus(QStringLiteral("l1"), QStringLiteral("won")); }},
        {"fetchAiHandoffs", [](C& c) -> T { co_await c.ai()->fetchAiHandoffs(); }},
        {"acceptAiHandoff", [](C& c) -> T { co_await c.ai()->acceptAiHandoff(QStringLiteral("h1")); }},
        {"fetchAiHandoffPacket", [](C& c) -> T { co_await c.ai()->fetchAiHandoffPacket(QStringLiteral("h1")); }},
        {"fetchAiToolExecutions", [](C& c) -> T { co_await c.ai()->fetchAiToolExecutions(QString()); }},
        {"decideAiToolExecution", [](C& c) -> T { co_await c.ai()->decideAiToolExecution(false, QStringLiteral("e1")); }},
        {"fetchAiControlReadiness", [](C& c) -> T { co_await c.ai()->fetchAiControlReadiness(); }},
        {"setAiKillSwitch", [](C& c) -> T { co_await c.ai()->setAiKillSwitch(false); }},
        {"fetchConferenceMembers", [](C& c) -> T { co_await c.ai()->fetchConferenceMembers(QStringLiteral("900")); }},
        {"controlConferenceRoom",
         [](C& c) -> T { co_await c.ai()->controlConferenceRoom(QStringLiteral("mute"), QStringLiteral("900"), QStringLiteral("all")); }},
        {"fetchAiVoiceAgents", [](C& c) -> T { co_await c.ai()->fetchAiVoiceAgents(); }},
        {"fetchAiAnalytics", [](C& c) -> T { co_await c.ai()->fetchAiAnalytics(); }},
        {"fetchCrmActivityLogs", [](C& c) -> T { co_await c.ai()->fetchCrmActivityLogs(); }},
        {"fetchAuditLogs", [](C& c) -> T { co_await c.ai()->fetchAuditLogs(); }},
        {"fetchNocDiagnostics", [](C& c) -> T { co_await c.ai()->fetchNocDiagnostics(); }},
        {"fetchNocAlertsConfig", [](C& c) -> T { co_await c.ai()->fetchNocAlertsConfig(); }},
        {"saveNocAlertsConfig",
         [](C& c) -> T { co_await c.ai()->saveNocAlertsConfig(true, std::nullopt, QStringLiteral("https://hooks.test")); }},
        {"sendTestNocAlert", [](C& c) -> T { co_await c.ai()->sendTestNocAlert(QStringLiteral("https://hooks.test")); }},
        {"summarizeCallWithAi", [](C& c) -> T { co_await c.ai()->summarizeCallWithAi(CdrRecord::fromJson(Json::object())); }},
        {"analyzeLiveCallCopilot",
         [](C& c) -> T { co_await c.ai()->analyzeLiveCallCopilot(QStringLiteral("sip_1"), QString(), QStringLiteral("hello")); }},
        {"fetchVendorAiTemplates", [](C& c) -> T { co_await c.ai()->fetchVendorAiTemplates(); }},
        {"provisionVendorAi", [](C& c) -> T { co_await c.ai()->provisionVendorAi(VendorAiProvisioning{}); }},
        {"testVendorOrderWebhook",
         [](C& c) -> T { co_await c.ai()->testVendorOrderWebhook(QString(), QString(), QStringLiteral("https://pos.test")); }},
        {"fetchCountryCapabilities", [](C& c) -> T { co_await c.ai()->fetchCountryCapabilities(); }},
        {"fetchAgoraConfig", [](C& c) -> T { co_await c.ai()->fetchAgoraConfig(); }},
        {"saveAgoraConfig", [](C& c) -> T { co_await c.ai()->saveAgoraConfig(QString(), QStringLiteral("app"), true); }},
    };
    return operations;
}

// An operation run with an empty id, and what it answers without sending anything.
struct EmptyIdCase {
    const char* name;
    // Runs the operation and folds whatever it gives back into one string, so that a single
    // comparison serves operations that return a message, an optional error, a record, bytes or
    // nothing.
    std::function<QCoro::Task<QString>(QuorvexController&)> run;
    // The exact text expected from run. It is either the operation's own message or a marker made
    // up in the entry, such as "(none)", "0" or "not sent", so rewording a message in the
    // controller means changing it here too.
    QString answer;
};

// Keeps "no value" apart from "empty value": nullopt becomes "(none)" while an optional holding an
// empty string stays empty. Where an error is expected, an operation that reported none therefore
// shows up as "(none)" in the failed comparison.
QString textOf(const std::optional<QString>& text) { return text.value_or(QStringLiteral("(none)")); }

// Each entry leaves only the id empty and gives the other arguments ordinary values, or default
// drafts and records, so that the refusal can be put down to the id. The table is separate from
// asyncOperations(), so an operation that puts an id into a path needs a line in each.
const std::vector<EmptyIdCase>& emptyIdCases()
{
    using C = QuorvexController;
    using S = QCoro::Task<QString>;
    // Static for the same reason as the other table: rows carry an index, and the test holds a
    // reference to an entry while its coroutine runs.
    static const std::vector<EmptyIdCase> cases = {
        {"deleteExtension", [](C& c) -> S { co_return co_await c.admin()->deleteExtension(QString()); },
         QStringLiteral("Could not delete extension.")},
        {"updateExtension",
         [](C& c) -> S {
             // A default-constructed record stands for one that was never in a list; the case
             // relies on its id being empty. Being a named local, it lives in the coroutine frame
             // and stays valid until the awaited operation has finished.
             const PbxExtension unlisted;
             const PbxExtensionDraft draft;
             co_return co_await c.admin()->updateExtension(unlisted, draft);
         },
         QStringLiteral("Extension update failed.")},
        {"resetExtensionPassword",
         [](C& c) -> S {
             const PbxExtension unlisted;
             // The reset answers with a structure rather than plain text; only its message is
             // compared.
             const AdminArea::PasswordReset reset = co_await c.admin()->resetExtensionPassword(unlisted);
             co_return reset.message;
         },
         QStringLiteral("Password reset failed.")},
        {"updateQueue",
         [](C& c) -> S {
             const PbxQueueDraft draft;
             co_return co_await c.admin()->updateQueue(QString(), draft);
         },
         QStringLiteral("Queue update failed.")},
        {"deleteQueue", [](C& c) -> S { co_return co_await c.admin()->deleteQueue(QString()); },
         QStringLiteral("Could not delete queue.")},
        {"deleteRingGroup", [](C& c) -> S { co_return co_await c.admin()->deleteRingGroup(QString()); },
         QStringLiteral("Could not delete ring group.")},
        {"deleteIvr", [](C& c) -> S { co_return co_await c.admin()->deleteIvr(QString()); },
         QStringLiteral("Could not delete IVR.")},
        {"deleteDid", [](C& c) -> S { co_return co_await c.admin()->deleteDid(QString()); },
         QStringLiteral("Could not delete DID.")},
        {"deleteConference", [](C& c) -> S { co_return co_await c.admin()->deleteConference(QString()); },
         QStringLiteral("Could not delete conference.")},
        {"deleteTimeCondition", [](C& c) -> S { co_return co_await c.admin()->deleteTimeCondition(QString()); },
         QStringLiteral("Could not delete time condition.")},
        {"toggleTimeConditionHoliday",
         [](C& c) -> S {
             // The record has nothing filled in, which is why the expected sentence has a gap
             // between "for" and the full stop. The word ON in it goes with the true passed here.
             const PbxTimeCondition unlisted;
             co_return co_await c.admin()->toggleTimeConditionHoliday(unlisted, true);
         },
         QStringLiteral("Could not switch Holiday Mode ON for .")},
        {"deleteRecording", [](C& c) -> S { co_return co_await c.admin()->deleteRecording(QString()); },
         QStringLiteral("Could not delete recording.")},
        {"deleteCarrierTrunk", [](C& c) -> S { co_return co_await c.admin()->deleteCarrierTrunk(QString()); },
         QStringLiteral("Could not remove trunk.")},
        {"deleteBlacklistEntry", [](C& c) -> S { co_return co_await c.admin()->deleteBlacklistEntry(QString()); },
         QStringLiteral("Could not remove blacklist rule.")},
        {"revokeDeviceSession",
         [](C& c) -> S {
             // This operation answers with an optional error, so a refusal must hold a value;
             // nullopt would turn into "(none)" and fail the comparison.
             const std::optional<QString> error = co_await c.revokeDeviceSession(QString());
             co_return textOf(error);
         },
         QStringLiteral("Could not revoke device.")},
        {"allocateTenantBillingLimits",
         [](C& c) -> S {
             // The same arguments as in asyncOperations(), with the tenant id as the only
             // difference.
             co_return co_await c.billing()->allocateTenantBillingLimits(QString(), QStringLiteral("prepaid"), 1, 0, 1);
         },
         QStringLiteral("Could not update billing limits. Nothing was changed.")},
        {"markVoicemailRead",
         [](C& c) -> S {
             // There is no result to compare here, so the entry returns an empty string once the
             // operation is back. What tells a refusal from a sent request in this case is the
             // path check that follows the comparison in the test.
             co_await c.billing()->markVoicemailRead(QString());
             co_return QString();
         },
         QString()},
        {"fetchVoicemailAudioBytes",
         [](C& c) -> S {
             // Only the presence of the bytes matters: an empty array that was returned would
             // still read as "bytes", and nullopt reads as "(none)".
             const std::optional<QByteArray> bytes = co_await c.billing()->fetchVoicemailAudioBytes(QString());
             co_return bytes ? QStringLiteral("bytes") : QStringLiteral("(none)");
         },
         QStringLiteral("(none)")},
        {"deleteVoicemail",
         [](C& c) -> S {
             co_await c.billing()->deleteVoicemail(QString());
             // The failure is not returned but left on the controller, so it has to be read after
             // the await and not before.
             co_return textOf(c.lastActionError());
         },
         QStringLiteral("Could not delete this voicemail. It is still in your list.")},
        {"transcribeRecording",
         [](C& c) -> S {
             // The refusal arrives inside the result structure, in its error field, just as it
             // does for fetchRecordingTranscript below.
             const RecordingTranscriptResult result = co_await c.billing()->transcribeRecording(QString());
             co_return textOf(result.error);
         },
         QStringLiteral("Transcription failed.")},
        {"fetchRecordingTranscript",
         [](C& c) -> S {
             const RecordingTranscriptResult result = co_await c.billing()->fetchRecordingTranscript(QString());
             co_return textOf(result.error);
         },
         QStringLiteral("No transcript available yet.")},
        {"fetchThreadMessages",
         [](C& c) -> S {
             // An empty id must give an empty list, and the count is compared as text: no messages
             // gives "0".
             const QList<MessageBubbleItem> messages = co_await c.fetchThreadMessages(QString());
             co_return QString::number(messages.size());
         },
         QStringLiteral("0")},
        {"sendMessageToThread",
         [](C& c) -> S {
             // The text is a real one, so that the missing thread id, and not an empty message, is
             // what keeps it from being sent.
             const MessageSendOutcome outcome = co_await c.sendMessageToThread(QString(), QStringLiteral("Hello"));
             co_return outcome.sent ? QStringLiteral("sent") : QStringLiteral("not sent");
         },
         QStringLiteral("not sent")},
        {"generateAiMessageReply",
         [](C& c) -> S {
             const std::optional<QString> reply = co_await c.generateAiMessageReply(QString());
             co_return textOf(reply);
         },
         QStringLiteral("(none)")},
        {"updateAiLeadStatus",
         [](C& c) -> S {
             const std::optional<QString> error = co_await c.ai()->updateAiLeadStatus(QString(), QStringLiteral("won"));
             co_return textOf(error);
         },
         QStringLiteral("Could not update lead status.")},
        {"acceptAiHandoff",
         [](C& c) -> S {
             const std::optional<QString> error = co_await c.ai()->acceptAiHandoff(QString());
             co_return textOf(error);
         },
         QStringLiteral("Could not record handoff acceptance.")},
        {"fetchAiHandoffPacket",
         [](C& c) -> S {
             const std::optional<AiHandoffPacket> packet = co_await c.ai()->fetchAiHandoffPacket(QString());
             co_return packet ? QStringLiteral("packet") : QStringLiteral("(none)");
         },
         QStringLiteral("(none)")},
        {"decideAiToolExecution",
         [](C& c) -> S {
             // Approving is the case chosen here, and the expected message names it; the entry in
             // asyncOperations() passes false instead.
             const std::optional<QString> error = co_await c.ai()->decideAiToolExecution(true, QString());
             co_return textOf(error);
         },
         QStringLiteral("Could not approve tool action.")},
        {"fetchConferenceMembers",
         [](C& c) -> S {
             // The operation returns a state object even when it is refused, so the refusal is
             // recognised by its empty member list.
             const LiveConferenceState state = co_await c.ai()->fetchConferenceMembers(QString());
             co_return QString::number(state.members.size());
         },
         QStringLiteral("0")},
        {"controlConferenceRoom",
         [](C& c) -> S {
             // The empty argument is the room, second in order; the action and the target are
             // filled in.
             co_return co_await c.ai()->controlConferenceRoom(QStringLiteral("mute"), QString(), QStringLiteral("all"));
         },
         QStringLiteral("Conference control failed.")},
    };
    return cases;
}

// The members the surface may name: the controller's, its call's and its area objects'.
bool controllerHas(const QByteArray& name, bool method)
{
    // The surface flattens several objects into one list of names, so a name counts as present
    // when any of these types declares it. Qt's lookups include inherited members as well. An area
    // that gets its own object must be added to this list, or its names on the surface will be
    // reported as unknown.
    for (const QMetaObject* meta : {&QuorvexController::staticMetaObject, &CallState::staticMetaObject,
                                    &AdminArea::staticMetaObject, &LiveOpsArea::staticMetaObject,
                                    &BillingArea::staticMetaObject, &AiArea::staticMetaObject}) {
        // Fields and operations are looked up separately: a method does not satisfy a field name,
        // nor a property an operation name.
        if (!method && meta->indexOfProperty(name.constData()) >= 0)
            return true;
        // With method false the condition ends the loop at once, so fields never get here. Methods
        // are compared one by one because indexOfMethod() wants a full signature, while the
        // surface offers only a bare name; any overload with that name is enough.
        for (int i = 0; method && i < meta->methodCount(); ++i)
            if (meta->method(i).name() == name)
                return true;
    }
    return false;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a function
// that has a _data partner, so every operation meets a freshly set up, signed-in controller. The
// tables supply the rows and the fixture supplies the controller and the service it talks to.
class TestControllerCompleteness : public QObject {
    Q_OBJECT
private:
    // One fixture object serves the whole run; its state is renewed by setUp() and tearDown() for
    // each row.
    ControllerFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp(this, 0.01);
        // Signing in needs the fixture that setUp() has just prepared.
        // everyAsyncOperationComesBack relies on it, since it checks that the user is still there
        // at the end.
        f.signIn(makeJwt(3600));
    }
    // Runs after a failed row too, so a failure does not leave its fixture behind for the next
    // one.
    void cleanup() { f.tearDown(); }

    // Creates the surface with the real controller, then walks its meta-object rather than a list
    // kept here, so a line added to the QML is covered without touching this function. Errors
    // inside QML do not fail a read or a call; they are only logged, which is why the log is
    // captured for the whole walk.
    void qmlReadsEveryField()
    {
        QStringList warnings;
        // A message handler is a plain function pointer, so its lambda cannot capture the local
        // list. The static pointer is how it reaches the list.
        static QStringList* sink = nullptr;
        sink = &warnings;
        // Debug and info output is dropped; everything from warnings upwards is collected. While
        // this handler is installed, messages are not passed on to the previous one.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && sink)
                sink->append(text);
        });
        // QVERIFY leaves the function by returning, so the handler must be put back by a guard and
        // not by a last statement. The guard is destroyed before the warnings list, which keeps
        // the sink from pointing at a dead list, and after the engine and surface declared below
        // it, so messages from their destruction still have somewhere to go.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            sink = nullptr;
        });

        // Declared before the component and the surface so that it is destroyed after them; both
        // need a living engine.
        const auto engine = makeQmlEngine();
        QQmlComponent component(engine.get(),
                                QUrl::fromLocalFile(QStringLiteral(QUORVEX_SOURCE_DIR "/tests/controller/ControllerSurface.qml")));
        // The controller is handed over as an initial property, so it is already set when the
        // bindings are first evaluated. Setting it after creation would let them run against a
        // missing controller and fill the warnings list.
        std::unique_ptr<QObject> surface(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller)}}));
        // Creation gives null when the QML does not load or compile; the component's error text
        // then names the place.
        QVERIFY2(surface, qPrintable(component.errorString()));

        const QMetaObject* meta = surface->metaObject();
        int fields = 0;
        int operations = 0;
        // Starting at QObject's own count skips inherited properties such as objectName, which say
        // nothing about the controller.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QByteArray name = meta->property(i).name();
            if (name == "controller")
                continue;
            // Checked against the C++ types, so that a surface property cannot pass under a name
            // the controller side does not have.
            QVERIFY2(controllerHas(name, false), name.constData());
            // The value itself is not judged, since it depends on the controller's state. A
            // binding that fails leaves a warning, and the check at the end picks that up.
            meta->property(i).read(surface.get());
            ++fields;
        }
        // The same start offset leaves out QObject's own methods; deleteLater() in particular must
        // not be called on the surface in the middle of the walk.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // QML functions come as slots; the property change signals are not ours to call.
            if (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot)
                continue;
            QVERIFY2(controllerHas(method.name(), true), method.name().constData());
            QVariant result;
            // Calls with no arguments and takes the result as a QVariant, which is how a QML
            // function without type annotations appears. Functions on the surface must keep that
            // shape, or the call is not found and returns false. An exception thrown inside the
            // function does not make it false; it shows up among the warnings.
            QVERIFY(QMetaObject::invokeMethod(surface.get(), method.name().constData(), Q_RETURN_ARG(QVariant, result)));
            ++operations;
        }
        // Guards against a walk that found nothing: with an empty surface both loops would pass
        // without checking a thing. The first bound is strict, so 30 fields fail and 31 pass,
        // while exactly 5 operations are enough.
        QVERIFY(fields > 30);
        QVERIFY(operations >= 5);
        // Comes last so that it covers creation, reads and calls together; each message gets its
        // own line in the failure text.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void everyAsyncOperationComesBack_data()
    {
        // A row carries only the position in the table, as an int that Qt Test can store without
        // registering a type for the entry. The row is labelled with the operation's name, so a
        // failure names the operation.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < asyncOperations().size(); ++i)
            QTest::newRow(asyncOperations()[i].name) << int(i);
    }
    void everyAsyncOperationComesBack()
    {
        QFETCH(int, index);
        // Any method on any path under /api/ gets a server error whose body is HTML, so an
        // operation meets both a failing status and a body that is not JSON.
        f.service->on("*", QStringLiteral("/api/*"), Reply::text(500, "<html>Internal error</html>", "text/html"));
        // Spins an event loop until the coroutine has finished. An operation that never resumes
        // would keep the test here, and an exception that escapes it is thrown again from this
        // call.
        QCoro::waitFor(asyncOperations().at(size_t(index)).call(*f.controller));
        // A server error is no reason to sign the user out, so the user from init() must still be
        // there whatever the operation did with the failure.
        QVERIFY(f.controller->user());
    }

    // An empty id would make an empty path segment: "DELETE /api/extensions/" names the
    // whole collection. Every operation that puts an id into a path refuses it first.
    void emptyIdsAreRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < emptyIdCases().size(); ++i)
            QTest::newRow(emptyIdCases()[i].name) << int(i);
    }
    void emptyIdsAreRefusedBeforeAnyRequest()
    {
        QFETCH(int, index);
        const EmptyIdCase& c = emptyIdCases().at(size_t(index));
        // Every request would succeed with an empty object, so the failure texts expected here do
        // not lean on an HTTP error from the service.
        f.service->on("*", QStringLiteral("/api/*"), Reply::json(Json::object()));
        // Drops whatever setting up and signing in may have recorded, so that the list read below
        // belongs to this operation alone.
        f.service->clearRequests();
        // Each operation awaits its request's answer, so a request it sent is recorded by now.
        QCOMPARE(QCoro::waitFor(c.run(*f.controller)), c.answer);
        for (const RecordedRequest& request : f.service->requests()) {
            // An empty id leaves its mark in one of two places: at the end, as in
            // "/api/extensions/", or in the middle, as two slashes in a row when something follows
            // the id. A path such as "/api/extensions" has neither and passes.
            const bool emptySegment = request.rawPath.endsWith('/') || request.rawPath.contains("//");
            QVERIFY2(!emptySegment, (request.method + ' ' + request.rawPath).constData());
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included at the end, after the class is complete.
QUORVEX_TEST_MAIN(TestControllerCompleteness)
#include "tst_controller_completeness.moc"
