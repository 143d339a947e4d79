/*
 * Sends at most one HTTP request per call and turns the answer into model objects or a text for
 * the user. Each method builds a path below the service URL, hands it to rest::send with the
 * session and an operation tag, then passes the reply to a reader: readList for lists, readOne for
 * single objects, writeResult for changes. Paths that carry an id are built only after the id was
 * found non-empty. The base URL is read while the request is built and no member is touched after
 * an await, so the calls need no order among themselves.
 */
#include "services/ai_control_service.h"

#include "config/app_config.h"
#include "services/rest_path.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Tags a request with this class, the method's name and the 6000 ms that all requests here share.
// Callers pass string literals, so the pointer stays valid across awaits however the operation
// keeps it.
rest::Operation op(const char* name) { return {"AiControlService", name, 6000ms}; }

// An empty object becomes the text {}, so the POST calls without fields still send a JSON body.
QByteArray jsonBody(const Json& body) { return json::dump(body); }

} // namespace

AiControlService::AiControlService(QUrl serviceUrl)
    : m_serviceUrl(std::move(serviceUrl))
{
}

// Delegates so that the configured address is read once, at construction; a later change of
// configuration does not reach this object.
AiControlService::AiControlService()
    : AiControlService(AppConfig::serviceUrl())
{
}

QCoro::Task<QList<AiLeadItem>> AiControlService::fetchAiLeads(RestSession session) const
{
    const rest::Operation operation = op("fetchAiLeads");
    const rest::Reply reply = co_await rest::send(std::move(session), "GET",
                                                  rest::url(m_serviceUrl, QStringLiteral("/api/ai-studio/leads")),
                                                  operation);
    // Reading a list is itself awaited, unlike readOne; reply and operation are locals of this
    // coroutine and so outlive the read.
    QCoro::Task<QList<AiLeadItem>> reading = rest::readList<AiLeadItem>(reply, operation);
    QList<AiLeadItem> leads = co_await reading;
    co_return leads;
}

QCoro::Task<std::optional<QString>> AiControlService::updateLeadStatus(RestSession session, QString leadId,
                                                                       QString status) const
{
    // An empty id would leave the path naming the list itself: nothing is sent.
    if (leadId.isEmpty())
        co_return QStringLiteral("Could not update lead status.");
    // The status goes out as given, with no check here; only the id is checked, because it becomes
    // part of the path.
    Json body = Json::object();
    body["status"] = json::str(status);
    // The id goes through pathSegment before it is joined; joined raw, an id holding a slash would
    // name another resource.
    const QString path = QStringLiteral("/api/ai-studio/leads/") + rest::pathSegment(leadId);
    const rest::Operation operation = op("updateLeadStatus");
    const rest::Reply reply = co_await rest::send(std::move(session), "PUT", rest::url(m_serviceUrl, path),
                                                  operation, jsonBody(body));
    // The first text is for an update that was not made, the second for a service that could not
    // be reached.
    co_return rest::writeResult(reply, operation, QStringLiteral("Could not update lead status."),
                                QStringLiteral("Unable to reach AI leads service."));
}

QCoro::Task<QList<AiHandoffItem>> AiControlService::fetchHandoffs(RestSession session) const
{
    const rest::Operation operation = op("fetchHandoffs");
    const rest::Reply reply = co_await rest::send(std::move(session), "GET",
                                                  rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/handoffs")),
                                                  operation);
    QCoro::Task<QList<AiHandoffItem>> reading = rest::readList<AiHandoffItem>(reply, operation);
    QList<AiHandoffItem> handoffs = co_await reading;
    co_return handoffs;
}

QCoro::Task<std::optional<QString>> AiControlService::acceptHandoff(RestSession session, QString handoffId) const
{
    // An empty id would give the path /handoffs//accept, so the failure text is returned without a
    // request.
    if (handoffId.isEmpty())
        co_return QStringLiteral("Could not record handoff acceptance.");
    const QString path = QStringLiteral("/api/ai-control/handoffs/") + rest::pathSegment(handoffId)
        + QStringLiteral("/accept");
    const rest::Operation operation = op("acceptHandoff");
    const rest::Reply reply = co_await rest::send(std::move(session), "POST", rest::url(m_serviceUrl, path),
                                                  operation, jsonBody(Json::object()));
    co_return rest::writeResult(reply, operation, QStringLiteral("Could not record handoff acceptance."),
                                QStringLiteral("Unable to reach handoff service."));
}

