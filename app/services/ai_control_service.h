#pragma once

#include "models/ai_models.h"
#include "services/rest_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvex {

// REST client of AI supervision: leads, hand-offs, tool-run approvals, readiness and the
// kill switch. Holds no state between calls; runs on the UI thread. Every operation goes
// through the caller's session (client, headers, guard) and never fails: reads give an
// empty list or nothing, writes give nothing on success or the text to show. An answer
// that arrives for an ended session is dropped: an empty read, no text.
class AiControlService {
public:
    explicit AiControlService(QUrl serviceUrl);
    AiControlService();

    QCoro::Task<QList<AiLeadItem>> fetchAiLeads(RestSession session) const;
    QCoro::Task<std::optional<QString>> updateLeadStatus(RestSession session, QString leadId, QString status) const;

    QCoro::Task<QList<AiHandoffItem>> fetchHandoffs(RestSession session) const;
    QCoro::Task<std::optional<QString>> acceptHandoff(RestSession session, QString handoffId) const;
    QCoro::Task<std::optional<AiHandoffPacket>> fetchHandoffPacket(RestSession session, QString handoffId) const;

    // An empty filter asks for every tool run.
    QCoro::Task<QList<AiToolApprovalItem>> fetchToolExecutions(RestSession session, QString statusFilter) const;
    QCoro::Task<std::optional<QString>> decideToolExecution(RestSession session, bool approve,
                                                            QString executionId) const;

    QCoro::Task<std::optional<AiControlReadiness>> fetchReadiness(RestSession session) const;
    QCoro::Task<std::optional<QString>> setKillSwitch(RestSession session, bool engaged) const;

private:
    QUrl m_serviceUrl;
};

} // namespace quorvex
