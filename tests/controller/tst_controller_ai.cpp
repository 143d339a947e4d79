// The AI-control and advanced-operations pass-throughs, the call summary, the live coach,
// the vendor AI studio, country capabilities and the group-meeting configuration, on the
// real controller against the fake service; the sample tenant's AI data through it too.

#include "controller/ai_area.h"
#include "controller/controller_fixture.h"
#include "controller/operation_table.h"
#include "sample-service/sample_service.h"
#include "support/test_main.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Flattens an optional into one comparable text for the case tables. Most callers pass an error,
// so "none" there means the call succeeded.
QString optionalText(const std::optional<QString>& text) { return text.value_or(QStringLiteral("none")); }

// Starts from an empty object, so any field not assigned below holds whatever the reader gives for
// an absent key. The nine values set here are the ones `summaryBody` compares byte for byte, with
// `id` going out as `call_uuid`; changing one means changing the expected body there too.
CdrRecord sampleCdr()
{
    CdrRecord r = CdrRecord::fromJson(Json::object());
    r.id = QStringLiteral("cdr_77");
    r.direction = QStringLiteral("inbound");
    r.callerId = QStringLiteral("+15035550187");
    r.calleeId = QStringLiteral("1002");
    r.durationSec = 184;
    r.billableSec = 176;
    r.disposition = QStringLiteral("ANSWERED");
    r.hangupCause = QStringLiteral("NORMAL_CLEARING");
    r.companyName = QStringLiteral("Northwind Dental Group");
    return r;
}

// The key is a parameter because its absence changes the request: with a null key the body carries
// no `order_webhook_api_key` at all. The blanks around the business name are deliberate input too,
// since `vendorProvisioningBody` expects them to be sent untrimmed.
VendorAiProvisioning sampleSetup(const QString& key = QStringLiteral("pos-key"))
{
    VendorAiProvisioning s;
    s.templateKey = QStringLiteral("dental");
    s.businessName = QStringLiteral(" Northwind Dental ");
    s.mode = QStringLiteral("hybrid");
    s.humanExtension = QStringLiteral("1002");
    s.menuText = QStringLiteral("Cleaning\nEmergency");
    s.orderWebhookUrl = QStringLiteral("https://pos.example/orders");
    s.orderWebhookKey = key;
    // Unlike an empty webhook key, an empty lookup address is still sent, as
    // `"custom_data_api_url":""`.
    s.customDataUrl = QString();
    s.maxConcurrentCalls = 4;
    return s;
}

QString yes(bool flag) { return QLatin1String(flag ? "true" : "false"); }

// Reads the state the area holds rather than an answer, because the fetch itself hands nothing
// back. After a fetch that fails, this therefore shows the values from before it.
QString capabilities(const QuorvexController& c)
{
    return QStringLiteral("sms=%1 whatsapp=%2 %3").arg(yes(c.ai()->smsEnabled()), yes(c.ai()->whatsappEnabled()), c.ai()->countryCode());
}

// Also reads held state. An empty app id leaves a leading blank, as in " certificate=false
// enabled=false". The three-argument `arg` fills all places in one pass, so a percent sign inside
// the id could not disturb the flags after it.
QString agora(const QuorvexController& c)
{
    return QStringLiteral("%1 certificate=%2 enabled=%3")
        .arg(c.ai()->agoraAppId(), yes(c.ai()->agoraHasCertificate()), yes(c.ai()->agoraEnabled()));
}

