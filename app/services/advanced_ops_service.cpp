#include "services/advanced_ops_service.h"

#include "config/app_config.h"
#include "services/rest_path.h"
#include "services/service_request.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdvancedOps, "quorvex.ops")

namespace quorvex {

using namespace std::chrono_literals;

namespace {

constexpr auto kReadTimeout = 5000ms;
constexpr auto kWriteTimeout = 6000ms;

// One debug line naming the operation; never the body, which may echo what was sent.
void logFailure(const char* operation, const HttpResponse& response, const char* what = nullptr)
{
    qCDebug(lcAdvancedOps).noquote() << QStringLiteral("AdvancedOpsService.%1 failed: %2").arg(QLatin1String(operation), failureReason(response, what));
}

// The body of a 200 answer; nothing (and one log line) otherwise.
std::optional<Json> okBody(const HttpResponse& response, const char* operation)
{
    if (!response.ok() || response.status != 200) {
        logFailure(operation, response);
        return std::nullopt;
    }
    std::optional<Json> body = json::parse(response.body);
    if (!body)
        logFailure(operation, response, "the answer is not JSON");
    return body;
}

// The text form of the object's "error" when it holds one.
std::optional<QString> errorOf(const std::optional<Json>& body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const Json* error = json::get(*body, "error");
    if (!error || error->is_null())
        return std::nullopt;
    return json::textForm(*error);
}

QList<Json> objectsOf(const Json& array)
{
    QList<Json> out;
    for (const auto& item : array)
        if (item.is_object())
            out.append(item);
    return out;
}

QList<Json> readLogList(const HttpResponse& response, const char* operation)
{
    const std::optional<Json> body = okBody(response, operation);
    if (!body)
        return {};
    if (!body->is_array()) {
        logFailure(operation, response, "the answer is not a list");
        return {};
    }
    return objectsOf(*body);
}

QString conferencePath(const QString& conferenceId, const char* leaf)
{
    return QStringLiteral("/api/conferences/") + rest::pathSegment(conferenceId) + QLatin1String(leaf);
}

} // namespace

AdvancedOpsService::AdvancedOpsService(QUrl serviceUrl)
    : m_serviceUrl(std::move(serviceUrl))
{
}

AdvancedOpsService::AdvancedOpsService()
    : AdvancedOpsService(AppConfig::serviceUrl())
{
}

QCoro::Task<LiveConferenceState> AdvancedOpsService::fetchConferenceMembers(SessionClient* client, HttpHeaders headers,
                                                                            QString conferenceId) const
{
    HttpRequest request = makeServiceRequest(
        "GET", rest::url(m_serviceUrl, conferencePath(conferenceId, "/live")), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    const std::optional<Json> body = okBody(response, "fetchConferenceMembers");
    if (!body || !body->is_object())
        co_return LiveConferenceState{};
    std::optional<LiveConferenceState> state = LiveConferenceState::fromJson(*body);
    if (!state) {
        logFailure("fetchConferenceMembers", response, "the members could not be read");
        co_return LiveConferenceState{};
    }
    co_return *state;
}

QCoro::Task<QString> AdvancedOpsService::controlConferenceRoom(SessionClient* client, HttpHeaders headers,
                                                               QString action, QString conferenceId,
                                                               QString member) const
{
    Json body = Json::object();
    body["action"] = json::str(action);
    body["member"] = json::str(member);
    HttpRequest request = makeServiceRequest("POST", rest::url(m_serviceUrl, conferencePath(conferenceId, "/control")),
                                             std::move(headers), json::dump(body));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kWriteTimeout);
    if (!response.ok()) {
        logFailure("controlConferenceRoom", response);
        co_return QStringLiteral("Unable to reach conference moderator endpoint.");
    }
    if (response.isSuccess())
        co_return QStringLiteral("Executed conference ") + action + QStringLiteral(" successfully.");
    logFailure("controlConferenceRoom", response);
    co_return errorOf(json::parse(response.body)).value_or(QStringLiteral("Conference control failed."));
}

QCoro::Task<QList<AiVoiceAgentItem>> AdvancedOpsService::fetchAiVoiceAgents(SessionClient* client,
                                                                            HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-agents")),
                                             std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    const std::optional<Json> body = okBody(response, "fetchAiVoiceAgents");
    if (!body)
        co_return QList<AiVoiceAgentItem>{};
    Json agents = Json::array();
    if (body->is_array()) {
        agents = *body;
    } else if (body->is_object()) {
        const Json* inner = json::get(*body, "agents");
        if (inner && !inner->is_null()) {
            if (!inner->is_array()) {
                logFailure("fetchAiVoiceAgents", response, "\"agents\" is not a list");
                co_return QList<AiVoiceAgentItem>{};
            }
            agents = *inner;
        }
    }
    QList<AiVoiceAgentItem> out;
    for (const auto& item : agents)
        if (item.is_object())
            out.append(AiVoiceAgentItem::fromJson(item));
    co_return out;
}

QCoro::Task<std::optional<Json>> AdvancedOpsService::fetchAiAnalytics(SessionClient* client, HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest(
        "GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-agents/analytics")), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    const std::optional<Json> body = okBody(response, "fetchAiAnalytics");
    if (!body || !body->is_object())
        co_return std::nullopt;
    const Json* summary = json::get(*body, "summary");
    if (!summary || summary->is_null())
        co_return *body;
    if (!summary->is_object()) {
        logFailure("fetchAiAnalytics", response, "\"summary\" is not an object");
        co_return std::nullopt;
    }
    co_return *summary;
}

