#pragma once

#include "controller/ai_state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <memory>
#include <optional>
#include <vector>

namespace quorvex {

class AdvancedOpsService;
class AiControlService;
class ControllerContext;

// AI control, advanced operations, vendor AI and the group-meeting configuration (UI
// thread), with the two REST clients it hands the session to. The controller's `ai`;
// notifies through `changed` (and the controller's `changed()` once).
class AiArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller's AI area.")
    Q_PROPERTY(bool smsEnabled READ smsEnabled NOTIFY changed)
    Q_PROPERTY(bool whatsappEnabled READ whatsappEnabled NOTIFY changed)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
    Q_PROPERTY(QString agoraAppId READ agoraAppId NOTIFY changed)
    Q_PROPERTY(bool agoraHasCertificate READ agoraHasCertificate NOTIFY changed)
    Q_PROPERTY(bool agoraEnabled READ agoraEnabled NOTIFY changed)

public:
    AiArea(ControllerContext& context, QObject* parent);
    ~AiArea() override;

    bool smsEnabled() const { return m_state.smsEnabled; }
    bool whatsappEnabled() const { return m_state.whatsappEnabled; }
    QString countryCode() const { return m_state.countryCode; }
    QString agoraAppId() const { return m_state.agoraAppId; }
    bool agoraHasCertificate() const { return m_state.agoraHasCertificate; }
    bool agoraEnabled() const { return m_state.agoraEnabled; }

    AiControlService& aiControl() const { return *m_aiControl; }
    AdvancedOpsService& advancedOps() const { return *m_advancedOps; }

    // AI control, handed to `AiControlService` with this session's client and headers.
    QCoro::Task<QList<AiLeadItem>> fetchAiLeads();
    QCoro::Task<std::optional<QString>> updateAiLeadStatus(QString leadId, QString status);
    QCoro::Task<QList<AiHandoffItem>> fetchAiHandoffs();
    QCoro::Task<std::optional<QString>> acceptAiHandoff(QString handoffId);
    QCoro::Task<std::optional<AiHandoffPacket>> fetchAiHandoffPacket(QString handoffId);
    QCoro::Task<QList<AiToolApprovalItem>> fetchAiToolExecutions(QString statusFilter);
    QCoro::Task<std::optional<QString>> decideAiToolExecution(bool approve, QString executionId);
    QCoro::Task<std::optional<AiControlReadiness>> fetchAiControlReadiness();
    QCoro::Task<std::optional<QString>> setAiKillSwitch(bool engaged);

    // Advanced operations, handed to `AdvancedOpsService` the same way.
    QCoro::Task<LiveConferenceState> fetchConferenceMembers(QString conferenceId);
    QCoro::Task<QString> controlConferenceRoom(QString action, QString conferenceId, QString member);
    QCoro::Task<QList<AiVoiceAgentItem>> fetchAiVoiceAgents();
    QCoro::Task<std::optional<Json>> fetchAiAnalytics();
    QCoro::Task<QList<Json>> fetchCrmActivityLogs();
    QCoro::Task<QList<Json>> fetchAuditLogs();
    QCoro::Task<std::optional<NocDiagnosticsSnapshot>> fetchNocDiagnostics();
    QCoro::Task<NocAlertsConfig> fetchNocAlertsConfig();
    QCoro::Task<std::optional<QString>> saveNocAlertsConfig(bool enabled, std::optional<QString> secret,
                                                            QString webhookUrl);
    QCoro::Task<QString> sendTestNocAlert(QString webhookUrl);

    // The answer's object (the caller reads the summary's keys), or none.
    QCoro::Task<std::optional<Json>> summarizeCallWithAi(CdrRecord record);
    QCoro::Task<CopilotAnalysis> analyzeLiveCallCopilot(QString callId, QString caller, QString text);
    QCoro::Task<QList<VendorAiTemplate>> fetchVendorAiTemplates();
    QCoro::Task<std::optional<QString>> provisionVendorAi(VendorAiProvisioning setup);
    QCoro::Task<VendorWebhookTest> testVendorOrderWebhook(QString orderWebhookKey, QString businessCategory,
                                                          QString orderWebhookUrl);
    QCoro::Task<void> fetchCountryCapabilities();
    QCoro::Task<void> fetchAgoraConfig();
    // Shown at once; the previous values come back when the service does not take them.
    QCoro::Task<std::optional<QString>> saveAgoraConfig(QString appCertificate, QString appId, bool enabled);
    Q_INVOKABLE void clearAgoraSession();

    // For the controller: the full refresh's reads, and sign-out.
    void startRefreshReads(std::vector<QCoro::Task<void>>& reads);
    void endSession();

Q_SIGNALS:
    void changed();

private:
    ControllerContext& m_context;
    AiState m_state;
    std::unique_ptr<AdvancedOpsService> m_advancedOps;
    std::unique_ptr<AiControlService> m_aiControl;
};

} // namespace quorvex