// The requests this area makes itself.
const std::vector<OperationCase>& aiOperations()
{
    // Built once, on the first call, and then addressed by index from the test rows. Each row
    // gives a good status, body and expected text, then a failing status, body and expected text,
    // then a last text, which in the `saveAgoraConfig` row is the one a silent service leads to.
    // The lambdas capture nothing, so their coroutines depend only on the controller reference,
    // which must outlive the task.
    static const std::vector<OperationCase> cases = {
        {"summarizeCallWithAi", "POST", "/api/ai-agents/summarize-cdr", "",
         {"call_uuid", "direction", "caller_id", "callee_id", "duration_sec", "billable_sec", "disposition",
          "hangup_cause", "company_name"}, 15,
         201, R"({"summary":"Rescheduled a cleaning."})", "Rescheduled a cleaning.",
         500, R"({"summary":"x"})", "none", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // Any 2xx should do, hence the 201. The 500 carries a perfectly readable summary and
             // still has to give nothing: the status is judged before the body.
             const std::optional<Json> answer = co_await c.ai()->summarizeCallWithAi(sampleCdr());
             if (!answer)
                 co_return QStringLiteral("none");
             co_return textAt(*answer, "summary");
         }},
        {"analyzeLiveCallCopilot", "POST", "/api/ai-copilot/analyze", "", {"call_uuid", "caller", "agent_ext", "text"}, 8,
         200, R"({"sentiment":"concerned","score":40})", "concerned 40",
         500, "{}", "AI Copilot could not analyze.", "Unable to reach AI Copilot service.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const CopilotAnalysis r = co_await c.ai()->analyzeLiveCallCopilot(QStringLiteral("sip_1"), QStringLiteral("+15035550131"),
                                                                         QStringLiteral(" tooth pain "));
             // The error has to be tested first, because `suggestion` is dereferenced without a
             // check below. With the good answer the text becomes "concerned 40".
             if (r.error)
                 co_return *r.error;
             co_return r.suggestion->sentiment + QStringLiteral(" %1").arg(r.suggestion->sentimentScore);
         }},
        {"fetchVendorAiTemplates", "GET", "/api/ai-studio/vendor-templates", "", {}, 6,
         200, R"({"templates":[{"key":"dental"},"x",{"label":"Pharmacy"}]})", "dental,general",
         404, R"({"templates":[{"key":"x"}]})", "", "",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // Of the three array entries, "dental" is kept, the bare text "x" is dropped as it is
             // no object, and the entry with only a label gets the key "general", which makes
             // "dental,general". The 404 body holds a valid template, yet the list must be empty.
             const QList<VendorAiTemplate> templates = co_await c.ai()->fetchVendorAiTemplates();
             QStringList keys;
             for (const auto& t : templates)
                 keys.append(t.key);
             co_return keys.join(QLatin1Char(','));
         }},
        {"provisionVendorAi", "POST", "/api/ai-studio/vendor-provision", "",
         {"tenant_id", "template_key", "business_name", "mode", "human_extension", "menu_text", "order_webhook_url",
          "order_webhook_api_key", "custom_data_api_url", "max_concurrent_calls"}, 10,
         200, "", "none", 400, "", "Could not provision Vendor AI.", "Unable to reach AI Studio provisioning service.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // Success needs no body here: a 200 with nothing in it means no error. An empty body
             // on a 400 gives the general refusal text, whereas an unreadable one, as
             // `vendorProvisioningBody` shows, gives the text for an unreachable service.
             const std::optional<QString> error = co_await c.ai()->provisionVendorAi(sampleSetup());
             co_return optionalText(error);
         }},
        {"testVendorOrderWebhook", "POST", "/api/ai-studio/vendor-order-test", "",
         {"tenant_id", "business_category", "order_webhook_url", "order_webhook_api_key"}, 10,
         200, R"({"ok":true,"status":201,"ref":"POS-1"})", "ok POS API HTTP 201 OK (Ref: POS-1)",
         502, R"({"error":"Bad gateway","reason":"POS offline"})", "failed POS offline", "failed Unable to test POS Webhook right now.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The address passes the https rule in spite of the blanks around it. The number in
             // the message comes from the `status` in the body, 201, and not from the HTTP status,
             // 200. On the 502 both `reason` and `error` are present and `reason` wins, so the
             // text is "POS offline".
             const VendorWebhookTest r = co_await c.ai()->testVendorOrderWebhook(QStringLiteral(" key "), QStringLiteral("healthcare"),
                                                                           QStringLiteral(" https://pos.example/orders "));
             co_return QString::fromLatin1(r.ok ? "ok " : "failed ") + r.message;
         }},
        {"fetchCountryCapabilities", "GET", "/api/mobile/capabilities", "", {}, 5,
         200, R"({"sms_enabled":true,"whatsapp_enabled":false,"country_code":"GB"})", "sms=true whatsapp=false GB",
         500, "{}", "sms=true whatsapp=false GB", "sms=true whatsapp=false GB",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // All three outcomes expect the same text: a failed fetch must leave the held values
             // alone. "GB" can only still be there if the good answer was taken first on the same
             // controller, so the order of the outcomes matters.
             co_await c.ai()->fetchCountryCapabilities();
             co_return capabilities(c);
         }},
        {"fetchAgoraConfig", "GET", "/api/mobile/agora/config", "", {}, 5,
         200, R"({"app_id":"abc","has_certificate":true,"enabled":false})", "abc certificate=true enabled=false",
         200, "[]", "abc certificate=true enabled=false", "abc certificate=true enabled=false",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The second answer is a 200 whose body is a list. It must be ignored as a whole,
             // leaving the id and both flags from the first answer, and not reset them to
             // defaults.
             co_await c.ai()->fetchAgoraConfig();
             co_return agora(c);
         }},
        {"saveAgoraConfig", "PUT", "/api/mobile/agora/config", "",
         {"app_id", "app_certificate", "enabled", "escalate_at_participants"}, 6,
         200, "{}", "none", 400, R"({"error":"Bad App ID"})", "Bad App ID", "Unable to reach gateway for Agora config update.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.ai()->saveAgoraConfig(QStringLiteral(" cert "), QStringLiteral(" app "), true);
             co_return optionalText(error);
         }},
    };
    return cases;
}

// A pass-through: the service client's request and what the controller hands back.
struct PassThrough {
    // Doubles as the row name in the test output.
    const char* name;
    QByteArray method;
    // Compared in decoded form, so an id with a blank is written plainly, as in "leads/lead 1".
    QString path;
    // Also decides the status: a body that begins with `{"error"` is served as a 409, anything
    // else as a 200. An error row must therefore have `error` as its first key, with no blank
    // before it.
    QByteArray answer;
    QString result;
    // Boils the typed answer down to one text that `result` can be compared with. Like the
    // operation cases, these capture nothing and borrow the controller until the task is done.
    std::function<QCoro::Task<QString>(QuorvexController&)> run;
};

