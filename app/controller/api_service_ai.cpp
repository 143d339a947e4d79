// AI control, advanced operations, vendor AI and the group-meeting pass-throughs.

#include "controller/api_service.h"

#include "services/advanced_ops_service.h"
#include "services/ai_control_service.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// These answers, when not empty, must be JSON objects; an empty one reads as {}.
rest::WriteRule objectAnswer(QString refused, QString unreachable)
{
    // Code below relies on this body rule: once done() is true, analyzeLiveCallCopilot
    // dereferences outcome.body without a check, which holds because an empty answer still yields
    // an object. With a plain WriteRule the body can be absent even on a done outcome, as in
    // summarizeCallWithAi.
    return rest::WriteRule{.refused = std::move(refused),
                           .unreachable = std::move(unreachable),
                           .body = rest::WriteRule::Body::ObjectOrEmpty};
}

// The studio's requests name the user's company when the user has one.
void addTenantId(Json& body, const std::optional<AuthUser>& user)
{
    // A missing user, a missing id and an empty id all end the same way: the key is left out of
    // the body rather than sent as empty text.
    if (user && user->tenantId && !user->tenantId->isEmpty())
        body["tenant_id"] = json::str(*user->tenantId);
}

} // namespace

// QCoro tasks start running when they are called, so both requests are under way before the caller
// awaits the list. They write different fields of m_ai, so it doesn't matter which finishes first.
void QuorvexController::_startAiRefreshReads(RefreshReads& reads)
{
    reads.push_back(fetchCountryCapabilities());
    reads.push_back(fetchAgoraConfig());
}

// ---- pass-throughs: the session's client and headers as they are now -------------------

QCoro::Task<QList<AiLeadItem>> QuorvexController::fetchAiLeads() { return m_aiControl->fetchAiLeads(_session()); }

// Like the other pass-throughs, this is no coroutine: without a co_await the service's own task
// goes straight back to the caller, and the by-value texts are moved on into it. Adding a co_await
// would turn it into a coroutine with its own frame.
QCoro::Task<std::optional<QString>> QuorvexController::updateAiLeadStatus(QString leadId, QString status)
{
    return m_aiControl->updateLeadStatus(_session(), std::move(leadId), std::move(status));
}

QCoro::Task<QList<AiHandoffItem>> QuorvexController::fetchAiHandoffs()
{
    return m_aiControl->fetchHandoffs(_session());
}

QCoro::Task<std::optional<QString>> QuorvexController::acceptAiHandoff(QString handoffId)
{
    return m_aiControl->acceptHandoff(_session(), std::move(handoffId));
}

QCoro::Task<std::optional<AiHandoffPacket>> QuorvexController::fetchAiHandoffPacket(QString handoffId)
{
    return m_aiControl->fetchHandoffPacket(_session(), std::move(handoffId));
}

QCoro::Task<QList<AiToolApprovalItem>> QuorvexController::fetchAiToolExecutions(QString statusFilter)
{
    return m_aiControl->fetchToolExecutions(_session(), std::move(statusFilter));
}

QCoro::Task<std::optional<QString>> QuorvexController::decideAiToolExecution(bool approve, QString executionId)
{
    return m_aiControl->decideToolExecution(_session(), approve, std::move(executionId));
}

QCoro::Task<std::optional<AiControlReadiness>> QuorvexController::fetchAiControlReadiness()
{
    return m_aiControl->fetchReadiness(_session());
}

QCoro::Task<std::optional<QString>> QuorvexController::setAiKillSwitch(bool engaged)
{
    return m_aiControl->setKillSwitch(_session(), engaged);
}

QCoro::Task<LiveConferenceState> QuorvexController::fetchConferenceMembers(QString conferenceId)
{
    return m_advancedOps->fetchConferenceMembers(_session(), std::move(conferenceId));
}

// All three parameters are QString, so swapping two of them at a call site still compiles; the
// order action, conference, member has to be kept by hand.
QCoro::Task<QString> QuorvexController::controlConferenceRoom(QString action, QString conferenceId, QString member)
{
    return m_advancedOps->controlConferenceRoom(_session(), std::move(action), std::move(conferenceId),
                                                std::move(member));
}

QCoro::Task<QList<AiVoiceAgentItem>> QuorvexController::fetchAiVoiceAgents()
{
    return m_advancedOps->fetchAiVoiceAgents(_session());
}

QCoro::Task<std::optional<Json>> QuorvexController::fetchAiAnalytics()
{
    return m_advancedOps->fetchAiAnalytics(_session());
}

