#include "services/ai_control_service.h"

#include "config/app_config.h"
#include "services/rest_path.h"
#include "services/service_request.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAiControl, "quorvex.ai")

namespace quorvex {

using namespace std::chrono_literals;

namespace {

constexpr auto kRequestTimeout = 6000ms;

// One debug line naming the operation; never the body, which may echo what was sent.
void logFailure(const char* operation, const HttpResponse& response, const char* what = nullptr)
{
    qCDebug(lcAiControl).noquote() << QStringLiteral("AiControlService.%1 failed: %2").arg(QLatin1String(operation), failureReason(response, what));
}

// The service's "error" text when the body is a JSON object holding one, else the fallback.
QString _extractError(const HttpResponse& response, const QString& fallback)
{
    const std::optional<Json> body = json::parse(response.body);
    if (body && body->is_object()) {
        const Json* error = json::get(*body, "error");
        if (error && !error->is_null())
            return json::textForm(*error);
    }
    return fallback;
}

template <typename T>
QList<T> readList(const HttpResponse& response, const char* operation)
{
    if (!response.ok() || response.status != 200) {
        logFailure(operation, response);
        return {};
    }
    const std::optional<Json> body = json::parse(response.body);
    if (!body || !body->is_array()) {
        logFailure(operation, response, "the answer is not a list");
        return {};
    }
    QList<T> records;
    records.reserve(qsizetype(body->size()));
    for (const auto& item : *body) {
        if (!item.is_object())
            continue;
        std::optional<T> record = T::fromJson(item);
        if (!record) {
            logFailure(operation, response, "a record could not be read");
            return {};
        }
        records.append(std::move(*record));
    }
    return records;
}

template <typename T>
std::optional<T> readOne(const HttpResponse& response, const char* operation)
{
    if (!response.ok() || response.status != 200) {
        logFailure(operation, response);
        return std::nullopt;
    }
    const std::optional<Json> body = json::parseObject(response.body);
    if (!body) {
        logFailure(operation, response, "the answer is not an object");
        return std::nullopt;
    }
    std::optional<T> record = T::fromJson(*body);
    if (!record)
        logFailure(operation, response, "the record could not be read");
    return record;
}

std::optional<QString> writeResult(const HttpResponse& response, const char* operation, const QString& refused,
                                   const QString& unreachable)
{
    if (!response.ok()) {
        logFailure(operation, response);
        return unreachable;
    }
    if (response.isSuccess())
        return std::nullopt;
    logFailure(operation, response);
    return _extractError(response, refused);
}

QByteArray jsonBody(const Json& body) { return json::dump(body); }

} // namespace

AiControlService::AiControlService(QUrl serviceUrl)
    : m_serviceUrl(std::move(serviceUrl))
{
}

AiControlService::AiControlService()
    : AiControlService(AppConfig::serviceUrl())
{
}

QCoro::Task<QList<AiLeadItem>> AiControlService::fetchAiLeads(SessionClient* client, HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-studio/leads")),
                                      std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return readList<AiLeadItem>(response, "fetchAiLeads");
}

QCoro::Task<std::optional<QString>> AiControlService::updateLeadStatus(SessionClient* client, HttpHeaders headers,
                                                                       QString leadId, QString status) const
{
    Json body = Json::object();
    body["status"] = json::str(status);
    const QString path = QStringLiteral("/api/ai-studio/leads/") + rest::pathSegment(leadId);
    HttpRequest request = makeServiceRequest("PUT", rest::url(m_serviceUrl, path), std::move(headers), jsonBody(body));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return writeResult(response, "updateLeadStatus", QStringLiteral("Could not update lead status."),
                          QStringLiteral("Unable to reach AI leads service."));
}

QCoro::Task<QList<AiHandoffItem>> AiControlService::fetchHandoffs(SessionClient* client, HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/handoffs")),
                                      std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return readList<AiHandoffItem>(response, "fetchHandoffs");
}

QCoro::Task<std::optional<QString>> AiControlService::acceptHandoff(SessionClient* client, HttpHeaders headers,
                                                                    QString handoffId) const
{
    const QString path = QStringLiteral("/api/ai-control/handoffs/") + rest::pathSegment(handoffId)
        + QStringLiteral("/accept");
    HttpRequest request = makeServiceRequest("POST", rest::url(m_serviceUrl, path), std::move(headers),
                                      jsonBody(Json::object()));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return writeResult(response, "acceptHandoff", QStringLiteral("Could not record handoff acceptance."),
                          QStringLiteral("Unable to reach handoff service."));
}

QCoro::Task<std::optional<AiHandoffPacket>> AiControlService::fetchHandoffPacket(SessionClient* client,
                                                                                 HttpHeaders headers,
                                                                                 QString handoffId) const
{
    const QString path = QStringLiteral("/api/ai-control/handoffs/") + rest::pathSegment(handoffId)
        + QStringLiteral("/packet");
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, path), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return readOne<AiHandoffPacket>(response, "fetchHandoffPacket");
}

QCoro::Task<QList<AiToolApprovalItem>> AiControlService::fetchToolExecutions(SessionClient* client,
                                                                             HttpHeaders headers,
                                                                             QString statusFilter) const
{
    rest::Query query;
    if (!statusFilter.isEmpty())
        query.append({QStringLiteral("status"), statusFilter});
    HttpRequest request = makeServiceRequest(
        "GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/tool-executions"), query), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return readList<AiToolApprovalItem>(response, "fetchToolExecutions");
}

QCoro::Task<std::optional<QString>> AiControlService::decideToolExecution(SessionClient* client, HttpHeaders headers,
                                                                          bool approve, QString executionId) const
{
    const QString decision = approve ? QStringLiteral("approve") : QStringLiteral("deny");
    const QString path = QStringLiteral("/api/ai-control/tool-executions/") + rest::pathSegment(executionId)
        + QLatin1Char('/') + decision;
    HttpRequest request = makeServiceRequest("POST", rest::url(m_serviceUrl, path), std::move(headers),
                                      jsonBody(Json::object()));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return writeResult(response, "decideToolExecution",
                          QStringLiteral("Could not ") + decision + QStringLiteral(" tool action."),
                          QStringLiteral("Unable to reach AI tool approval service."));
}

QCoro::Task<std::optional<AiControlReadiness>> AiControlService::fetchReadiness(SessionClient* client,
                                                                               HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/readiness")),
                                      std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return readOne<AiControlReadiness>(response, "fetchReadiness");
}

QCoro::Task<std::optional<QString>> AiControlService::setKillSwitch(SessionClient* client, HttpHeaders headers,
                                                                    bool engaged) const
{
    Json body = Json::object();
    body["engaged"] = engaged;
    body["reason"] = engaged ? "Engaged from Quorvex mobile console" : "";
    HttpRequest request = makeServiceRequest("PUT", rest::url(m_serviceUrl, QStringLiteral("/api/ai-control/kill-switch")),
                                      std::move(headers), jsonBody(body));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kRequestTimeout);
    co_return writeResult(response, "setKillSwitch", QStringLiteral("Could not update AI kill switch."),
                          QStringLiteral("Unable to reach AI kill switch service."));
}

} // namespace quorvex
