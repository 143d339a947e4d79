#pragma once

#include "models/advanced_ops_models.h"
#include "services/http_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvex {

class SessionClient;

// REST client of advanced operations: live conference moderation, AI voice agents and
// their analytics, CRM activity and audit logs, NOC diagnostics and the NOC alert webhook.
// Holds no state between calls; runs on the UI thread. Every operation goes through the
// caller's session client with the caller's headers and never fails.
class AdvancedOpsService {
public:
    explicit AdvancedOpsService(QUrl serviceUrl);
    AdvancedOpsService();

    // Unlocked and empty when the room cannot be read.
    QCoro::Task<LiveConferenceState> fetchConferenceMembers(SessionClient* client, HttpHeaders headers,
                                                            QString conferenceId) const;
    // `member` is a member id, or "all" for the whole room. Gives the text to show.
    QCoro::Task<QString> controlConferenceRoom(SessionClient* client, HttpHeaders headers, QString action,
                                               QString conferenceId, QString member) const;

    QCoro::Task<QList<AiVoiceAgentItem>> fetchAiVoiceAgents(SessionClient* client, HttpHeaders headers) const;
    // The analytics summary object, or nothing.
    QCoro::Task<std::optional<Json>> fetchAiAnalytics(SessionClient* client, HttpHeaders headers) const;
    // The newest entries as the service sends them (objects only).
    QCoro::Task<QList<Json>> fetchCrmActivityLogs(SessionClient* client, HttpHeaders headers) const;
    QCoro::Task<QList<Json>> fetchAuditLogs(SessionClient* client, HttpHeaders headers) const;

    QCoro::Task<std::optional<NocDiagnosticsSnapshot>> fetchNocDiagnostics(SessionClient* client,
                                                                           HttpHeaders headers) const;
    // Disabled, no secret and no address when the settings cannot be read.
    QCoro::Task<NocAlertsConfig> fetchNocAlertsConfig(SessionClient* client, HttpHeaders headers) const;
    // A blank or missing secret is not sent, which leaves the stored one unchanged.
    // Nothing on success, otherwise the text to show.
    QCoro::Task<std::optional<QString>> saveNocAlertsConfig(SessionClient* client, HttpHeaders headers, bool enabled,
                                                            std::optional<QString> secret, QString webhookUrl) const;
    // The text to show, on success and failure alike.
    QCoro::Task<QString> sendTestNocAlert(SessionClient* client, HttpHeaders headers, QString webhookUrl) const;

private:
    QUrl m_serviceUrl;
};

} // namespace quorvex