QCoro::Task<QList<Json>> QuorvexController::fetchCrmActivityLogs()
{
    return m_advancedOps->fetchCrmActivityLogs(_session());
}

QCoro::Task<QList<Json>> QuorvexController::fetchAuditLogs() { return m_advancedOps->fetchAuditLogs(_session()); }

QCoro::Task<std::optional<NocDiagnosticsSnapshot>> QuorvexController::fetchNocDiagnostics()
{
    return m_advancedOps->fetchNocDiagnostics(_session());
}

QCoro::Task<NocAlertsConfig> QuorvexController::fetchNocAlertsConfig()
{
    return m_advancedOps->fetchNocAlertsConfig(_session());
}

// The optional secret is forwarded as it is, so "no secret given" and "an empty secret" are still
// distinct when they reach the service call.
QCoro::Task<std::optional<QString>> QuorvexController::saveNocAlertsConfig(bool enabled, std::optional<QString> secret,
                                                                           QString webhookUrl)
{
    return m_advancedOps->saveNocAlertsConfig(_session(), enabled, std::move(secret), std::move(webhookUrl));
}

QCoro::Task<QString> QuorvexController::sendTestNocAlert(QString webhookUrl)
{
    return m_advancedOps->sendTestNocAlert(_session(), std::move(webhookUrl));
}

// ---- own requests ----------------------------------------------------------------------

QCoro::Task<std::optional<Json>> QuorvexController::summarizeCallWithAi(CdrRecord record)
{
    // The record is a by-value parameter and so lives in the coroutine frame; it stays valid
    // across the co_await whatever the caller does with its own copy.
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
    const rest::Operation operation = _op("summarizeCallWithAi", 15s);
    const rest::Reply reply = co_await rest::send(_session(), "POST",
                                                  _url(QStringLiteral("/api/ai-agents/summarize-cdr")), operation,
                                                  json::dump(body));
    // An empty rule carries no texts for the user, and outcome.error is not looked at. The caller
    // gets nullopt both for a failed request and for an answer that is not an object, and can't
    // tell the two apart.
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule{});
    if (!outcome.done())
        co_return std::nullopt;
    co_return outcome.body; // none when the answer is not an object
}

QCoro::Task<CopilotAnalysis> QuorvexController::analyzeLiveCallCopilot(QString callId, QString caller, QString text)
{
    CopilotAnalysis result;
    // Trimming comes before the check, so a remark of blanks only counts as empty and returns an
    // error text without a request. The trimmed text is also what gets sent.
    const QString remark = text.trimmed();
    if (remark.isEmpty()) {
        result.error = QStringLiteral("Enter a caller remark or pick a topic.");
        co_return result;
    }
    Json body = Json::object();
    body["call_uuid"] = json::str(callId);
    body["caller"] = json::str(caller);
    // The agent's extension is not a parameter; it is read from the SIP state at the moment the
    // request is built.
    body["agent_ext"] = json::str(m_sip.registeredExtension);
    body["text"] = json::str(remark);
    const rest::Operation operation = _op("analyzeLiveCallCopilot", 8s);
    const rest::Reply reply = co_await rest::send(_session(), "POST", _url(QStringLiteral("/api/ai-copilot/analyze")),
                                                  operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        objectAnswer(QStringLiteral("AI Copilot could not analyze."),
                     QStringLiteral("Unable to reach AI Copilot service.")));
    // Copied for every outcome, done or not. The suggestion is filled only after done(), the
    // condition under which the body may be dereferenced.
    result.error = outcome.error;
    if (outcome.done())
        result.suggestion = AiCopilotSuggestion::fromJson(*outcome.body);
    co_return result;
}