const std::vector<PassThrough>& passThroughCases()
{
    // Built once and read by index, so the row number made in `passThroughs_data` still points to
    // the same case when the test runs.
    static const std::vector<PassThrough> cases = {
        {"fetchAiLeads", "GET", "/api/ai-studio/leads", R"([{"id":"lead_1","name":"Jordan"}])", "Jordan",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<AiLeadItem> leads = co_await c.ai()->fetchAiLeads();
             // `value(0)` gives a default item when the list is empty, so a lost answer shows up
             // as a differing text and not as an out-of-range access.
             co_return leads.value(0).name;
         }},
        {"updateAiLeadStatus", "PUT", "/api/ai-studio/leads/lead 1", R"({"error":"Locked"})", "Locked",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // This row takes the error path: its body makes the service answer 409, and the error
             // text inside has to come back as it is.
             const std::optional<QString> error = co_await c.ai()->updateAiLeadStatus(QStringLiteral("lead 1"), QStringLiteral("won"));
             co_return optionalText(error);
         }},
        {"fetchAiHandoffs", "GET", "/api/ai-control/handoffs", R"([{"id":"ho_1","state":"handoff_requested"}])", "ho_1",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<AiHandoffItem> handoffs = co_await c.ai()->fetchAiHandoffs();
             co_return handoffs.value(0).id;
         }},
        {"acceptAiHandoff", "POST", "/api/ai-control/handoffs/ho_1/accept", "{}", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.ai()->acceptAiHandoff(QStringLiteral("ho_1"));
             co_return optionalText(error);
         }},
        {"fetchAiHandoffPacket", "GET", "/api/ai-control/handoffs/ho_1/packet", R"({"packet":{"summary":"Tooth pain"}})",
         "Tooth pain",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<AiHandoffPacket> packet = co_await c.ai()->fetchAiHandoffPacket(QStringLiteral("ho_1"));
             co_return packet ? packet->summary : QStringLiteral("none");
         }},
        {"fetchAiToolExecutions", "GET", "/api/ai-control/tool-executions", R"([{"id":"exec_1","tool_name":"book"}])", "book",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<AiToolApprovalItem> runs = co_await c.ai()->fetchAiToolExecutions(QStringLiteral("pending_approval"));
             co_return runs.value(0).toolName;
         }},
        {"decideAiToolExecution", "POST", "/api/ai-control/tool-executions/exec_1/approve", "{}", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The flag picks the last part of the path: `true` goes to `/approve`, which is the
             // path this row expects.
             const std::optional<QString> error = co_await c.ai()->decideAiToolExecution(true, QStringLiteral("exec_1"));
             co_return optionalText(error);
         }},
        {"fetchAiControlReadiness", "GET", "/api/ai-control/readiness",
         R"({"ready":true,"kill_switch":{"engaged":true},"tool_backlog":{},"speech":{}})", "engaged",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<AiControlReadiness> r = co_await c.ai()->fetchAiControlReadiness();
             // The condition groups as `(r && engaged) ? ... : ...`, so an unread readiness and a
             // released switch both give "none". Only an engaged switch that was really read
             // passes.
             co_return r && r->killSwitchEngaged ? QStringLiteral("engaged") : QStringLiteral("none");
         }},
        {"setAiKillSwitch", "PUT", "/api/ai-control/kill-switch", "{}", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.ai()->setAiKillSwitch(true);
             co_return optionalText(error);
         }},
        {"fetchConferenceMembers", "GET", "/api/conferences/900/live", R"({"locked":true,"members":[{"id":"14"}]})",
         "locked 1",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const LiveConferenceState room = co_await c.ai()->fetchConferenceMembers(QStringLiteral("900"));
             co_return QStringLiteral("%1 %2").arg(QLatin1String(room.locked ? "locked" : "open")).arg(room.members.size());
         }},
        {"controlConferenceRoom", "POST", "/api/conferences/900/control", R"({"ok":true})",
         "Executed conference mute successfully.",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The answer holds only `ok`, so the sentence is made on the client side from the
             // action name. The action comes before the room number in the arguments, although the
             // room comes first in the path.
             const QString text = co_await c.ai()->controlConferenceRoom(QStringLiteral("mute"), QStringLiteral("900"),
                                                                   QStringLiteral("all"));
             co_return text;
         }},
        {"fetchAiVoiceAgents", "GET", "/api/ai-agents", R"({"agents":[{"name":"Receptionist"}]})", "Receptionist",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<AiVoiceAgentItem> agents = co_await c.ai()->fetchAiVoiceAgents();
             co_return agents.value(0).name;
         }},
        {"fetchAiAnalytics", "GET", "/api/ai-agents/analytics", R"({"summary":{"total_calls":412}})", "412",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // What comes back is the inner `summary` object, already taken out of its wrapper, so
             // the count is read directly from it. `textAt` turns the number 412 into text.
             const std::optional<Json> summary = co_await c.ai()->fetchAiAnalytics();
             co_return summary ? textAt(*summary, "total_calls") : QStringLiteral("none");
         }},
        {"fetchCrmActivityLogs", "GET", "/api/ai-studio/crm-logs", R"([{"action":"note_added"}])", "note_added",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<Json> logs = co_await c.ai()->fetchCrmActivityLogs();
             // The emptiness check must come before `logs[0]`, as indexing an empty `QList` is not
             // allowed.
             co_return logs.isEmpty() ? QStringLiteral("none") : textAt(logs[0], "action");
         }},
        {"fetchAuditLogs", "GET", "/api/audit-logs", R"([{"action":"billing.limits"}])", "billing.limits",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const QList<Json> logs = co_await c.ai()->fetchAuditLogs();
             co_return logs.isEmpty() ? QStringLiteral("none") : textAt(logs[0], "action");
         }},
        {"fetchNocDiagnostics", "GET", "/api/noc/diagnostics", R"({"fs_uptime":"6d","sessions_total":12})", "6d",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<NocDiagnosticsSnapshot> snapshot = co_await c.ai()->fetchNocDiagnostics();
             co_return snapshot ? snapshot->freeswitchUptime : QStringLiteral("none");
         }},
        {"fetchNocAlertsConfig", "GET", "/api/noc/alerts-config", R"({"enabled":true,"webhook_url":"https:\/\/hooks.test"})",
         "https://hooks.test",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The served body writes the slashes as `\/`, a valid JSON escape. The expected text
             // has plain ones, so the row also shows that the address was parsed and not copied
             // raw.
             const NocAlertsConfig config = co_await c.ai()->fetchNocAlertsConfig();
             co_return config.webhookUrl;
         }},
        {"saveNocAlertsConfig", "PUT", "/api/noc/alerts-config", "{}", "none",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             const std::optional<QString> error = co_await c.ai()->saveNocAlertsConfig(true, std::nullopt,
                                                                                 QStringLiteral("https://hooks.test"));
             co_return optionalText(error);
         }},
        {"sendTestNocAlert", "POST", "/api/noc/alerts/test", "{}", "Test NOC webhook delivered",
         [](QuorvexController& c) -> QCoro::Task<QString> {
             // The service answers with an empty object, so this text does not come from the
             // answer.
             const QString text = co_await c.ai()->sendTestNocAlert(QStringLiteral("https://hooks.test"));
             co_return text;
         }},
    };
    return cases;
}

} // namespace

