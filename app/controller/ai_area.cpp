// AI control, advanced operations, vendor AI and the group-meeting pass-throughs.

#include "controller/ai_area.h"

#include "controller/calls_state.h"
#include "controller/controller_context.h"

#include "models/input_rules.h"
#include "services/advanced_ops_service.h"
#include "services/ai_control_service.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// These answers, when not empty, must be JSON objects; an empty one reads as {}.
rest::WriteRule objectAnswer(QString refused, QString unreachable)
{
    // Takes both texts by value and moves them into the rule; the fields not named here keep
    // `WriteRule`'s defaults. With this body rule a finished write has an object to read, which
    // `analyzeLiveCallCopilot` relies on when it dereferences the body.
    return rest::WriteRule{.refused = std::move(refused),
                           .unreachable = std::move(unreachable),
                           .body = rest::WriteRule::Body::ObjectOrEmpty};
}

// The studio's requests name the user's company when the user has one.
void addTenantId(Json& body, const std::optional<AuthUser>& user)
{
    // Three cases leave the key out altogether instead of sending it null or blank: no user, a
    // user without a tenant id, and a user whose tenant id is empty.
    if (user && user->tenantId && !user->tenantId->isEmpty())
        body["tenant_id"] = json::str(*user->tenantId);
}

// Each request builds one operation and hands it to both the send and the reading of the reply, so
// the two agree on its name and timeout.
rest::Operation aiOp(const char* name, std::chrono::milliseconds timeout) { return {"AiArea", name, timeout}; }

} // namespace

