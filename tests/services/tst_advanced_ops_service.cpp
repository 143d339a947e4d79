/*
 * Tests the advanced operations service against a fake REST service, from the request it sends to
 * the result a caller gets. A single dispatcher, run, starts an operation by its name, waits for
 * it and turns its result into one text, so that data tables can cover operations with different
 * return types. One group of tests answers with an empty object and looks at the recorded request;
 * the other scripts a status, a body, a time-out or a lost connection and looks at the text. The
 * fixture supplies the session, the fake service and the address to call, and is set up again for
 * each data row.
 */
#include "config/timing.h"
#include "services/advanced_ops_service.h"
#include "support/rest_service_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Stands for an empty optional in the result texts. Its meaning depends on the operation: for
// analytics and diagnostics nothing could be read, for saving the alert settings there was no
// error.
const QString kNothing = QStringLiteral("<nothing>");

using Answer = RestServiceFixture::Answer;

} // namespace

// A new operation needs a branch in run before a row can name it, and normally a row in both
// requestShapes and results.
class TestAdvancedOpsService : public QObject {
    Q_OBJECT
private:
    // Shared by the tests but renewed by init and cleanup, which QTest calls around each data row;
    // the checks for exactly one request count on that.
    RestServiceFixture fx;

    // Builds a new service on each call, since the address is read from the fixture's current fake
    // service. Used as a temporary, it lives until the end of the full expression, which covers
    // the waitFor around it.
    AdvancedOpsService ops() const { return AdvancedOpsService(fx.service->baseUrl()); }

    // Runs any operation by name and describes its result in one text.
    QString run(const AdvancedOpsService& svc, const QString& op, const QString& arg = QStringLiteral("c1"))
    {
        // Lock flag and member count in one text: a locked room with two usable members reads
        // "locked 2", and a failed read looks like an open, empty room, "open 0".
        if (op == u"fetchConferenceMembers") {
            const LiveConferenceState s = QCoro::waitFor(svc.fetchConferenceMembers(fx.session(), arg));
            return QStringLiteral("%1 %2").arg(s.locked ? "locked" : "open").arg(s.members.size());
        }
        // The action and the member are fixed; only the room id comes from arg, which is what the
        // path tests vary.
        if (op == u"controlConferenceRoom")
            return QCoro::waitFor(svc.controlConferenceRoom(fx.session(), QStringLiteral("mute"), arg,
                                                            QStringLiteral("m1")));
        // The count is enough to show which entries were kept, as list items that are no objects
        // are left out.
        if (op == u"fetchAiVoiceAgents")
            return QString::number(QCoro::waitFor(svc.fetchAiVoiceAgents(fx.session())).size());
        if (op == u"fetchAiAnalytics") {
            const auto a = QCoro::waitFor(svc.fetchAiAnalytics(fx.session()));
            // Dumped back to JSON text, so a row can tell the summary object from the whole
            // answer.
            return a ? QString::fromUtf8(json::dump(*a)) : kNothing;
        }
        if (op == u"fetchCrmActivityLogs")
            return QString::number(QCoro::waitFor(svc.fetchCrmActivityLogs(fx.session())).size());
        if (op == u"fetchAuditLogs")
            return QString::number(QCoro::waitFor(svc.fetchAuditLogs(fx.session())).size());
        if (op == u"fetchNocDiagnostics") {
            const auto d = QCoro::waitFor(svc.fetchNocDiagnostics(fx.session()));
            // One field stands for the whole diagnostics; the rows only need to know whether they
            // were read.
            return d ? d->freeswitchUptime : kNothing;
        }
        if (op == u"fetchNocAlertsConfig") {
            const NocAlertsConfig c = QCoro::waitFor(svc.fetchNocAlertsConfig(fx.session()));
            // The brackets make an empty address visible, as in "on secret []". The three texts go
            // in with one arg call, so a percent sign in the address is not taken for a
            // placeholder.
            return QStringLiteral("%1 %2 [%3]").arg(c.enabled ? "on" : "off", c.hasSecret ? "secret" : "nosecret",
                                                     c.webhookUrl);
        }
        // The secret and the address have blanks around them on purpose: requestShapes expects
        // both trimmed in the body. The operation returns an error text or nothing, so success
        // reads as kNothing.
        if (op == u"saveNocAlertsConfig")
            return QCoro::waitFor(svc.saveNocAlertsConfig(fx.session(), true, QStringLiteral(" s3cret "),
                                                          QStringLiteral(" https://hooks.example.com/n ")))
                .value_or(kNothing);
        if (op == u"sendTestNocAlert")
            return QCoro::waitFor(
                svc.sendTestNocAlert(fx.session(), QStringLiteral(" https://hooks.example.com/n ")));
        // A misspelt name in a row stops the whole test program instead of passing as an odd
        // result. qFatal does not return, so no return statement is needed after it.
        qFatal("unknown operation %s", qPrintable(op));
    }

private Q_SLOTS:
    // Runs once, before the first init, while the fake service is renewed for each row.
    void initTestCase() { fx.findDeadUrl(); }
    void init() { fx.setUp(this); }
    void cleanup() { fx.tearDown(); }