// An empty list stands both for "no templates" and for a read that failed, so callers can't use it
// to detect an error.
QCoro::Task<QList<VendorAiTemplate>> QuorvexController::fetchVendorAiTemplates()
{
    const rest::Operation operation = _op("fetchVendorAiTemplates", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "GET",
                                                  _url(QStringLiteral("/api/ai-studio/vendor-templates")), operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return QList<VendorAiTemplate>();
    co_return recordsFromJson<VendorAiTemplate>(json::arrayAt(*body, "templates"));
}

// The returned text is the outcome's error; nullopt means that none was reported. The answer's
// body is not passed on.
QCoro::Task<std::optional<QString>> QuorvexController::provisionVendorAi(VendorAiProvisioning setup)
{
    Json body = Json::object();
    addTenantId(body, m_session.user);
    body["template_key"] = json::str(setup.templateKey);
    body["business_name"] = json::str(setup.businessName);
    body["mode"] = json::str(setup.mode);
    body["human_extension"] = json::str(setup.humanExtension);
    body["menu_text"] = json::str(setup.menuText);
    body["order_webhook_url"] = json::str(setup.orderWebhookUrl);
    // The key is the one setup field left out when empty. The others are sent whatever they hold,
    // so an empty menu text still appears in the body.
    if (!setup.orderWebhookKey.isEmpty())
        body["order_webhook_api_key"] = json::str(setup.orderWebhookKey);
    body["custom_data_api_url"] = json::str(setup.customDataUrl);
    body["max_concurrent_calls"] = setup.maxConcurrentCalls;
    const rest::Operation operation = _op("provisionVendorAi", 10s);
    const rest::Reply reply = co_await rest::send(_session(), "POST",
                                                  _url(QStringLiteral("/api/ai-studio/vendor-provision")), operation,
                                                  json::dump(body));
    co_return rest::write(reply, operation,
                          objectAnswer(QStringLiteral("Could not provision Vendor AI."),
                                       QStringLiteral("Unable to reach AI Studio provisioning service.")))
        .error;
}

// ok is set to true on one path only, where the outcome has no error and the answer itself says
// "ok". The other exits leave it alone and at most fill in the message.
QCoro::Task<VendorWebhookTest> QuorvexController::testVendorOrderWebhook(QString orderWebhookKey,
                                                                         QString businessCategory,
                                                                         QString orderWebhookUrl)
{
    VendorWebhookTest result;
    const QString url = orderWebhookUrl.trimmed();
    if (url.isEmpty()) {
        result.message = QStringLiteral("Enter your POS / Order Webhook URL first.");
        co_return result;
    }
    Json body = Json::object();
    addTenantId(body, m_session.user);
    body["business_category"] = json::str(businessCategory);
    body["order_webhook_url"] = json::str(url);
    const QString key = orderWebhookKey.trimmed();
    if (!key.isEmpty())
        body["order_webhook_api_key"] = json::str(key);
    const rest::Operation operation = _op("testVendorOrderWebhook", 10s);
    const rest::Reply reply = co_await rest::send(_session(), "POST",
                                                  _url(QStringLiteral("/api/ai-studio/vendor-order-test")), operation,
                                                  json::dump(body));
    // The refusal text is read below, from "reason" before "error".
    const rest::WriteOutcome outcome = rest::write(
        reply, operation, objectAnswer(QString(), QStringLiteral("Unable to test POS Webhook right now.")));
    // Checked before the body, so a dropped reply returns the result untouched, with no message to
    // show.
    if (outcome.dropped)
        co_return result;
    // Without an answer there is no "reason" to look up, so the outcome's own error text is used,
    // such as the one for an unreachable service.
    if (!outcome.body) {
        result.message = outcome.error.value_or(QString());
        co_return result;
    }
    const Json& answer = *outcome.body;
    // An accepted request is not enough: an answer of {"ok": false} falls through to the failure
    // text. With {"ok": true, "status": "201", "ref": "A17"} the message is "POS API HTTP 201 OK
    // (Ref: A17)"; without status and ref it reads "POS API HTTP 200 OK (Ref: synced)".
    if (!outcome.error && _isTrue(json::get(answer, "ok"))) {
        result.ok = true;
        const QString status = _asOptStr(json::get(answer, "status")).value_or(QStringLiteral("200"));
        const QString ref = _asOptStr(json::get(answer, "ref")).value_or(QStringLiteral("synced"));
        result.message = QStringLiteral("POS API HTTP ") + status + QStringLiteral(" OK (Ref: ") + ref + QLatin1Char(')');
        co_return result;
    }
    // Reached by refusals that carry an object and by accepted answers without a true "ok". For
    // example, {"ok": false, "reason": "timeout"} gives the message "timeout"; the fixed text is
    // used when neither key gives one.
    result.message = _asOptStr(json::pick(answer, {"reason", "error"}))
                         .value_or(QStringLiteral("POS Webhook did not respond with 2xx."));
    co_return result;
}

QCoro::Task<void> QuorvexController::fetchCountryCapabilities()
{
    const rest::Operation operation = _op("fetchCountryCapabilities", 5s);
    const rest::Reply reply = co_await rest::send(_session(), "GET", _url(QStringLiteral("/api/mobile/capabilities")),
                                                  operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    // A failed read keeps the capabilities from before and sends no notification.
    if (!body)
        co_return;
    // SMS only when the service says so; WhatsApp unless it says no.
    m_ai.smsEnabled = _isTrue(json::get(*body, "sms_enabled"));
    // The two helpers differ when the key is missing: an answer of {} gives SMS off, WhatsApp on
    // and country "US".
    m_ai.whatsappEnabled = _isNotFalse(json::get(*body, "whatsapp_enabled"));
    m_ai.countryCode = _asOptStr(json::get(*body, "country_code")).value_or(QStringLiteral("US"));
    _notify(Area::Ai);
}

QCoro::Task<void> QuorvexController::fetchAgoraConfig()
{
    // With nobody signed in no request is made, and the Agora fields keep their values.
    if (!m_session.user)
        co_return;
    const rest::Operation operation = _op("fetchAgoraConfig", 5s);
    const rest::Reply reply = co_await rest::send(_session(), "GET", _url(QStringLiteral("/api/mobile/agora/config")),
                                                  operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return;
    m_ai.agoraAppId = _textAt(*body, "app_id");
    m_ai.agoraHasCertificate = _isTrue(json::get(*body, "has_certificate"));
    // A missing "enabled" counts as on, while a missing "has_certificate" counts as no
    // certificate.
    m_ai.agoraEnabled = _isNotFalse(json::get(*body, "enabled"));
    _notify(Area::Ai);
}

QCoro::Task<std::optional<QString>> QuorvexController::saveAgoraConfig(QString appCertificate, QString appId,
                                                                       bool enabled)
{
    const QString id = appId.trimmed();
    const QString certificate = appCertificate.trimmed();
    // Shown at once; what the service does not take is put back below.
    const AiState previous = m_ai;
    m_ai.agoraAppId = id;
    m_ai.agoraEnabled = enabled;
    // An empty certificate means "leave it as it is": the flag is not touched here and the key is
    // left out of the body below. m_ai holds only the flag, never the certificate text.
    if (!certificate.isEmpty())
        m_ai.agoraHasCertificate = true;
    // Second snapshot, taken after the edits: previous holds what to restore, shown holds what to
    // compare with after the wait.
    const AiState shown = m_ai;
    _notify(Area::Ai);

    Json body = Json::object();
    body["app_id"] = json::str(id);
    if (!certificate.isEmpty())
        body["app_certificate"] = json::str(certificate);
    body["enabled"] = enabled;
    // A fixed value that goes out with every save; it comes neither from the parameters nor from
    // m_ai.
    body["escalate_at_participants"] = 3;
    const rest::Operation operation = _op("saveAgoraConfig", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "PUT", _url(QStringLiteral("/api/mobile/agora/config")),
                                                  operation, json::dump(body));
    const std::optional<QString> error =
        rest::writeResult(reply, operation, QStringLiteral("Failed to update Agora configuration"),
                          QStringLiteral("Unable to reach gateway for Agora config update."));
    // Tested before the error, so a dropped reply causes neither a reread nor a rollback. The
    // caller gets nullopt, the same as after a successful save.
    if (reply.dropped)
        co_return std::nullopt;
    if (!error) {
        // Replaces the values shown early with those the service now reports. If this read fails
        // they stay as shown, and the save still counts as done.
        co_await fetchAgoraConfig();
        co_return std::nullopt;
    }
    // Unless a read or another save has changed them meanwhile.
    const bool unchanged = m_ai.agoraAppId == shown.agoraAppId && m_ai.agoraEnabled == shown.agoraEnabled
        && m_ai.agoraHasCertificate == shown.agoraHasCertificate;
    // Say the id was "a1" and this save showed "b2". If it is still "b2", "a1" comes back; if a
    // read has set "c3" meanwhile, "c3" stays. Only these three fields are restored, not the whole
    // of previous, because fetchCountryCapabilities may have updated other parts of m_ai during
    // the wait.
    if (unchanged) {
        m_ai.agoraAppId = previous.agoraAppId;
        m_ai.agoraEnabled = previous.agoraEnabled;
        m_ai.agoraHasCertificate = previous.agoraHasCertificate;
        _notify(Area::Ai);
    }
    // The error is returned whether or not the fields were put back.
    co_return error;
}

void QuorvexController::clearAgoraSession()
{
    // The notification comes last, so listeners find both the notice and the session already
    // cleared.
    m_call->setConsultLimitNotice(std::nullopt);
    _clearAgoraSession();
    _notify(Area::Ai);
}

// Tests only for a non-empty id; whether Agora is enabled or has a certificate is not considered.
bool QuorvexController::_hasAgoraAppId() const { return !m_ai.agoraAppId.isEmpty(); }

} // namespace quorvex