QCoro::Task<QList<Json>> AdvancedOpsService::fetchCrmActivityLogs(SessionClient* client, HttpHeaders headers) const
{
    const rest::Query query{{QStringLiteral("limit"), QStringLiteral("10")}};
    HttpRequest request = makeServiceRequest(
        "GET", rest::url(m_serviceUrl, QStringLiteral("/api/ai-studio/crm-logs"), query), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    co_return readLogList(response, "fetchCrmActivityLogs");
}

QCoro::Task<QList<Json>> AdvancedOpsService::fetchAuditLogs(SessionClient* client, HttpHeaders headers) const
{
    const rest::Query query{{QStringLiteral("limit"), QStringLiteral("15")}};
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/audit-logs"), query),
                                             std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    co_return readLogList(response, "fetchAuditLogs");
}

QCoro::Task<std::optional<NocDiagnosticsSnapshot>> AdvancedOpsService::fetchNocDiagnostics(SessionClient* client,
                                                                                           HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest("GET", rest::url(m_serviceUrl, QStringLiteral("/api/noc/diagnostics")),
                                             std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    const std::optional<Json> body = okBody(response, "fetchNocDiagnostics");
    if (!body || !body->is_object())
        co_return std::nullopt;
    std::optional<NocDiagnosticsSnapshot> snapshot = NocDiagnosticsSnapshot::fromJson(*body);
    if (!snapshot)
        logFailure("fetchNocDiagnostics", response, "the diagnostics could not be read");
    co_return snapshot;
}

QCoro::Task<NocAlertsConfig> AdvancedOpsService::fetchNocAlertsConfig(SessionClient* client, HttpHeaders headers) const
{
    HttpRequest request = makeServiceRequest(
        "GET", rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts-config")), std::move(headers));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kReadTimeout);
    const std::optional<Json> body = okBody(response, "fetchNocAlertsConfig");
    if (!body || !body->is_object())
        co_return NocAlertsConfig{};
    co_return NocAlertsConfig::fromJson(*body);
}

QCoro::Task<std::optional<QString>> AdvancedOpsService::saveNocAlertsConfig(SessionClient* client, HttpHeaders headers,
                                                                            bool enabled,
                                                                            std::optional<QString> secret,
                                                                            QString webhookUrl) const
{
    Json body = Json::object();
    body["enabled"] = enabled;
    body["webhook_url"] = json::str(webhookUrl.trimmed());
    if (secret && !secret->trimmed().isEmpty())
        body["webhook_secret"] = json::str(secret->trimmed());
    HttpRequest request = makeServiceRequest("PUT", rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts-config")),
                                             std::move(headers), json::dump(body));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kWriteTimeout);
    const QString unreachable = QStringLiteral("Unable to reach gateway for NOC alerts config.");
    if (!response.ok()) {
        logFailure("saveNocAlertsConfig", response);
        co_return unreachable;
    }
    if (response.isSuccess())
        co_return std::nullopt;
    logFailure("saveNocAlertsConfig", response);
    const std::optional<Json> answer = json::parse(response.body);
    if (!answer)
        co_return unreachable;
    co_return errorOf(answer).value_or(QStringLiteral("Failed to save NOC alert webhook."));
}

QCoro::Task<QString> AdvancedOpsService::sendTestNocAlert(SessionClient* client, HttpHeaders headers,
                                                          QString webhookUrl) const
{
    Json body = Json::object();
    body["webhook_url"] = json::str(webhookUrl.trimmed());
    HttpRequest request = makeServiceRequest("POST", rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts/test")),
                                             std::move(headers), json::dump(body));
    const HttpResponse response = co_await sendServiceRequest(client, std::move(request), kWriteTimeout);
    // The answer is read as JSON before its status is looked at.
    const std::optional<Json> answer = response.ok() ? json::parse(response.body) : std::nullopt;
    if (!answer) {
        logFailure("sendTestNocAlert", response, "the answer is not JSON");
        co_return QStringLiteral("Unable to deliver test NOC alert.");
    }
    if (response.isSuccess() && answer->is_object()) {
        const Json* message = json::get(*answer, "message");
        if (!message || message->is_null())
            co_return QStringLiteral("Test NOC webhook delivered");
        co_return json::textForm(*message);
    }
    logFailure("sendTestNocAlert", response);
    co_return errorOf(answer).value_or(QStringLiteral("Test alert failed (%1).").arg(response.status));
}

} // namespace quorvex