// The base address is read once, here, and handed to both services; the session, by contrast, is
// fetched from the context again at each call.
AiArea::AiArea(ControllerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_advancedOps(std::make_unique<AdvancedOpsService>(QUrl(context.baseUrl())))
    , m_aiControl(std::make_unique<AiControlService>(QUrl(context.baseUrl())))
{
}

// Defined here because destroying the two `unique_ptr` members needs the complete service types,
// which this source file includes.
AiArea::~AiArea() = default;

// Resets the state without notifying; whoever ends the session has to announce the change.
void AiArea::endSession() { m_state.endSession(); }

void AiArea::startRefreshReads(std::vector<QCoro::Task<void>>& reads)
{
    // A QCoro task starts running when it is called, so both requests are under way before the
    // caller awaits either of them.
    reads.push_back(fetchCountryCapabilities());
    // Ends at once, without a request, when nobody is signed in.
    reads.push_back(fetchAgoraConfig());
}

// ---- pass-throughs: the session's client and headers as they are now -------------------

QCoro::Task<QList<AiLeadItem>> AiArea::fetchAiLeads() { return m_aiControl->fetchAiLeads(m_context.restSession()); }

// Like its neighbours, this is a plain function and not a coroutine: it returns the service's own
// task, so `restSession()` is evaluated at the moment of the call and not when the task is
// awaited.
QCoro::Task<std::optional<QString>> AiArea::updateAiLeadStatus(QString leadId, QString status)
{
    return m_aiControl->updateLeadStatus(m_context.restSession(), std::move(leadId), std::move(status));
}

QCoro::Task<QList<AiHandoffItem>> AiArea::fetchAiHandoffs()
{
    return m_aiControl->fetchHandoffs(m_context.restSession());
}

QCoro::Task<std::optional<QString>> AiArea::acceptAiHandoff(QString handoffId)
{
    return m_aiControl->acceptHandoff(m_context.restSession(), std::move(handoffId));
}

QCoro::Task<std::optional<AiHandoffPacket>> AiArea::fetchAiHandoffPacket(QString handoffId)
{
    return m_aiControl->fetchHandoffPacket(m_context.restSession(), std::move(handoffId));
}

QCoro::Task<QList<AiToolApprovalItem>> AiArea::fetchAiToolExecutions(QString statusFilter)
{
    return m_aiControl->fetchToolExecutions(m_context.restSession(), std::move(statusFilter));
}

QCoro::Task<std::optional<QString>> AiArea::decideAiToolExecution(bool approve, QString executionId)
{
    // Approval and rejection share this one call; the flag alone tells them apart.
    return m_aiControl->decideToolExecution(m_context.restSession(), approve, std::move(executionId));
}

QCoro::Task<std::optional<AiControlReadiness>> AiArea::fetchAiControlReadiness()
{
    return m_aiControl->fetchReadiness(m_context.restSession());
}

QCoro::Task<std::optional<QString>> AiArea::setAiKillSwitch(bool engaged)
{
    return m_aiControl->setKillSwitch(m_context.restSession(), engaged);
}

QCoro::Task<LiveConferenceState> AiArea::fetchConferenceMembers(QString conferenceId)
{
    return m_advancedOps->fetchConferenceMembers(m_context.restSession(), std::move(conferenceId));
}

QCoro::Task<QString> AiArea::controlConferenceRoom(QString action, QString conferenceId, QString member)
{
    return m_advancedOps->controlConferenceRoom(m_context.restSession(), std::move(action), std::move(conferenceId),
                                                std::move(member));
}

QCoro::Task<QList<AiVoiceAgentItem>> AiArea::fetchAiVoiceAgents()
{
    return m_advancedOps->fetchAiVoiceAgents(m_context.restSession());
}

QCoro::Task<std::optional<Json>> AiArea::fetchAiAnalytics()
{
    return m_advancedOps->fetchAiAnalytics(m_context.restSession());
}

QCoro::Task<QList<Json>> AiArea::fetchCrmActivityLogs()
{
    return m_advancedOps->fetchCrmActivityLogs(m_context.restSession());
}

QCoro::Task<QList<Json>> AiArea::fetchAuditLogs() { return m_advancedOps->fetchAuditLogs(m_context.restSession()); }

QCoro::Task<std::optional<NocDiagnosticsSnapshot>> AiArea::fetchNocDiagnostics()
{
    return m_advancedOps->fetchNocDiagnostics(m_context.restSession());
}

QCoro::Task<NocAlertsConfig> AiArea::fetchNocAlertsConfig()
{
    return m_advancedOps->fetchNocAlertsConfig(m_context.restSession());
}

QCoro::Task<std::optional<QString>> AiArea::saveNocAlertsConfig(bool enabled, std::optional<QString> secret,
                                                                           QString webhookUrl)
{
    // No secret and an empty secret are different values, and both are passed on as they came.
    return m_advancedOps->saveNocAlertsConfig(m_context.restSession(), enabled, std::move(secret), std::move(webhookUrl));
}

QCoro::Task<QString> AiArea::sendTestNocAlert(QString webhookUrl)
{
    return m_advancedOps->sendTestNocAlert(m_context.restSession(), std::move(webhookUrl));
}

// ---- own requests ----------------------------------------------------------------------

QCoro::Task<std::optional<Json>> AiArea::summarizeCallWithAi(CdrRecord record)
{
    // The record is a by-value parameter, so it lives in the coroutine's frame and stays valid
    // across the `co_await` even if the caller's copy is gone.
    Json body = Json::object();
    body["call_uuid"] = json::str(record.id);
    body["direction"] = json::str(record.direction);
    body["caller_id"] = json::str(record.callerId);
    body["callee_id"] = json::str(record.calleeId);
    body["duration_sec"] = record.durationSec;
    body["billable_sec"] = record.billableSec;
    body["disposition"] = json::str(record.disposition);
    body["hangup_cause"] = json::str(record.hangupCause);
    body["company_name"] = json::str(record.companyName);
    // The longest wait of the requests built in this file; the others allow between 5 and 10
    // seconds.
    const rest::Operation operation = aiOp("summarizeCallWithAi", 15s);
    const rest::Reply reply =
        co_await m_context._send("POST", QStringLiteral("/api/ai-agents/summarize-cdr"), operation, json::dump(body));
    // The default rule is enough because the error text is not used: a failure of whatever kind
    // becomes `nullopt` below.
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule{});
    if (!outcome.done())
        co_return std::nullopt;
    co_return outcome.body; // none when the answer is not an object
}