    void requestShapes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QString>("rawQuery");
        QTest::addColumn<QByteArray>("body");
        // A bare literal in a row is stored as a QString, so the columns declared as QByteArray
        // need the explicit type; with the wrong type QTest aborts.
        QTest::newRow("members") << "fetchConferenceMembers" << QByteArray("GET")
                                 << QByteArray("/api/conferences/c1/live") << "" << QByteArray();
        // The room id goes into the path, the action and the member into the body.
        QTest::newRow("control") << "controlConferenceRoom" << QByteArray("POST")
                                 << QByteArray("/api/conferences/c1/control") << ""
                                 << QByteArray(R"({"action":"mute","member":"m1"})");
        QTest::newRow("agents") << "fetchAiVoiceAgents" << QByteArray("GET") << QByteArray("/api/ai-agents") << ""
                                << QByteArray();
        QTest::newRow("analytics") << "fetchAiAnalytics" << QByteArray("GET") << QByteArray("/api/ai-agents/analytics")
                                   << "" << QByteArray();
        // The caller passes no limit: the service adds it itself, 10 here and 15 for the audit
        // logs.
        QTest::newRow("crm logs") << "fetchCrmActivityLogs" << QByteArray("GET")
                                  << QByteArray("/api/ai-studio/crm-logs") << "limit=10" << QByteArray();
        QTest::newRow("audit logs") << "fetchAuditLogs" << QByteArray("GET") << QByteArray("/api/audit-logs")
                                    << "limit=15" << QByteArray();
        QTest::newRow("diagnostics") << "fetchNocDiagnostics" << QByteArray("GET")
                                     << QByteArray("/api/noc/diagnostics") << "" << QByteArray();
        QTest::newRow("alerts config") << "fetchNocAlertsConfig" << QByteArray("GET")
                                       << QByteArray("/api/noc/alerts-config") << "" << QByteArray();
        // run passes " s3cret " and an address with blanks at both ends; neither may keep them.
        // The key order is part of the expectation too.
        QTest::newRow("save alerts config trimmed")
            << "saveNocAlertsConfig" << QByteArray("PUT") << QByteArray("/api/noc/alerts-config") << ""
            << QByteArray("{\"enabled\":true,\"webhook_url\":\"https://hooks.example.com/n\",\"webhook_secret\":\"s3cret\"}");
        QTest::newRow("test alert trimmed") << "sendTestNocAlert" << QByteArray("POST")
                                            << QByteArray("/api/noc/alerts/test") << ""
                                            << QByteArray("{\"webhook_url\":\"https://hooks.example.com/n\"}");
    }
    void requestShapes()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, rawPath);
        QFETCH(QString, rawQuery);
        QFETCH(QByteArray, body);
        // Answers any method and path, so a wrong path is still recorded and shows up in the
        // comparison below.
        fx.service->on("*", "*", Reply::json(Json::object()));
        // The result is ignored here; an empty object is a poor answer for several operations, but
        // the request has gone out by then.
        run(ops(), op);
        const auto seen = fx.service->requests();
        // Exactly one: a repeated or additional request fails the row, and the checks below can
        // rely on index 0.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, method);
        QCOMPARE(seen[0].rawPath, rawPath);
        QCOMPARE(seen[0].rawQuery, rawQuery);
        // Compared byte for byte, so spacing and key order count, and a GET must have an empty
        // body.
        QCOMPARE(seen[0].body, body);
        QCOMPARE(seen[0].header("Authorization"), QByteArray("Bearer test-token"));
    }

    // A blank or missing secret is not sent, so the stored one stays.
    void saveWithoutSecret_data()
    {
        // Tells a missing optional from one that holds an empty string, which the secret column
        // alone could not express.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("secret");
        QTest::newRow("not given") << false << QString();
        QTest::newRow("blank") << true << QStringLiteral("   ");
        QTest::newRow("empty") << true << QString();
    }
    void saveWithoutSecret()
    {
        QFETCH(bool, given);
        QFETCH(QString, secret);
        fx.service->on("PUT", "/api/noc/alerts-config", Reply::json(Json::object()));
        // Stays empty for "not given"; the other two rows put a value in it, blank or empty.
        std::optional<QString> s;
        if (given)
            s = secret;
        const auto result = QCoro::waitFor(ops().saveNocAlertsConfig(fx.session(), false, s, QStringLiteral(" x ")));
        // No value means the save succeeded, even though the answer was just an empty object.
        QCOMPARE(result, std::nullopt);
        const auto seen = fx.service->requestsTo("PUT", "/api/noc/alerts-config");
        QCOMPARE(seen.size(), 1);
        // The key webhook_secret is absent, not sent as an empty string. The flag is sent although
        // it is false, and " x " arrives as "x".
        QCOMPARE(seen[0].body, QByteArray(R"({"enabled":false,"webhook_url":"x"})"));
    }

    void idsStayInTheirSegment_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("rawPath");
        // The slash, the question mark and the equals sign are encoded, so "room/7?x=1" remains
        // one path segment and starts no query.
        QTest::newRow("members") << "fetchConferenceMembers" << "room/7?x=1"
                                 << QByteArray("/api/conferences/room%2F7%3Fx%3D1/live");
        // Without encoding, the slashes would let the id climb to another endpoint, and the #
        // would cut off "/control" as a fragment.
        QTest::newRow("control") << "controlConferenceRoom" << "../../ai-agents#x"
                                 << QByteArray("/api/conferences/..%2F..%2Fai-agents%23x/control");
        // Percent-encoding once is not enough for a segment of dots alone, because URL rules read
        // %2E%2E as ".." as well. The percent sign is therefore encoded too: ".." becomes %2E%2E,
        // then %252E%252E.
        QTest::newRow("dots") << "controlConferenceRoom" << ".." << QByteArray("/api/conferences/%252E%252E/control");
    }
    void idsStayInTheirSegment()
    {
        QFETCH(QString, op);
        QFETCH(QString, id);
        QFETCH(QByteArray, rawPath);
        fx.service->on("*", "*", Reply::json(Json::object()));
        run(ops(), op, id);
        const auto seen = fx.service->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].rawPath, rawPath);
        // Nothing of an id may end up in the query, such as the "x=1" of the first row.
        QVERIFY(seen[0].rawQuery.isEmpty());
    }

    void results_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // A gateway's error page: a body that is not JSON, used with status 502 and once with 200.
        const QByteArray html = "<html><body>502 Bad Gateway</body></html>";

        // Conference moderation.
        QTest::newRow("members read") << "fetchConferenceMembers" << Answer::Given << 200
                                      << QByteArray(R"({"locked":true,"members":[{"id":"1"},"x",{"id":"2"}]})")
                                      << "locked 2";
        // The flag must be a real boolean: the string "true" counts as not locked. A missing list
        // is an empty one.
        QTest::newRow("members without list") << "fetchConferenceMembers" << Answer::Given << 200
                                              << QByteArray(R"({"locked":"true"})") << "open 0";
        // A list of the wrong kind discards the whole answer, the flag included: locked is true
        // here, yet the room reads as open.
        QTest::newRow("members wrong kind") << "fetchConferenceMembers" << Answer::Given << 200
                                            << QByteArray(R"({"locked":true,"members":"all"})") << "open 0";
        // The status decides first, so the body of a 404 is not used even though it would parse.
        QTest::newRow("members 404") << "fetchConferenceMembers" << Answer::Given << 404
                                     << QByteArray(R"({"locked":true})") << "open 0";
        QTest::newRow("members time-out") << "fetchConferenceMembers" << Answer::Timeout << 0 << QByteArray()
                                          << "open 0";
        // An empty body is fine, as the 202 alone makes it a success; "mute" in the text is the
        // action run passes.
        QTest::newRow("control ok") << "controlConferenceRoom" << Answer::Given << 202 << QByteArray()
                                    << "Executed conference mute successfully.";
        QTest::newRow("control error field") << "controlConferenceRoom" << Answer::Given << 409
                                             << QByteArray(R"({"error":"Room is locked"})") << "Room is locked";
        QTest::newRow("control no error") << "controlConferenceRoom" << Answer::Given << 500 << QByteArray(R"({})")
                                          << "Conference control failed.";
        // An unreadable error page gets the same text as an error without a message, since the
        // server did answer. Only a lost connection or a time-out says the endpoint was not
        // reached.
        QTest::newRow("control html") << "controlConferenceRoom" << Answer::Given << 502 << html
                                      << "Conference control failed.";
        QTest::newRow("control no connection") << "controlConferenceRoom" << Answer::NoConnection << 0 << QByteArray()
                                               << "Unable to reach conference moderator endpoint.";
        QTest::newRow("control time-out") << "controlConferenceRoom" << Answer::Timeout << 0 << QByteArray()
                                          << "Unable to reach conference moderator endpoint.";

        // Agents, analytics and logs.
        QTest::newRow("agents array") << "fetchAiVoiceAgents" << Answer::Given << 200
                                      << QByteArray(R"([{"id":"a"},{"id":"b"},"c"])") << "2";
        // The list may come bare or under "agents"; both forms are accepted.
        QTest::newRow("agents object") << "fetchAiVoiceAgents" << Answer::Given << 200
                                       << QByteArray(R"({"agents":[{"id":"a"}]})") << "1";
        QTest::newRow("agents null") << "fetchAiVoiceAgents" << Answer::Given << 200
                                     << QByteArray(R"({"agents":null})") << "0";
        QTest::newRow("agents wrong kind") << "fetchAiVoiceAgents" << Answer::Given << 200
                                           << QByteArray(R"({"agents":{"id":"a"}})") << "0";
        QTest::newRow("agents 500") << "fetchAiVoiceAgents" << Answer::Given << 500 << QByteArray(R"([{"id":"a"}])")
                                    << "0";
        QTest::newRow("analytics summary") << "fetchAiAnalytics" << Answer::Given << 200
                                           << QByteArray(R"({"summary":{"calls":3},"other":1})") << R"({"calls":3})";
        // A null summary counts as missing, so the whole object is returned. A summary of another
        // kind, as in the next row, gives nothing instead.
        QTest::newRow("analytics whole") << "fetchAiAnalytics" << Answer::Given << 200
                                         << QByteArray(R"({"calls":3,"summary":null})")
                                         << R"({"calls":3,"summary":null})";
        QTest::newRow("analytics summary wrong kind") << "fetchAiAnalytics" << Answer::Given << 200
                                                      << QByteArray(R"({"summary":[1]})") << kNothing;
        QTest::newRow("analytics array") << "fetchAiAnalytics" << Answer::Given << 200 << QByteArray("[]") << kNothing;
        // The number and the null are skipped, leaving the two objects.
        QTest::newRow("crm logs objects") << "fetchCrmActivityLogs" << Answer::Given << 200
                                          << QByteArray(R"([{"a":1},2,{"b":2},null])") << "2";
        QTest::newRow("crm logs object body") << "fetchCrmActivityLogs" << Answer::Given << 200
                                              << QByteArray(R"({"a":1})") << "0";
        // A success status with a body that is not JSON gives an empty list, not an error.
        QTest::newRow("audit logs html") << "fetchAuditLogs" << Answer::Given << 200 << html << "0";
        QTest::newRow("audit logs no connection") << "fetchAuditLogs" << Answer::NoConnection << 0 << QByteArray()
                                                  << "0";

        // Diagnostics and alert settings.
        QTest::newRow("diagnostics") << "fetchNocDiagnostics" << Answer::Given << 200
                                     << QByteArray(R"({"fs_uptime":"2 days","sessions_total":4})") << "2 days";
        // One field of the wrong kind makes the whole diagnostics unreadable, not just that field.
        QTest::newRow("diagnostics wrong kind") << "fetchNocDiagnostics" << Answer::Given << 200
                                                << QByteArray(R"({"redis":"up"})") << kNothing;
        QTest::newRow("diagnostics time-out") << "fetchNocDiagnostics" << Answer::Timeout << 0 << QByteArray()
                                              << kNothing;
        // A null address is read as an empty one, and the rest of the settings still count.
        QTest::newRow("alerts config") << "fetchNocAlertsConfig" << Answer::Given << 200
                                       << QByteArray(R"({"enabled":true,"has_webhook_secret":true,"webhook_url":null})")
                                       << "on secret []";
        QTest::newRow("alerts config 403") << "fetchNocAlertsConfig" << Answer::Given << 403
                                           << QByteArray(R"({"enabled":true})") << "off nosecret []";
        // No content is a success, so there is no error text to return.
        QTest::newRow("save ok") << "saveNocAlertsConfig" << Answer::Given << 204 << QByteArray() << kNothing;
        QTest::newRow("save error field") << "saveNocAlertsConfig" << Answer::Given << 400
                                          << QByteArray(R"({"error":"Webhook URL must use https"})")
                                          << "Webhook URL must use https";
        QTest::newRow("save no error") << "saveNocAlertsConfig" << Answer::Given << 500 << QByteArray(R"({})")
                                       << "Failed to save NOC alert webhook.";
        // Unlike the conference control, saving reports an unreadable page as an unreachable
        // gateway, the same text as for a lost connection.
        QTest::newRow("save html") << "saveNocAlertsConfig" << Answer::Given << 502 << html
                                   << "Unable to reach gateway for NOC alerts config.";
        QTest::newRow("save no connection") << "saveNocAlertsConfig" << Answer::NoConnection << 0 << QByteArray()
                                            << "Unable to reach gateway for NOC alerts config.";
        QTest::newRow("save time-out") << "saveNocAlertsConfig" << Answer::Timeout << 0 << QByteArray()
                                       << "Unable to reach gateway for NOC alerts config.";
        // An object without a message still counts as delivered and gets the standard text.
        QTest::newRow("test alert empty object") << "sendTestNocAlert" << Answer::Given << 200 << QByteArray("{}")
                                                 << "Test NOC webhook delivered";
        QTest::newRow("test alert message") << "sendTestNocAlert" << Answer::Given << 200
                                            << QByteArray(R"({"message":"Delivered in 40 ms"})")
                                            << "Delivered in 40 ms";
        // A 200 is not enough: the body must be an object. An array counts as a failure, and the
        // text names the status, 200.
        QTest::newRow("test alert array") << "sendTestNocAlert" << Answer::Given << 200 << QByteArray("[]")
                                          << "Test alert failed (200).";
        QTest::newRow("test alert 502 no error") << "sendTestNocAlert" << Answer::Given << 502 << QByteArray("{}")
                                                 << "Test alert failed (502).";
        // The server's own error text replaces the one with the status.
        QTest::newRow("test alert error field") << "sendTestNocAlert" << Answer::Given << 422
                                                << QByteArray(R"({"error":"Webhook answered 500"})")
                                                << "Webhook answered 500";
        QTest::newRow("test alert html") << "sendTestNocAlert" << Answer::Given << 502 << html
                                         << "Unable to deliver test NOC alert.";
        QTest::newRow("test alert no connection") << "sendTestNocAlert" << Answer::NoConnection << 0 << QByteArray()
                                                  << "Unable to deliver test NOC alert.";
        QTest::newRow("test alert time-out") << "sendTestNocAlert" << Answer::Timeout << 0 << QByteArray()
                                             << "Unable to deliver test NOC alert.";
    }
    void results()
    {
        QFETCH(QString, op);
        QFETCH(Answer, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The fixture prepares the answer and returns the address to call. The service is built on
        // that address, not through ops(), so that a row can be sent somewhere other than the fake
        // service.
        const QUrl base = fx.answer(answer, status, body);
        QCOMPARE(run(AdvancedOpsService(base), op), expected);
    }
};

QUORVEX_TEST_MAIN(TestAdvancedOpsService)
#include "tst_advanced_ops_service.moc"
