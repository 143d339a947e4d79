/*
 * Talks to the service's REST endpoints for conferences, AI agents, logs and NOC monitoring. Each
 * call is a coroutine that builds an operation and a URL, awaits rest::send() and turns the reply
 * into a model, a list or a text for the user. Failures come back as return values: reads give an
 * empty or default result or no value, while writes give a sentence to show. A dropped write is
 * kept apart from a failed one and yields no message. The only member used is the service address,
 * so the calls do not depend on each other's order.
 */
#include "services/advanced_ops_service.h"

#include "config/app_config.h"
#include "services/rest_path.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// The two helpers differ in the time allowed, 5 seconds for a read and 6 for a write. The name
// passed in should match the calling method, as it identifies the operation in logged failures.
rest::Operation readOp(const char* name) { return {"AdvancedOpsService", name, 5000ms}; }
rest::Operation writeOp(const char* name) { return {"AdvancedOpsService", name, 6000ms}; }

QList<Json> objectsOf(const Json& array)
{
    QList<Json> out;
    // Entries that are not objects are skipped without failing the list: [{"a":1}, 3, null] gives
    // one entry. The order is kept.
    for (const auto& item : array)
        if (item.is_object())
            out.append(item);
    return out;
}

QList<Json> readLogList(const rest::Reply& reply, const rest::Operation& operation)
{
    const std::optional<Json> body = rest::readJson(reply, operation);
    // A body that could not be read and one that is not a list both end as an empty list, so
    // callers cannot tell a failure from an empty log.
    if (!body)
        return {};
    if (!body->is_array()) {
        rest::logFailure(operation, reply.response, "the answer is not a list");
        return {};
    }
    return objectsOf(*body);
}

QString conferencePath(const QString& conferenceId, const char* leaf)
{
    // Only the id goes through pathSegment(). The leaf is appended as it stands, so it has to
    // bring its own leading slash.
    return QStringLiteral("/api/conferences/") + rest::pathSegment(conferenceId) + QLatin1String(leaf);
}

} // namespace

AdvancedOpsService::AdvancedOpsService(QUrl serviceUrl)
    : m_serviceUrl(std::move(serviceUrl))
{
}

// The configured address is read once, as the service is made. The other constructor takes any
// address instead.
AdvancedOpsService::AdvancedOpsService()
    : AdvancedOpsService(AppConfig::serviceUrl())
{
}

// The session and the id are taken by value, here and in the other calls, because a coroutine
// keeps its own copies across co_await, while a reference could outlive the caller's object.
QCoro::Task<LiveConferenceState> AdvancedOpsService::fetchConferenceMembers(RestSession session,
                                                                            QString conferenceId) const
{
    // An empty id would leave the path naming another endpoint: nothing is sent.
    if (conferenceId.isEmpty())
        co_return LiveConferenceState{};
    const rest::Operation operation = readOp("fetchConferenceMembers");
    const QUrl url = rest::url(m_serviceUrl, conferencePath(conferenceId, "/live"));
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // A failed request gives the same default state as an empty id, so the result alone does not
    // say why there are no members.
    if (!body)
        co_return LiveConferenceState{};
    std::optional<LiveConferenceState> state = LiveConferenceState::fromJson(*body);
    if (!state) {
        rest::logFailure(operation, reply.response, "the members could not be read");
        co_return LiveConferenceState{};
    }
    co_return *state;
}

