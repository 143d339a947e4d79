// Everything of the controller that the screens use is there under the screens' names.
// Fields and synchronous operations: ControllerSurface.qml reads each one from QML (the
// build lints it against the controller's type; here each line is read from the real
// controller). Asynchronous operations, which screens call from their C++ state objects:
// the table below calls each one by its name against a service that answers nothing
// useful, and each must come back. An area that lands adds its lines to both.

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

struct AsyncOperation {
    const char* name;
    std::function<QCoro::Task<void>(QuorvexController&)> call;
};

// One line per operation, by area; the arguments are any that make a request.
const std::vector<AsyncOperation>& asyncOperations()
{
    using C = QuorvexController;
    using T = QCoro::Task<void>;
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
        {"updateExtension", [](C& c) -> T { co_await c.admin()->updateExtension(PbxExtension{}, PbxExtensionDraft{}); }},
        {"deleteExtension", [](C& c) -> T { co_await c.admin()->deleteExtension(QStringLiteral("e1")); }},
        {"createQueue", [](C& c) -> T { co_await c.admin()->createQueue(PbxQueueDraft{}); }},
        {"updateQueue", [](C& c) -> T { co_await c.admin()->updateQueue(QStringLiteral("q1"), PbxQueueDraft{}); }},
        {"deleteQueue", [](C& c) -> T { co_await c.admin()->deleteQueue(QStringLiteral("q1")); }},
        {"createRingGroup", [](C& c) -> T { co_await c.admin()->createRingGroup(PbxRingGroupDraft{}); }},
        {"updateRingGroup", [](C& c) -> T { co_await c.admin()->updateRingGroup(PbxRingGroup{}, PbxRingGroupDraft{}); }},
        {"deleteRingGroup", [](C& c) -> T { co_await c.admin()->deleteRingGroup(QStringLiteral("rg1")); }},
        {"createIvr", [](C& c) -> T { co_await c.admin()->createIvr(PbxIvrDraft{}); }},
        {"updateIvr", [](C& c) -> T { co_await c.admin()->updateIvr(QStringLiteral("i1"), PbxIvrDraft{}); }},
        {"deleteIvr", [](C& c) -> T { co_await c.admin()->deleteIvr(QStringLiteral("i1")); }},
        {"createDid", [](C& c) -> T { co_await c.admin()->createDid(PbxDidDraft{}); }},
        {"updateDid", [](C& c) -> T { co_await c.admin()->updateDid(PbxDid{}, PbxDidDraft{}); }},
        {"deleteDid", [](C& c) -> T { co_await c.admin()->deleteDid(QStringLiteral("d1")); }},
        {"createConference", [](C& c) -> T { co_await c.admin()->createConference(PbxConferenceDraft{}); }},
        {"updateConference", [](C& c) -> T { co_await c.admin()->updateConference(PbxConference{}, PbxConferenceDraft{}); }},
        {"deleteConference", [](C& c) -> T { co_await c.admin()->deleteConference(QStringLiteral("c1")); }},
        {"createTimeCondition", [](C& c) -> T { co_await c.admin()->createTimeCondition(PbxTimeConditionDraft{}); }},
        {"deleteTimeCondition", [](C& c) -> T { co_await c.admin()->deleteTimeCondition(QStringLiteral("t1")); }},
        {"toggleTimeConditionHoliday",
         [](C& c) -> T { co_await c.admin()->toggleTimeConditionHoliday(PbxTimeCondition{}, true); }},
        {"createRecording", [](C& c) -> T { co_await c.admin()->createRecording(PbxRecordingDraft{}); }},
        {"deleteRecording", [](C& c) -> T { co_await c.admin()->deleteRecording(QStringLiteral("r1")); }},
        {"createCarrierTrunk", [](C& c) -> T { co_await c.admin()->createCarrierTrunk(PbxCarrierTrunkDraft{}); }},
        {"deleteCarrierTrunk", [](C& c) -> T { co_await c.admin()->deleteCarrierTrunk(QStringLiteral("k1")); }},
        {"createBlacklistEntry",
         [](C& c) -> T { co_await c.admin()->createBlacklistEntry(QString(), QStringLiteral("+1900"), QString(), QString()); }},
        {"deleteBlacklistEntry", [](C& c) -> T { co_await c.admin()->deleteBlacklistEntry(QStringLiteral("b1")); }},
        {"createOutboundRoute", [](C& c) -> T { co_await c.admin()->createOutboundRoute(PbxOutboundRouteDraft{}); }},
        {"createTenant", [](C& c) -> T { co_await c.admin()->createTenant(TenantDraft{}); }},
        {"resetExtensionPassword", [](C& c) -> T { co_await c.admin()->resetExtensionPassword(PbxExtension{}); }},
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

// The members the surface may name: the controller's, its call's and its area objects'.
bool controllerHas(const QByteArray& name, bool method)
{
    for (const QMetaObject* meta : {&QuorvexController::staticMetaObject, &CallState::staticMetaObject,
                                    &AdminArea::staticMetaObject, &LiveOpsArea::staticMetaObject,
                                    &BillingArea::staticMetaObject, &AiArea::staticMetaObject}) {
        if (!method && meta->indexOfProperty(name.constData()) >= 0)
            return true;
        for (int i = 0; method && i < meta->methodCount(); ++i)
            if (meta->method(i).name() == name)
                return true;
    }
    return false;
}

} // namespace

class TestControllerCompleteness : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp(this, 0.01);
        f.signIn(makeJwt(3600));
    }
    void cleanup() { f.tearDown(); }

    void qmlReadsEveryField()
    {
        QStringList warnings;
        static QStringList* sink = nullptr;
        sink = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && sink)
                sink->append(text);
        });
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            sink = nullptr;
        });

        const auto engine = makeQmlEngine();
        QQmlComponent component(engine.get(),
                                QUrl::fromLocalFile(QStringLiteral(QUORVEX_SOURCE_DIR "/tests/controller/ControllerSurface.qml")));
        std::unique_ptr<QObject> surface(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(f.controller)}}));
        QVERIFY2(surface, qPrintable(component.errorString()));

        const QMetaObject* meta = surface->metaObject();
        int fields = 0;
        int operations = 0;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QByteArray name = meta->property(i).name();
            if (name == "controller")
                continue;
            QVERIFY2(controllerHas(name, false), name.constData());
            meta->property(i).read(surface.get());
            ++fields;
        }
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // QML functions come as slots; the property change signals are not ours to call.
            if (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot)
                continue;
            QVERIFY2(controllerHas(method.name(), true), method.name().constData());
            QVariant result;
            QVERIFY(QMetaObject::invokeMethod(surface.get(), method.name().constData(), Q_RETURN_ARG(QVariant, result)));
            ++operations;
        }
        QVERIFY(fields > 30);
        QVERIFY(operations >= 5);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void everyAsyncOperationComesBack_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < asyncOperations().size(); ++i)
            QTest::newRow(asyncOperations()[i].name) << int(i);
    }
    void everyAsyncOperationComesBack()
    {
        QFETCH(int, index);
        f.service->on("*", QStringLiteral("/api/*"), Reply::text(500, "<html>Internal error</html>", "text/html"));
        QCoro::waitFor(asyncOperations().at(size_t(index)).call(*f.controller));
        QVERIFY(f.controller->user());
    }
};

QUORVEX_TEST_MAIN(TestControllerCompleteness)
#include "tst_controller_completeness.moc"