// Every test function and every data row gets its own fixture: `init` sets it up, signs in and
// lets the first background reads arrive, and `cleanup` takes it down. Tests then place a route on
// the fake service, run a controller call to its end with `QCoro::waitFor`, and check the result,
// the recorded requests or the held state. A route has to be placed before the call that needs it.
class TestControllerAi : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    // The access token of the sign-in made in `init`. Requests are checked against it, so a test
    // that signs in again with another token can't use it for the new session.
    QString token;

    // Signing in starts reads of the capabilities and the group-meeting configuration in the
    // background. This waits until both have reached the service and then forgets them, so that
    // tests can count requests from zero. It has to follow each sign-in whose requests are counted
    // or read. If the wait fails, the macro leaves only this helper, and the requests are not
    // cleared.
    void settleRefresh()
    {
        for (const char* path : {"/api/mobile/capabilities", "/api/mobile/agora/config"})
            QTRY_VERIFY_WITH_TIMEOUT(f.service->countOf("GET", QString::fromLatin1(path)) >= 1, 20000);
        f.service->clearRequests();
    }

    // Gives the body of the earliest matching request, or an empty one if there was none. When a
    // test sends to the same path twice, the records must be cleared in between, or the first body
    // is read again.
    QByteArray sentBody(const QByteArray& method, const QString& path)
    {
        return f.service->requestsTo(method, path).value(0).body;
    }