QCoro::Task<CopilotAnalysis> AiArea::analyzeLiveCallCopilot(QString callId, QString caller, QString text)
{
    CopilotAnalysis result;
    const QString remark = text.trimmed();
    // A remark of only spaces trims to nothing and is answered here, before a request is made.
    if (remark.isEmpty()) {
        result.error = QStringLiteral("Enter a caller remark or pick a topic.");
        co_return result;
    }
    Json body = Json::object();
    body["call_uuid"] = json::str(callId);
    body["caller"] = json::str(caller);
    // Read as the request is built, so it names the extension registered at that moment.
    body["agent_ext"] = json::str(m_context.registeredExtension());
    // The trimmed remark is sent, not the text as typed.
    body["text"] = json::str(remark);
    const rest::Operation operation = aiOp("analyzeLiveCallCopilot", 8s);
    const rest::Reply reply =
        co_await m_context._send("POST", QStringLiteral("/api/ai-copilot/analyze"), operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        objectAnswer(QStringLiteral("AI Copilot could not analyze."),
                     QStringLiteral("Unable to reach AI Copilot service.")));
    result.error = outcome.error;
    // The dereference depends on `objectAnswer`: an empty answer reads as {}, so a finished write
    // has a body. With a rule that lets the body be absent, this would need its own check.
    if (outcome.done())
        result.suggestion = AiCopilotSuggestion::fromJson(*outcome.body);
    co_return result;
}