// Returns the sentence to show, for success and failure alike. An empty text means the reply was
// dropped and there is nothing to say.
QCoro::Task<QString> AdvancedOpsService::controlConferenceRoom(RestSession session, QString action,
                                                               QString conferenceId, QString member) const
{
    // Without an id there is no room to address, so this answers with a failure text at once and
    // sends nothing.
    if (conferenceId.isEmpty())
        co_return QStringLiteral("Conference control failed.");
    Json body = Json::object();
    body["action"] = json::str(action);
    body["member"] = json::str(member);
    const rest::Operation operation = writeOp("controlConferenceRoom");
    const QUrl url = rest::url(m_serviceUrl, conferencePath(conferenceId, "/control"));
    const rest::Reply reply = co_await rest::send(std::move(session), "POST", url, operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        {QStringLiteral("Conference control failed."), QStringLiteral("Unable to reach conference moderator endpoint.")});
    // Tested before the error, so that a dropped reply stays silent and does not run on into the
    // success sentence.
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    // The action is put in as it was sent: "mute" gives "Executed conference mute successfully."
    co_return QStringLiteral("Executed conference ") + action + QStringLiteral(" successfully.");
}

QCoro::Task<QList<AiVoiceAgentItem>> AdvancedOpsService::fetchAiVoiceAgents(RestSession session) const
{
    const rest::Operation operation = readOp("fetchAiVoiceAgents");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/ai-agents"));
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    const std::optional<Json> body = rest::readJson(reply, operation);
    if (!body)
        co_return QList<AiVoiceAgentItem>{};
    // Starts as an empty list and stays so when the body is an object with no "agents", or a null
    // one, or is neither list nor object. Those cases give no agents and log nothing.
    Json agents = Json::array();
    // Two shapes are accepted: a bare list, or an object that holds the list under "agents".
    if (body->is_array()) {
        agents = *body;
    } else if (body->is_object()) {
        const Json* inner = json::get(*body, "agents");
        if (inner && !inner->is_null()) {
            // Present but of another type is an unexpected answer, so it is logged, unlike a
            // missing or null entry.
            if (!inner->is_array()) {
                rest::logFailure(operation, reply.response, "\"agents\" is not a list");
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

QCoro::Task<std::optional<Json>> AdvancedOpsService::fetchAiAnalytics(RestSession session) const
{
    const rest::Operation operation = readOp("fetchAiAnalytics");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/ai-agents/analytics"));
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return std::nullopt;
    const Json* summary = json::get(*body, "summary");
    // A body with no summary, or a null one, is handed over whole, so the caller may get either
    // the inner object or the outer one.
    if (!summary || summary->is_null())
        co_return *body;
    // A summary of the wrong type does not fall back to the whole body: the caller gets no value.
    if (!summary->is_object()) {
        rest::logFailure(operation, reply.response, "\"summary\" is not an object");
        co_return std::nullopt;
    }
    co_return *summary;
}

QCoro::Task<QList<Json>> AdvancedOpsService::fetchCrmActivityLogs(RestSession session) const
{
    // The limit is only asked of the service. The answer is not cut here, so a longer list would
    // be passed on in full.
    const rest::Query query{{QStringLiteral("limit"), QStringLiteral("10")}};
    const rest::Operation operation = readOp("fetchCrmActivityLogs");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/ai-studio/crm-logs"), query);
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    co_return readLogList(reply, operation);
}

QCoro::Task<QList<Json>> AdvancedOpsService::fetchAuditLogs(RestSession session) const
{
    // Same path as the CRM logs with a limit of 15. The query values are text, as they become part
    // of the URL.
    const rest::Query query{{QStringLiteral("limit"), QStringLiteral("15")}};
    const rest::Operation operation = readOp("fetchAuditLogs");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/audit-logs"), query);
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    co_return readLogList(reply, operation);
}

QCoro::Task<std::optional<NocDiagnosticsSnapshot>> AdvancedOpsService::fetchNocDiagnostics(RestSession session) const
{
    const rest::Operation operation = readOp("fetchNocDiagnostics");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/noc/diagnostics"));
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return std::nullopt;
    std::optional<NocDiagnosticsSnapshot> snapshot = NocDiagnosticsSnapshot::fromJson(*body);
    // Logged but still returned as no value, so the caller can tell unreadable diagnostics from
    // real ones, which fetchConferenceMembers() does not allow.
    if (!snapshot)
        rest::logFailure(operation, reply.response, "the diagnostics could not be read");
    co_return snapshot;
}

QCoro::Task<NocAlertsConfig> AdvancedOpsService::fetchNocAlertsConfig(RestSession session) const
{
    const rest::Operation operation = readOp("fetchNocAlertsConfig");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts-config"));
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", url, operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // A failed read gives a default-built configuration, with no sign in the return value that it
    // did not come from the service.
    if (!body)
        co_return NocAlertsConfig{};
    co_return NocAlertsConfig::fromJson(*body);
}

// No value means there is no error to show, which covers both a saved configuration and a dropped
// reply. Otherwise the text says what went wrong.
QCoro::Task<std::optional<QString>> AdvancedOpsService::saveNocAlertsConfig(RestSession session, bool enabled,
                                                                            std::optional<QString> secret,
                                                                            QString webhookUrl) const
{
    Json body = Json::object();
    body["enabled"] = enabled;
    body["webhook_url"] = json::str(webhookUrl.trimmed());
    // A missing or blank secret leaves "webhook_secret" out of the body altogether, while
    // "webhook_url" is sent even when it is empty.
    if (secret && !secret->trimmed().isEmpty())
        body["webhook_secret"] = json::str(secret->trimmed());
    const rest::Operation operation = writeOp("saveNocAlertsConfig");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts-config"));
    const rest::Reply reply = co_await rest::send(std::move(session), "PUT", url, operation, json::dump(body));
    const QString unreachable = QStringLiteral("Unable to reach gateway for NOC alerts config.");
    // A dropped reply leaves here, before the logging and the error texts below.
    if (reply.dropped || rest::writeSucceeded(reply.response))
        co_return std::nullopt;
    rest::logFailure(operation, reply.response);
    // A refusal whose body is not JSON reads as unreachable, like a transport failure.
    if (!reply.response.ok() || !json::parse(reply.response.body))
        co_return unreachable;
    // Reached only with a JSON body, from which errorText() can take the service's own words. The
    // sentence given here is the fallback.
    co_return rest::errorText(reply.response, QStringLiteral("Failed to save NOC alert webhook."));
}

// The text returned is meant for display whether the alert went out or not. Only a dropped reply
// gives an empty one.
QCoro::Task<QString> AdvancedOpsService::sendTestNocAlert(RestSession session, QString webhookUrl) const
{
    Json body = Json::object();
    body["webhook_url"] = json::str(webhookUrl.trimmed());
    const rest::Operation operation = writeOp("sendTestNocAlert");
    const QUrl url = rest::url(m_serviceUrl, QStringLiteral("/api/noc/alerts/test"));
    const rest::Reply reply = co_await rest::send(std::move(session), "POST", url, operation, json::dump(body));
    if (reply.dropped)
        co_return QString();
    // The answer is read as JSON before its status is looked at.
    std::optional<Json> answer;
    // The status is not tested yet, so a refusal that carries JSON gets past this step and can be
    // reported in its own words at the end.
    if (reply.response.ok())
        answer = json::parse(reply.response.body);
    if (!answer) {
        rest::logFailure(operation, reply.response, "the answer is not JSON");
        co_return QStringLiteral("Unable to deliver test NOC alert.");
    }
    if (rest::writeSucceeded(reply.response) && answer->is_object()) {
        const Json* message = json::get(*answer, "message");
        // The service may confirm without a message, or with a null one, and a fixed sentence then
        // takes its place.
        if (!message || message->is_null())
            co_return QStringLiteral("Test NOC webhook delivered");
        // The message's JSON type is not checked here. Turning it into text is left to textForm().
        co_return json::textForm(*message);
    }
    rest::logFailure(operation, reply.response);
    // The fallback carries the status: a refusal with 502 and no usable text reads "Test alert
    // failed (502)."
    co_return rest::errorText(reply.response,
                              QStringLiteral("Test alert failed (%1).").arg(reply.response.status));
}

} // namespace quorvex
