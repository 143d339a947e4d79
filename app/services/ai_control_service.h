#pragma once

#include "models/ai_models.h"
#include "services/http_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvex {

class SessionClient;

// REST client of AI supervision: leads, hand-offs, tool-run approvals, readiness and the
// kill switch. Holds no state between calls; runs on the UI thread. Every operation goes
// through the caller's session client with the caller's headers and never fails: reads
// give an empty list or nothing, writes give nothing on success or the text to show.
class AiControlService {
public:
    explicit AiControlService(QUrl serviceUrl);
    AiControlService();

    QCoro::Task<QList<AiLeadItem>> fetchAiLeads(SessionClient* client, HttpHeaders headers) const;
    QCoro::Task<std::optional<QString>> updateLeadStatus(SessionClient* client, HttpHeaders headers, QString leadId,
                                                         QString status) const;

    QCoro::Task<QList<AiHandoffItem>> fetchHandoffs(SessionClient* client, HttpHeaders headers) const;
    QCoro::Task<std::optional<QString>> acceptHandoff(SessionClient* client, HttpHeaders headers,
                                                      QString handoffId) const;
    QCoro::Task<std::optional<AiHandoffPacket>> fetchHandoffPacket(SessionClient* client, HttpHeaders headers,
                                                                   QString handoffId) const;

    // An empty filter asks for every tool run.
    QCoro::Task<QList<AiToolApprovalItem>> fetchToolExecutions(SessionClient* client, HttpHeaders headers,
                                                               QString statusFilter) const;
    QCoro::Task<std::optional<QString>> decideToolExecution(SessionClient* client, HttpHeaders headers, bool approve,
                                                            QString executionId) const;

    QCoro::Task<std::optional<AiControlReadiness>> fetchReadiness(SessionClient* client, HttpHeaders headers) const;
    QCoro::Task<std::optional<QString>> setKillSwitch(SessionClient* client, HttpHeaders headers, bool engaged) const;

private:
    QUrl m_serviceUrl;
};

} // namespace quorvex