QCoro::Task<std::optional<AiHandoffPacket>> AiControlService::fetchHandoffPacket(RestSession session,
                                                                                 QString handoffId) const
{
    // An empty id and an unreadable answer look the same to the caller: both give nothing.
    if (handoffId.isEmpty())
        co_return std::nullopt;
    const QString path = QStringLiteral("/api/ai-control/handoffs/") + rest::pathSegment(handoffId)
        + QStringLiteral("/packet");
    const rest::Operation operation = op("fetchHandoffPacket");
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", rest::url(m_serviceUrl, path),
                                                  operation);
    // readOne gives its result directly, so there is nothing more to await after the reply.
    co_return rest::readOne<AiHandoffPacket>(reply, operation);
}

QCoro::Task<QList<AiToolApprovalItem>> AiControlService::fetchToolExecutions(RestSession session,
                                                                             QString statusFilter) const
{
    rest::Query query;
    // Without a filter the query stays empty rather than carrying a status key with no value. A
    // filter of "pending" adds the pair status=pending.
    if (!statusFilter.isEmpty())
        query.append({QStringLiteral("status"), statusFilter});
    const rest::Operation operation = op("fetchToolExecutions");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/tool-executions"), query);
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    QCoro::Task<QList<AiToolApprovalItem>> reading = rest::readList<AiToolApprovalItem>(reply, operation);
    QList<AiToolApprovalItem> executions = co_await reading;
    co_return executions;
}

QCoro::Task<std::optional<QString>> AiControlService::decideToolExecution(RestSession session, bool approve,
                                                                          QString executionId) const
{
    // One word serves as both the last path segment and the verb of the failure text. Approving id
    // 42 posts to /api/ai-control/tool-executions/42/approve, and a failure reads "Could not
    // approve tool action." Rewording it for display would therefore change the request too.
    QString decision = QStringLiteral("deny");
    if (approve)
        decision = QStringLiteral("approve");
    // Checked after the decision is chosen, since the text returned here names it.
    if (executionId.isEmpty())
        co_return QStringLiteral("Could not ") + decision + QStringLiteral(" tool action.");
    const QString path = QStringLiteral("/api/ai-control/tool-executions/") + rest::pathSegment(executionId)
        + QLatin1Char('/') + decision;
    const rest::Operation operation = op("decideToolExecution");
    const rest::Reply reply = co_await rest::send(std::move(session), "POST", rest::url(m_serviceUrl, path),
                                                  operation, jsonBody(Json::object()));
    co_return rest::writeResult(reply, operation, QStringLiteral("Could not ") + decision + QStringLiteral(" tool action."),
                                QStringLiteral("Unable to reach AI tool approval service."));
}

QCoro::Task<std::optional<AiControlReadiness>> AiControlService::fetchReadiness(RestSession session) const
{
    const rest::Operation operation = op("fetchReadiness");
    const rest::Reply reply = co_await rest::send(std::move(session), "GET",
                                                  rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/readiness")),
                                                  operation);
    co_return rest::readOne<AiControlReadiness>(reply, operation);
}

// The flag is the wanted state and not a toggle, so repeating a call asks for the same state
// again.
QCoro::Task<std::optional<QString>> AiControlService::setKillSwitch(RestSession session, bool engaged) const
{
    Json body = Json::object();
    body["engaged"] = engaged;
    // Both keys are sent in either case; releasing the switch sends an empty reason rather than
    // leaving the key out.
    body["reason"] = engaged ? "Engaged from Quorvex mobile console" : "";
    const rest::Operation operation = op("setKillSwitch");
    const rest::Reply reply = co_await rest::send(std::move(session), "PUT",
                                                  rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/kill-switch")),
                                                  operation, jsonBody(body));
    co_return rest::writeResult(reply, operation, QStringLiteral("Could not update AI kill switch."),
                                QStringLiteral("Unable to reach AI kill switch service."));
}

} // namespace quorvex