private Q_SLOTS:
    void init()
    {
        // The scale shortens the time-outs, so that cases with a silent service are given up
        // quickly.
        f.setUp(this, kOperationTableScale);
        token = makeJwt(3600);
        // The order is fixed: the token must exist before the sign-in uses it, and the sign-in
        // must come before the wait for the reads it starts.
        f.signIn(token);
        settleRefresh();
    }
    void cleanup() { f.tearDown(); }

    void requests_data() { addOperationRows(aiOperations()); }
    void requests()
    {
        QFETCH(int, index);
        checkOperationCase(f, aiOperations().at(size_t(index)), token.toUtf8());
    }

    // Each pass-through hands the service client this session's client and headers, and
    // its answer comes back unchanged.
    void passThroughs_data()
    {
        // Rows carry just an index, so the case struct with its function member need not be known
        // to Qt's meta-type system.
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < passThroughCases().size(); ++i)
            QTest::newRow(passThroughCases()[i].name) << int(i);
    }
    void passThroughs()
    {
        QFETCH(int, index);
        const PassThrough& c = passThroughCases().at(size_t(index));
        // For example, the `updateAiLeadStatus` row holds `{"error":"Locked"}` and is served as a
        // 409, while `{}` or a list is served as a 200.
        answerWith(f, c.method, c.path, c.answer.startsWith("{\"error\"") ? 409 : 200, c.answer);
        QCOMPARE(QCoro::waitFor(c.run(*f.controller)), c.result);
        // The live-operations refresh reads the analytics path too, so the pass-through's own
        // request may have a twin; each carries this session's token.
        const QList<RecordedRequest> sent = f.service->requestsTo(c.method, c.path);
        // Without this check the loop below would pass on an empty list, having compared nothing.
        QVERIFY(!sent.isEmpty());
        for (const RecordedRequest& r : sent)
            QCOMPARE(r.header("Authorization"), "Bearer " + token.toUtf8());
    }

    void passThroughsOfAnEndedSessionGiveNothing()
    {
        // The held reply contains a real lead. If the ended session's answer were still passed on,
        // the list would have one entry and the test would fail.
        f.service->on("GET", QStringLiteral("/api/ai-studio/leads"),
                      Reply::held(Reply::json(Json::array({Json{{"id", "lead_1"}}}))));
        auto leads = f.controller->ai()->fetchAiLeads();
        // Waits until the request has reached the service, so that the logout surely falls between
        // question and answer.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        f.service->releaseHeld();
        // The abandoned call must still finish; a task that never completed would leave `waitFor`
        // hanging here.
        QVERIFY(QCoro::waitFor(leads).isEmpty());
    }

    void summaryBody()
    {
        // `[1]` is valid JSON with a good status, so only the check for an object can turn it
        // away.
        answerWith(f, "POST", QStringLiteral("/api/ai-agents/summarize-cdr"), 200, "[1]");
        QVERIFY(!QCoro::waitFor(f.controller->ai()->summarizeCallWithAi(sampleCdr()))); // not an object
        // A byte comparison, so it fixes the key order and the number form as well as the names:
        // the durations are bare numbers, not texts.
        QCOMPARE(sentBody("POST", QStringLiteral("/api/ai-agents/summarize-cdr")),
                 QByteArray(R"({"call_uuid":"cdr_77","direction":"inbound","caller_id":"+15035550187","callee_id":"1002",)"
                            R"("duration_sec":184,"billable_sec":176,"disposition":"ANSWERED",)"
                            R"("hangup_cause":"NORMAL_CLEARING","company_name":"Northwind Dental Group"})"));
    }

    void coachNeedsARemark()
    {
        // The remark consists of blanks and a line break only, so nothing is left after trimming
        // and the call ends before any request. No route is placed for it; the count of zero below
        // confirms that none was needed.
        const CopilotAnalysis blank = QCoro::waitFor(
            f.controller->ai()->analyzeLiveCallCopilot(QStringLiteral("sip_1"), QStringLiteral("+1"), QStringLiteral("  \n ")));
        QCOMPARE(optionalText(blank.error), QStringLiteral("Enter a caller remark or pick a topic."));
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/ai-copilot/analyze")), 0);

        answerWith(f, "POST", QStringLiteral("/api/ai-copilot/analyze"), 200, "");
        const CopilotAnalysis r = QCoro::waitFor(
            f.controller->ai()->analyzeLiveCallCopilot(QStringLiteral("sip_1"), QStringLiteral("+1"), QStringLiteral(" pain ")));
        // 85 is the score used when the answer has none.
        QCOMPARE(r.suggestion->sentimentScore, 85); // an empty answer reads as {}
        // " pain " arrives trimmed. The extension "1002" is not among the arguments given above;
        // the controller adds it itself.
        QCOMPARE(sentBody("POST", QStringLiteral("/api/ai-copilot/analyze")),
                 QByteArray(R"({"call_uuid":"sip_1","caller":"+1","agent_ext":"1002","text":"pain"})"));
    }

    void vendorProvisioningBody()
    {
        // The first half checks the body for a user with a tenant and without a webhook key, the
        // second the reverse: no tenant, but a key. Each time the absent value must be missing
        // from the body, not sent as empty.
        answerWith(f, "POST", QStringLiteral("/api/ai-studio/vendor-provision"), 200, "{}");
        QVERIFY(!QCoro::waitFor(f.controller->ai()->provisionVendorAi(sampleSetup(QString()))));
        // Inside the raw literals `\n` is a backslash and an n, which is how JSON writes the line
        // break of the menu text. The line with the address is an ordinary literal in two pieces,
        // which the language joins into one.
        QCOMPARE(sentBody("POST", QStringLiteral("/api/ai-studio/vendor-provision")),
                 QByteArray(R"({"tenant_id":"tnt_1","template_key":"dental","business_name":" Northwind Dental ",)"
                            R"("mode":"hybrid","human_extension":"1002","menu_text":"Cleaning\nEmergency",)"
                            "\"order_webhook_url\":\"https:/" "/pos.example/orders\",\"custom_data_api_url\":\"\","
                            R"("max_concurrent_calls":4})"));

        // A user without a tenant sends none; an answer that is not an object is unreadable.
        Json user = sampleUser();
        // Has to happen before the sign-in below, which hands this user to the controller.
        user.erase("tenant_id");
        QCoro::waitFor(f.controller->logout());
        f.signIn(makeJwt(3600), QStringLiteral("refresh-2"), true, user);
        // Besides waiting, this clears the request recorded in the first half. Without it
        // `sentBody` would return the old body, which has a tenant and no key.
        settleRefresh();
        // The status alone would mean a refusal, but a body that can't be read as an object gives
        // the text for an unreachable service.
        answerWith(f, "POST", QStringLiteral("/api/ai-studio/vendor-provision"), 400, "<html/>");
        QCOMPARE(optionalText(QCoro::waitFor(f.controller->ai()->provisionVendorAi(sampleSetup()))),
                 QStringLiteral("Unable to reach AI Studio provisioning service."));
        const std::optional<Json> sent = json::parse(sentBody("POST", QStringLiteral("/api/ai-studio/vendor-provision")));
        QVERIFY(!json::get(*sent, "tenant_id"));
        QCOMPARE(textAt(*sent, "order_webhook_api_key"), QStringLiteral("pos-key"));
    }

    // Mend: the studio sheet's address rule holds for any caller.
    void provisioningRefusesAddressesTheSheetRefuses_data()
    {
        // The rows also show the order of the checks. The third has a good webhook, so the lookup
        // address is what gets refused; the fourth has an empty webhook, which is allowed, and
        // again the lookup address decides.
        QTest::addColumn<QString>("orderWebhook");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("refusal");
        const QString webhook =
            QStringLiteral("The order webhook must be a full https:// address (https://pos.example.com/api/orders).");
        const QString lookup =
            QStringLiteral("The live lookup address must be a full https:// address (https://pos.example.com/api/menu).");
        QTest::newRow("a script webhook") << "javascript:alert(1)" << "" << webhook;
        QTest::newRow("a password in the webhook") << "https://user:pw@pos.example/orders" << "" << webhook;
        QTest::newRow("a script lookup") << "https://pos.example/orders" << "javascript:alert(1)" << lookup;
        QTest::newRow("a plain http lookup") << "" << "http://pos.example/menu" << lookup;
    }
    void provisioningRefusesAddressesTheSheetRefuses()
    {
        QFETCH(QString, orderWebhook);
        QFETCH(QString, lookup);
        QFETCH(QString, refusal);
        // The route would accept the setup. If a refused address got through, the call would
        // return no error and the comparison would see "none".
        answerWith(f, "POST", QStringLiteral("/api/ai-studio/vendor-provision"), 200, "{}");
        VendorAiProvisioning setup = sampleSetup();
        setup.orderWebhookUrl = orderWebhook;
        setup.customDataUrl = lookup;
        QCOMPARE(optionalText(QCoro::waitFor(f.controller->ai()->provisionVendorAi(setup))), refusal);
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/ai-studio/vendor-provision")), 0);
    }

    void webhookTest_data()
    {
        // A status of -1 means that no route is placed and no request may be sent. Plain literals
        // are stored as `QString`, which is why the bodies are wrapped as `QByteArray` to match
        // their column.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank address sends nothing") << "   " << "k" << -1 << QByteArray() << false
                                                     << "Enter your POS / Order Webhook URL first.";
        // Mend: the studio sheet's rule holds for any caller.
        const QString notHttps =
            QStringLiteral("The order webhook must be a full https:// address (https://pos.example.com/api/orders).");
        QTest::newRow("a script address sends nothing") << "javascript:alert(1)" << "" << -1 << QByteArray() << false
                                                        << notHttps;
        QTest::newRow("a password in the address sends nothing") << "https://user:pw@pos.example" << "" << -1
                                                                 << QByteArray() << false << notHttps;
        QTest::newRow("plain http sends nothing") << "http://pos.example" << "" << -1 << QByteArray() << false
                                                  << notHttps;
        // A body with neither `status` nor `ref` gives 200 and "synced". The case table has the
        // counterpart, where both are given.
        QTest::newRow("defaults for status and ref") << "https://pos.example" << "" << 200 << QByteArray(R"({"ok":true})")
                                                     << true << "POS API HTTP 200 OK (Ref: synced)";
        // `"true"` as a text is not the boolean `true`, so the test counts as failed in spite of
        // the 200, and the reason is shown.
        QTest::newRow("2xx without ok true") << "https://pos.example" << "" << 200
                                             << QByteArray(R"({"ok":"true","reason":"Menu sync failed"})") << false
                                             << "Menu sync failed";
        QTest::newRow("error without reason") << "https://pos.example" << "" << 500 << QByteArray(R"({"error":"Timeout"})")
                                              << false << "Timeout";
        // Together with the rows above, this shows the order in which the message is chosen:
        // `reason`, then `error`, then a fixed text. An empty body counts as one without fields,
        // while the unreadable "ok" in the next row gets a different text.
        QTest::newRow("nothing to say") << "https://pos.example" << "" << 500 << QByteArray() << false
                                        << "POS Webhook did not respond with 2xx.";
        QTest::newRow("not an object") << "https://pos.example" << "" << 200 << QByteArray("ok") << false
                                       << "Unable to test POS Webhook right now.";
    }
    void webhookTest()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        if (status > 0)
            answerWith(f, "POST", QStringLiteral("/api/ai-studio/vendor-order-test"), status, body);
        // The key comes first and the address last, the reverse of their order in the rows.
        const VendorWebhookTest r =
            QCoro::waitFor(f.controller->ai()->testVendorOrderWebhook(key, QStringLiteral("healthcare"), url));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
        const auto sent = f.service->requestsTo("POST", QStringLiteral("/api/ai-studio/vendor-order-test"));
        QCOMPARE(sent.size(), status > 0 ? 1 : 0);
        // The size check above keeps `sent[0]` valid. The key list has no `order_webhook_api_key`,
        // so a row with a status must leave its key empty; the one row with a key, "k", sends
        // nothing.
        if (status > 0) // an empty key is left out
            QCOMPARE(bodyKeysOf(sent[0].body),
                     QStringList({"tenant_id", "business_category", "order_webhook_url"}));
    }

    void capabilitiesReadStrictFlags_data()
    {
        // The defaults differ by flag: without a usable value SMS is off, WhatsApp is on and the
        // country is US. Only JSON booleans are usable, so the texts "true" and "false" give
        // sms=false and whatsapp=true, the opposite of what they say. A numeric country is taken
        // as text, "44". The last row keeps sms=true, which separates ignoring an answer from
        // reading it as an empty object.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty object") << QByteArray("{}") << "sms=false whatsapp=true US";
        QTest::newRow("flags as texts") << QByteArray(R"({"sms_enabled":"true","whatsapp_enabled":"false"})")
                                        << "sms=false whatsapp=true US";
        QTest::newRow("country as number") << QByteArray(R"({"sms_enabled":true,"country_code":44,"sms_provider":"x"})")
                                           << "sms=true whatsapp=true 44";
        QTest::newRow("not an object changes nothing") << QByteArray(R"(["GB"])") << "sms=true whatsapp=true US";
    }
    void capabilitiesReadStrictFlags()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        answerWith(f, "GET", QStringLiteral("/api/mobile/capabilities"), 200, body);
        QCoro::waitFor(f.controller->ai()->fetchCountryCapabilities());
        QCOMPARE(capabilities(*f.controller), result);
    }

    void agoraConfigNeedsASignedInUser()
    {
        // Only `enabled` is given, so the missing id reads as empty and the missing certificate
        // flag as false. That is why the expected text starts with a blank.
        answerWith(f, "GET", QStringLiteral("/api/mobile/agora/config"), 200, R"({"enabled":false})");
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        QCOMPARE(agora(*f.controller), QStringLiteral(" certificate=false enabled=false"));
        QCoro::waitFor(f.controller->logout());
        // The fetch above is on record, so the zero below means something only after clearing.
        f.service->clearRequests();
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/mobile/agora/config")), 0);
    }

    void savingAgoraShowsAtOnceAndRereads()
    {
        // `enabled` is absent here and reads as true, so the false passed to the save below is a
        // visible change.
        answerWith(f, "GET", QStringLiteral("/api/mobile/agora/config"), 200, R"({"app_id":"old","has_certificate":false})");
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        f.service->on("PUT", QStringLiteral("/api/mobile/agora/config"), Reply::held(Reply::json(Json::object())));
        // Replaces the first answer before the save starts. The read that follows a successful
        // save then gets values that differ from both the old ones and the ones just saved.
        answerWith(f, "GET", QStringLiteral("/api/mobile/agora/config"), 200,
               R"({"app_id":"app-2","has_certificate":true,"enabled":true})");
        QSignalSpy ai(f.controller->ai(), &AiArea::changed);
        // A QCoro task runs at once up to its first suspension, so the new values are already in
        // place when this call returns, before the event loop has had a turn. The spy is created
        // after the first fetch and so counts only this save's change.
        auto save = f.controller->ai()->saveAgoraConfig(QStringLiteral(" "), QStringLiteral(" app-2 "), false);
        // Shown before the service answers; an empty certificate leaves the flag alone.
        QCOMPARE(agora(*f.controller), QStringLiteral("app-2 certificate=false enabled=false"));
        QCOMPARE(ai.count(), 1);
        QTRY_COMPARE(f.service->heldCount(), 1);
        // The blank certificate is left out of the body and the id is trimmed.
        // `escalate_at_participants` is sent as 3 although the caller gives no such value.
        QCOMPARE(sentBody("PUT", QStringLiteral("/api/mobile/agora/config")),
                 QByteArray(R"({"app_id":"app-2","enabled":false,"escalate_at_participants":3})"));
        f.service->releaseHeld();
        // The task ends only after the second read. Its `enabled` is true although false was
        // saved, so the last comparison can't pass on the values shown early.
        QVERIFY(!QCoro::waitFor(save));
        QCOMPARE(agora(*f.controller), QStringLiteral("app-2 certificate=true enabled=true")); // the service's view
    }

    // Mend: what the service does not take comes back to what it was.
    void aRefusedAgoraSaveRestoresTheValues_data()
    {
        // A status of -1 stands for a service that never answers; the other row is refused with
        // the error text in its body.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << 403 << "Administrators only.";
        QTest::newRow("unreachable") << -1 << "Unable to reach gateway for Agora config update.";
    }
    void aRefusedAgoraSaveRestoresTheValues()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        // Sets the state to return to. `enabled` is not given and reads as true, hence the true
        // expected at the end although the save passes false.
        answerWith(f, "GET", QStringLiteral("/api/mobile/agora/config"), 200, R"({"app_id":"old","has_certificate":false})");
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        if (status > 0) {
            answerWith(f, "PUT", QStringLiteral("/api/mobile/agora/config"), status, R"({"error":"Administrators only."})");
        } else {
            f.service->on("PUT", QStringLiteral("/api/mobile/agora/config"), Reply::silence());
            Timing::setScale(kOperationTableScale); // given up after the short time-out
        }
        QSignalSpy ai(f.controller->ai(), &AiArea::changed);
        // The save changes all three values: a new id, a certificate that is not blank, and
        // `enabled` turned off. The comparison with "old certificate=false enabled=true" thus
        // checks that each one is put back.
        const std::optional<QString> result =
            QCoro::waitFor(f.controller->ai()->saveAgoraConfig(QStringLiteral("secret"), QStringLiteral("new"), false));
        QCOMPARE(optionalText(result), error);
        QCOMPARE(agora(*f.controller), QStringLiteral("old certificate=false enabled=true"));
        QCOMPARE(ai.count(), 2); // shown, then put back
    }

    void aRestoreDoesNotUndoANewerRead()
    {
        // The refusal is held back so that a read can finish while the save is still under way.
        // Its body has no error text, which gives the general message checked below.
        f.service->on("PUT", QStringLiteral("/api/mobile/agora/config"), Reply::held(Reply::text(500, "{}")));
        auto save = f.controller->ai()->saveAgoraConfig(QString(), QStringLiteral("mine"), true);
        // The save must be at the service before the read starts; only then is the read the newer
        // of the two.
        QTRY_COMPARE(f.service->heldCount(), 1);
        answerWith(f, "GET", QStringLiteral("/api/mobile/agora/config"), 200, R"({"app_id":"theirs"})");
        QCoro::waitFor(f.controller->ai()->fetchAgoraConfig());
        f.service->releaseHeld();
        QCOMPARE(optionalText(QCoro::waitFor(save)), QStringLiteral("Failed to update Agora configuration"));
        // Putting back the values from before the save would bring up an older id here. The
        // restore has to notice that "mine" was replaced in the meantime and keep "theirs".
        QCOMPARE(f.controller->ai()->agoraAppId(), QStringLiteral("theirs"));
    }

    void clearingTheMeetingAlsoClearsTheConsultNotice()
    {
        // Set before the spy exists, so the one signal counted below belongs to the clearing.
        f.controller->call()->setConsultLimitNotice(QStringLiteral("P2P supports 1-on-1 + 1 consult (+1 max)."));
        QSignalSpy notice(f.controller->call(), &CallState::consultLimitNoticeChanged);
        f.controller->ai()->clearAgoraSession();
        QVERIFY(!f.controller->call()->consultLimitNotice());
        QCOMPARE(notice.count(), 1);
    }

    void sampleTenant()
    {
        // Must be declared before the guard. Locals are destroyed in reverse order, so the routes
        // are cleared while the state they refer to still exists, also when a failed check leaves
        // the function early.
        sample::SampleState state;
        const auto forget = qScopeGuard([this] { f.service->clearRoutes(); }); // the routes hold `state`
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
        // Takes back the shortened time-outs from `init` before working against the sample data.
        Timing::setScale(1.0);
        QCoro::waitFor(f.controller->logout());
        // `login` returns an error, if there is one, so the negation means success. The fixture's
        // own user has to be logged out first.
        QVERIFY(!QCoro::waitFor(f.controller->login(QStringLiteral("super@sample.quorvex.test"),
                                                    QStringLiteral("sample-super-1"), false)));
        QuorvexController& c = *f.controller;
        // Nothing here asks for the configuration; it arrives through the background reads after
        // the sign-in, so the check has to wait for it.
        QTRY_COMPARE(c.ai()->agoraAppId(), QStringLiteral("7d2c1e90b4f84a6f9a3e5b1c0d8f2a61"));
        QVERIFY(c.ai()->smsEnabled());

        QCOMPARE(QCoro::waitFor(c.ai()->fetchAiLeads()).size(), 3);
        // The sample data keeps its state between calls, so the steps from here on depend on their
        // order. The handoff is checked as acceptable and its packet read before it is accepted.
        const QList<AiHandoffItem> handoffs = QCoro::waitFor(c.ai()->fetchAiHandoffs());
        QVERIFY(handoffs[0].canAccept());
        QCOMPARE(QCoro::waitFor(c.ai()->fetchAiHandoffPacket(handoffs[0].id))->facts.size(), 4);
        QVERIFY(!QCoro::waitFor(c.ai()->acceptAiHandoff(handoffs[0].id)));
        const QList<AiToolApprovalItem> pending = QCoro::waitFor(c.ai()->fetchAiToolExecutions(QStringLiteral("pending_approval")));
        // One of each risk waits.
        QCOMPARE(pending.size(), 3);
        // One of the three waiting runs is decided, which leaves the two that the readiness
        // reports next. Deciding the same run again must be refused, with the reason passed on.
        QVERIFY(!QCoro::waitFor(c.ai()->decideAiToolExecution(true, pending[0].id)));
        QCOMPARE(QCoro::waitFor(c.ai()->fetchAiControlReadiness())->pendingApprovals, 2);
        QCOMPARE(QCoro::waitFor(c.ai()->decideAiToolExecution(true, pending[0].id)),
                 std::optional<QString>(QStringLiteral("This tool run was already decided.")));
        QVERIFY(!QCoro::waitFor(c.ai()->setAiKillSwitch(true)));
        // Read anew, so this shows that the service kept the switch, not merely that it answered
        // the request.
        QVERIFY(QCoro::waitFor(c.ai()->fetchAiControlReadiness())->killSwitchEngaged);

        QCOMPARE(QCoro::waitFor(c.ai()->fetchConferenceMembers(QStringLiteral("conf_partners"))).members.size(), 3);
        QCOMPARE(QCoro::waitFor(c.ai()->fetchAiVoiceAgents()).size(), 2);
        QVERIFY(QCoro::waitFor(c.ai()->fetchAiAnalytics()));
        QVERIFY(QCoro::waitFor(c.ai()->fetchNocDiagnostics()));
        QVERIFY(QCoro::waitFor(c.ai()->fetchNocAlertsConfig()).hasSecret);
        QCOMPARE(QCoro::waitFor(c.ai()->fetchVendorAiTemplates()).size(), 5);
        // Plain http is refused by the address rule even for a local name.
        QCOMPARE(QCoro::waitFor(c.ai()->testVendorOrderWebhook(QString(), QStringLiteral("healthcare"),
                                                         QStringLiteral("http://pos.local"))).message,
                 QStringLiteral("The order webhook must be a full https:// address (https://pos.example.com/api/orders)."));
        QVERIFY(QCoro::waitFor(c.ai()->summarizeCallWithAi(sampleCdr())));
        QVERIFY(QCoro::waitFor(c.ai()->analyzeLiveCallCopilot(QStringLiteral("sip_1"), QStringLiteral("+1"),
                                                        QStringLiteral("My tooth hurts"))).suggestion);
        // The id has five characters and is refused. As a save shows its values early, the next
        // check makes sure that "short" is gone again and the former id is back.
        QCOMPARE(optionalText(QCoro::waitFor(c.ai()->saveAgoraConfig(QString(), QStringLiteral("short"), true))),
                 QStringLiteral("The App ID has 32 characters."));
        QCOMPARE(c.ai()->agoraAppId(), QStringLiteral("7d2c1e90b4f84a6f9a3e5b1c0d8f2a61"));
        // Ends the session while the sample routes are still in place; the guard removes them only
        // when the function returns.
        QCoro::waitFor(c.logout());
    }
};

// The `.moc` include after it is required because a class with `Q_OBJECT` is defined in a source
// file and not in a header.
QUORVEX_TEST_MAIN(TestControllerAi)
#include "tst_controller_ai.moc"