QCoro::Task<QList<VendorAiTemplate>> AiArea::fetchVendorAiTemplates()
{
    const rest::Operation operation = aiOp("fetchVendorAiTemplates", 6s);
    const rest::Reply reply =
        co_await m_context._send("GET", QStringLiteral("/api/ai-studio/vendor-templates"), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // A failed read gives an empty list, which the caller cannot tell from a service that offers
    // no templates.
    if (!body)
        co_return QList<VendorAiTemplate>();
    co_return recordsFromJson<VendorAiTemplate>(json::arrayAt(*body, "templates"));
}

QCoro::Task<std::optional<QString>> AiArea::provisionVendorAi(VendorAiProvisioning setup)
{
    // The service calls these addresses on the tenant's behalf: the studio sheet's rule,
    // whoever asks.
    if (!setup.orderWebhookUrl.trimmed().isEmpty() && !input_rules::isHttpsAddress(setup.orderWebhookUrl))
        co_return input_rules::kWebhookAddressProblem;
    // Both addresses are optional: a blank one passes the check, and only a filled one must be
    // https. Either refusal returns before the body is built, so nothing is sent.
    if (!setup.customDataUrl.trimmed().isEmpty() && !input_rules::isHttpsAddress(setup.customDataUrl))
        co_return input_rules::kLookupAddressProblem;
    Json body = Json::object();
    addTenantId(body, m_context.user());
    body["template_key"] = json::str(setup.templateKey);
    body["business_name"] = json::str(setup.businessName);
    body["mode"] = json::str(setup.mode);
    body["human_extension"] = json::str(setup.humanExtension);
    body["menu_text"] = json::str(setup.menuText);
    body["order_webhook_url"] = json::str(setup.orderWebhookUrl);
    // An empty key is left out of the request, whereas the two addresses are sent even when blank.
    if (!setup.orderWebhookKey.isEmpty())
        body["order_webhook_api_key"] = json::str(setup.orderWebhookKey);
    body["custom_data_api_url"] = json::str(setup.customDataUrl);
    body["max_concurrent_calls"] = setup.maxConcurrentCalls;
    const rest::Operation operation = aiOp("provisionVendorAi", 10s);
    const rest::Reply reply = co_await m_context._send(
        "POST", QStringLiteral("/api/ai-studio/vendor-provision"), operation, json::dump(body));
    // Only the error text is handed back; the answer's object is not used.
    co_return rest::write(reply, operation,
                          objectAnswer(QStringLiteral("Could not provision Vendor AI."),
                                       QStringLiteral("Unable to reach AI Studio provisioning service.")))
        .error;
}

QCoro::Task<VendorWebhookTest> AiArea::testVendorOrderWebhook(QString orderWebhookKey,
                                                                         QString businessCategory,
                                                                         QString orderWebhookUrl)
{
    VendorWebhookTest result;
    // This trimmed copy is the one checked and sent, so spaces around a pasted address do no harm.
    const QString url = orderWebhookUrl.trimmed();
    // Unlike in `provisionVendorAi`, a blank address is refused here, since there would be nothing
    // to test.
    if (url.isEmpty()) {
        result.message = QStringLiteral("Enter your POS / Order Webhook URL first.");
        co_return result;
    }
    if (!input_rules::isHttpsAddress(url)) {
        result.message = input_rules::kWebhookAddressProblem;
        co_return result;
    }
    Json body = Json::object();
    addTenantId(body, m_context.user());
    body["business_category"] = json::str(businessCategory);
    body["order_webhook_url"] = json::str(url);
    const QString key = orderWebhookKey.trimmed();
    if (!key.isEmpty())
        body["order_webhook_api_key"] = json::str(key);
    const rest::Operation operation = aiOp("testVendorOrderWebhook", 10s);
    const rest::Reply reply = co_await m_context._send(
        "POST", QStringLiteral("/api/ai-studio/vendor-order-test"), operation, json::dump(body));
    // The refusal text is read below, from "reason" before "error".
    const rest::WriteOutcome outcome = rest::write(
        reply, operation, objectAnswer(QString(), QStringLiteral("Unable to test POS Webhook right now.")));
    // A dropped reply returns the result as it was created: not ok and without a message.
    if (outcome.dropped)
        co_return result;
    // Without an object there is no "reason" to look for, so the outcome's own text is shown, such
    // as the unreachable sentence. This check also guards the dereference below.
    if (!outcome.body) {
        result.message = outcome.error.value_or(QString());
        co_return result;
    }
    const Json& answer = *outcome.body;
    // Both must hold: the write gave no error and the answer says "ok" is true. A successful HTTP
    // reply with {"ok": false, "reason": "timeout"} therefore goes on to the refusal text.
    if (!outcome.error && isTrue(json::get(answer, "ok"))) {
        result.ok = true;
        const QString status = asOptStr(json::get(answer, "status")).value_or(QStringLiteral("200"));
        const QString ref = asOptStr(json::get(answer, "ref")).value_or(QStringLiteral("synced"));
        result.message = QStringLiteral("POS API HTTP ") + status + QStringLiteral(" OK (Ref: ") + ref + QLatin1Char(')');
        co_return result;
    }
    // Points into `answer`, which refers to `outcome`; both last until the coroutine ends. Null
    // means that neither key was found, and the fixed sentence is used.
    const Json* reason = json::pick(answer, {"reason", "error"});
    result.message = reason ? rest::errorTextOf(*reason, reply.response.status)
                            : QStringLiteral("POS Webhook did not respond with 2xx.");
    co_return result;
}

QCoro::Task<void> AiArea::fetchCountryCapabilities()
{
    const rest::Operation operation = aiOp("fetchCountryCapabilities", 5s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/mobile/capabilities"), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // A failed read keeps the earlier capabilities and notifies nobody.
    if (!body)
        co_return;
    // SMS only when the service says so; WhatsApp unless it says no.
    m_state.smsEnabled = isTrue(json::get(*body, "sms_enabled"));
    m_state.whatsappEnabled = isNotFalse(json::get(*body, "whatsapp_enabled"));
    // An answer of {} thus ends as SMS off, WhatsApp on and country "US".
    m_state.countryCode = asOptStr(json::get(*body, "country_code")).value_or(QStringLiteral("US"));
    // Sent once, after all three fields are set, so no listener sees a half-updated set.
    m_context.notify(ControllerArea::Ai);
}

QCoro::Task<void> AiArea::fetchAgoraConfig()
{
    // Without a signed-in user there is no request and the state stays as it is.
    if (!m_context.user())
        co_return;
    const rest::Operation operation = aiOp("fetchAgoraConfig", 5s);
    const rest::Reply reply = co_await m_context._send("GET", QStringLiteral("/api/mobile/agora/config"), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return;
    m_state.agoraAppId = textAt(*body, "app_id");
    // Only whether a certificate exists is kept, not its text.
    m_state.agoraHasCertificate = isTrue(json::get(*body, "has_certificate"));
    // A missing "enabled" counts as on; only an explicit false turns it off.
    m_state.agoraEnabled = isNotFalse(json::get(*body, "enabled"));
    m_context.notify(ControllerArea::Ai);
}

QCoro::Task<std::optional<QString>> AiArea::saveAgoraConfig(QString appCertificate, QString appId,
                                                                       bool enabled)
{
    const QString id = appId.trimmed();
    const QString certificate = appCertificate.trimmed();
    // Shown at once; what the service does not take is put back below.
    const AiState previous = m_state;
    m_state.agoraAppId = id;
    m_state.agoraEnabled = enabled;
    // A blank certificate leaves the flag alone, matching the request below, which then omits
    // "app_certificate". Setting the flag to false here would show a stored certificate as gone.
    if (!certificate.isEmpty())
        m_state.agoraHasCertificate = true;
    // Taken after the edits and before the wait, to tell later whether anything else has written
    // these fields.
    const AiState shown = m_state;
    m_context.notify(ControllerArea::Ai);

    Json body = Json::object();
    body["app_id"] = json::str(id);
    if (!certificate.isEmpty())
        body["app_certificate"] = json::str(certificate);
    body["enabled"] = enabled;
    body["escalate_at_participants"] = 3;
    const rest::Operation operation = aiOp("saveAgoraConfig", 6s);
    const rest::Reply reply =
        co_await m_context._send("PUT", QStringLiteral("/api/mobile/agora/config"), operation, json::dump(body));
    const std::optional<QString> error =
        rest::writeResult(reply, operation, QStringLiteral("Failed to update Agora configuration"),
                          QStringLiteral("Unable to reach gateway for Agora config update."));
    // Must come before the error handling: a dropped reply neither restores the previous values
    // nor reports a text.
    if (reply.dropped)
        co_return std::nullopt;
    if (!error) {
        // Reads the settings back, so the state ends up with what the service holds. It is
        // awaited, so the caller's answer comes after the reload; if that read fails, the values
        // shown stay and the save still counts as done.
        co_await fetchAgoraConfig();
        co_return std::nullopt;
    }
    // Unless a read or another save has changed them meanwhile.
    const bool unchanged = m_state.agoraAppId == shown.agoraAppId && m_state.agoraEnabled == shown.agoraEnabled
        && m_state.agoraHasCertificate == shown.agoraHasCertificate;
    // Example: the id goes from "a" to "b" and the save fails. If the state still holds "b", it
    // returns to "a"; if a read has set "c" meanwhile, "c" stays.
    if (unchanged) {
        // Three fields are restored one by one instead of assigning `previous` whole, which would
        // also undo country capabilities read during the wait.
        m_state.agoraAppId = previous.agoraAppId;
        m_state.agoraEnabled = previous.agoraEnabled;
        m_state.agoraHasCertificate = previous.agoraHasCertificate;
        m_context.notify(ControllerArea::Ai);
    }
    // The error is returned whether or not the values were put back.
    co_return error;
}

void AiArea::clearAgoraSession()
{
    // The notice belongs to the calls state, so it is cleared separately from the session.
    m_context.call()->setConsultLimitNotice(std::nullopt);
    // The context's function of the same name, not a recursive call. The settings in `m_state`
    // stay, as this ends a session and not the configuration.
    m_context.clearAgoraSession();
    m_context.notify(ControllerArea::Ai);
}

} // namespace quorvex
