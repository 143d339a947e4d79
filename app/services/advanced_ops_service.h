#pragma once

#include "models/advanced_ops_models.h"
#include "services/rest_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvex {

// REST client of advanced operations: live conference moderation, AI voice agents and
// their analytics, CRM activity and audit logs, NOC diagnostics and the NOC alert webhook.
// Holds no state between calls; runs on the UI thread. Every operation goes through the
// caller's session (client, headers, guard) and never fails; an answer that arrives for an
// ended session is dropped (the read's empty result, no text).
class AdvancedOpsService {
public:
    explicit AdvancedOpsService(QUrl serviceUrl);
    AdvancedOpsService();

    // Unlocked and empty when the room cannot be read.
    QCoro::Task<LiveConferenceState> fetchConferenceMembers(RestSession session, QString conferenceId) const;
    // `member` is a member id, or "all" for the whole room. Gives the text to show (empty
    // when the answer was dropped).
    QCoro::Task<QString> controlConferenceRoom(RestSession session, QString action, QString conferenceId,
                                               QString member) const;

    QCoro::Task<QList<AiVoiceAgentItem>> fetchAiVoiceAgents(RestSession session) const;
    // The analytics summary object, or nothing.
    QCoro::Task<std::optional<Json>> fetchAiAnalytics(RestSession session) const;
    // The newest entries as the service sends them (objects only).
    QCoro::Task<QList<Json>> fetchCrmActivityLogs(RestSession session) const;
    QCoro::Task<QList<Json>> fetchAuditLogs(RestSession session) const;

    QCoro::Task<std::optional<NocDiagnosticsSnapshot>> fetchNocDiagnostics(RestSession session) const;
    // Disabled, no secret and no address when the settings cannot be read.
    QCoro::Task<NocAlertsConfig> fetchNocAlertsConfig(RestSession session) const;
    // A blank or missing secret is not sent, which leaves the stored one unchanged.
    // Nothing on success, otherwise the text to show.
    QCoro::Task<std::optional<QString>> saveNocAlertsConfig(RestSession session, bool enabled,
                                                            std::optional<QString> secret, QString webhookUrl) const;
    // The text to show, on success and failure alike (empty when the answer was dropped).
    QCoro::Task<QString> sendTestNocAlert(RestSession session, QString webhookUrl) const;

private:
    QUrl m_serviceUrl;
};

} // namespace quorvex
