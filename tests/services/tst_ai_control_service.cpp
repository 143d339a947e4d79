/*
 * Drives AiControlService against a scripted REST service and checks both directions: the exact
 * request an operation sends, and the value an answer turns into. The data tables name operations
 * by string; run() and runWrite() call the matching method, wait for its coroutine and flatten the
 * result to one QString, so reads and writes can share a table. A test first scripts the answer on
 * the fixture, then calls, then compares the result or the recorded requests. The fixture is
 * shared by the tests but renewed around each data row, which is why a row can expect exactly one
 * recorded request.
 */
#include "config/timing.h"
#include "services/ai_control_service.h"
#include "support/rest_service_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Stands for an empty optional, so a table can expect it as plain text. Its meaning depends on the
// operation: for a write it is success, since a write returns only an error text, but for a packet
// or readiness read it is failure.
const QString kNoAiAnswer = QStringLiteral("<nothing>");

// How the service answers a write in the failure table.
enum class Write { ErrorField, ErrorNull, ErrorNumber, JsonWithoutError, Html, NoConnection, Timeout, Success204 };

using Answer = RestServiceFixture::Answer;

} // namespace

// Lets a Write be a column of a test table. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Write)

class TestAiControlService : public QObject {
    Q_OBJECT
private:
    RestServiceFixture fx;

    // Reads the base URL at the time of the call, so use it only after init() has set the fixture
    // up. The service comes back by value; a temporary one lasts until the end of the full
    // expression, which is long enough when QCoro::waitFor is part of it.
    AiControlService ai() const { return AiControlService(fx.service->baseUrl()); }

    // Runs one write by name against `svc`; the id goes where the operation puts it.
    std::optional<QString> runWrite(const AiControlService& svc, const QString& op, const QString& id,
                                    bool flag = true)
    {
        // The status is fixed to "won", which is the value the expected body in requestShapes_data
        // relies on.
        if (op == u"updateLeadStatus")
            return QCoro::waitFor(svc.updateLeadStatus(fx.session(), id, QStringLiteral("won")));
        if (op == u"acceptHandoff")
            return QCoro::waitFor(svc.acceptHandoff(fx.session(), id));
        // The flag goes before the id here, and it picks approve (true) or deny (false).
        if (op == u"decideToolExecution")
            return QCoro::waitFor(svc.decideToolExecution(fx.session(), flag, id));
        // This operation has no id, so `id` is ignored; the flag is the switch position.
        if (op == u"setKillSwitch")
            return QCoro::waitFor(svc.setKillSwitch(fx.session(), flag));
        // Aborts the run, so a misspelt name in a table cannot pass as an ordinary result. It does
        // not return, so no value is needed after it.
        qFatal("unknown write %s", qPrintable(op));
    }

    // Runs any operation by name; reads are reported by their size or presence.
    QString run(const AiControlService& svc, const QString& op, const QString& arg, bool flag)
    {
        // A list is reported by its size, so an empty list and a failed read both come out as "0".
        if (op == u"fetchAiLeads")
            return QString::number(QCoro::waitFor(svc.fetchAiLeads(fx.session())).size());
        if (op == u"fetchHandoffs")
            return QString::number(QCoro::waitFor(svc.fetchHandoffs(fx.session())).size());
        if (op == u"fetchHandoffPacket")
            return QCoro::waitFor(svc.fetchHandoffPacket(fx.session(), arg)) ? QStringLiteral("packet") : kNoAiAnswer;
        if (op == u"fetchToolExecutions")
            return QString::number(QCoro::waitFor(svc.fetchToolExecutions(fx.session(), arg)).size());
        if (op == u"fetchReadiness")
            return QCoro::waitFor(svc.fetchReadiness(fx.session())) ? QStringLiteral("readiness") : kNoAiAnswer;
        // Any name that is not a read ends up here, and an unknown one stops in runWrite(). An
        // empty optional becomes kNoAiAnswer, which keeps it apart from an empty error text.
        return runWrite(svc, op, arg, flag).value_or(kNoAiAnswer);
    }

private Q_SLOTS:
    // Runs once for the class, while init() and cleanup() run around every data row.
    void initTestCase() { fx.findDeadUrl(); }
    void init() { fx.setUp(this); }
    void cleanup() { fx.tearDown(); }

    void requestShapes_data()
    {
        // Expected paths and queries are the raw, still percent-encoded bytes. A decoded
        // comparison could not tell an encoded "/" from a real one.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QString>("rawQuery");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("leads") << "fetchAiLeads" << "" << false << QByteArray("GET")
                               << QByteArray("/api/ai-studio/leads") << "" << QByteArray();
        // The space in the id must arrive as %20: "lead 1" becomes "lead%201".
        QTest::newRow("lead status") << "updateLeadStatus" << "lead 1" << false << QByteArray("PUT")
                                     << QByteArray("/api/ai-studio/leads/lead%201") << ""
                                     << QByteArray(R"({"status":"won"})");
        QTest::newRow("handoffs") << "fetchHandoffs" << "" << false << QByteArray("GET")
                                  << QByteArray("/api/ai-control/handoffs") << "" << QByteArray();
        // A write without data still sends an empty JSON object, not an empty body.
        QTest::newRow("accept") << "acceptHandoff" << "h1" << false << QByteArray("POST")
                                << QByteArray("/api/ai-control/handoffs/h1/accept") << "" << QByteArray("{}");
        QTest::newRow("packet") << "fetchHandoffPacket" << "h1" << false << QByteArray("GET")
                                << QByteArray("/api/ai-control/handoffs/h1/packet") << "" << QByteArray();
        QTest::newRow("tool runs filtered") << "fetchToolExecutions" << "pending_approval" << false << QByteArray("GET")
                                            << QByteArray("/api/ai-control/tool-executions")
                                            << "status=pending_approval" << QByteArray();
        // An empty filter leaves the query out altogether instead of sending "status=".
        QTest::newRow("tool runs unfiltered") << "fetchToolExecutions" << "" << false << QByteArray("GET")
                                              << QByteArray("/api/ai-control/tool-executions") << "" << QByteArray();
        // "+" must become %2B, because many servers read a bare plus as a space. "&" and "="
        // become %26 and %3D, or the one filter would split into a second parameter.
        QTest::newRow("tool runs plus encoded") << "fetchToolExecutions" << "a+b c&d=e" << false << QByteArray("GET")
                                                << QByteArray("/api/ai-control/tool-executions")
                                                << "status=a%2Bb%20c%26d%3De" << QByteArray();
        // The flag decides the last path segment: true ends in /approve, false in /deny, with the
        // same id and body.
        QTest::newRow("approve") << "decideToolExecution" << "x1" << true << QByteArray("POST")
                                 << QByteArray("/api/ai-control/tool-executions/x1/approve") << "" << QByteArray("{}");
        QTest::newRow("deny") << "decideToolExecution" << "x1" << false << QByteArray("POST")
                              << QByteArray("/api/ai-control/tool-executions/x1/deny") << "" << QByteArray("{}");
        QTest::newRow("readiness") << "fetchReadiness" << "" << false << QByteArray("GET")
                                   << QByteArray("/api/ai-control/readiness") << "" << QByteArray();
        // Bodies are compared byte for byte, so key order and spacing count as well as the values.
        QTest::newRow("kill engaged") << "setKillSwitch" << "" << true << QByteArray("PUT")
                                      << QByteArray("/api/ai-control/kill-switch") << ""
                                      << QByteArray(R"({"engaged":true,"reason":"Engaged from Quorvex mobile console"})");
        // Releasing keeps the "reason" key but sends it empty.
        QTest::newRow("kill released") << "setKillSwitch" << "" << false << QByteArray("PUT")
                                       << QByteArray("/api/ai-control/kill-switch") << ""
                                       << QByteArray(R"({"engaged":false,"reason":""})");
    }
    void requestShapes()
    {
        QFETCH(QString, op);
        QFETCH(QString, arg);
        QFETCH(bool, flag);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, rawPath);
        QFETCH(QString, rawQuery);
        QFETCH(QByteArray, body);
        // Answers any method and path, so a request to a wrong address is still recorded and shows
        // up in the comparisons below.
        fx.service->on("*", "*", Reply::json(Json::object()));
        // The result is dropped on purpose: an empty object is no valid list, but only the request
        // matters here.
        run(ai(), op, arg, flag);
        const auto seen = fx.service->requests();
        // Exactly one request, so a repeated or extra call fails too. The check also guards the
        // seen[0] accesses, because QCOMPARE leaves the function on a mismatch.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, method);
        QCOMPARE(seen[0].rawPath, rawPath);
        QCOMPARE(seen[0].rawQuery, rawQuery);
        QCOMPARE(seen[0].body, body);
        // Both headers must reach the request of every operation in the table, reads and writes
        // alike.
        QCOMPARE(seen[0].header("Authorization"), QByteArray("Bearer test-token"));
        QCOMPARE(seen[0].header("X-Quorvex-Client"), QByteArray("mobile"));
    }

    // An id holding "/", "?", "#" or ".." reaches only its own endpoint.
    void idsStayInTheirSegment_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::newRow("lead") << "updateLeadStatus" << "a/b?c" << QByteArray("/api/ai-studio/leads/a%2Fb%3Fc");
        // The dots may stay as they are, because each "/" is encoded and the whole id remains one
        // segment. "?" and "#" become %3F and %23, so they open neither a query nor a fragment.
        QTest::newRow("accept") << "acceptHandoff" << "../../auth/logout?x#y"
                                << QByteArray("/api/ai-control/handoffs/..%2F..%2Fauth%2Flogout%3Fx%23y/accept");
        QTest::newRow("packet") << "fetchHandoffPacket" << "a/b?c"
                                << QByteArray("/api/ai-control/handoffs/a%2Fb%3Fc/packet");
        // An id that is just ".." needs more, since URL handling may treat even %2E%2E as a step
        // up. So the percent signs are encoded as well: ".." becomes "%2E%2E" and then
        // "%252E%252E".
        QTest::newRow("decide") << "decideToolExecution" << ".."
                                << QByteArray("/api/ai-control/tool-executions/%252E%252E/approve");
    }
    void idsStayInTheirSegment()
    {
        QFETCH(QString, op);
        QFETCH(QString, id);
        QFETCH(QByteArray, rawPath);
        fx.service->on("*", "*", Reply::json(Json::object()));
        // The flag is true, which is why the "decide" row expects /approve.
        run(ai(), op, id, true);
        const auto seen = fx.service->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].rawPath, rawPath);
        // Without this check, an id whose "?" started a query could lose its tail there.
        QVERIFY(seen[0].rawQuery.isEmpty());
    }

    // Crosses five operation entries with eight kinds of answer, giving 40 rows. A write returns
    // the text to show the user, or nothing when it succeeded.
    void writeTexts_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<Write>("answer");
        QTest::addColumn<QString>("expected");
        // `refused` is the text when an answer came but held no usable error; `unreachable` is the
        // text when no answer came at all.
        struct Op {
            const char* name;
            bool flag;
            QString refused;
            QString unreachable;
        };
        // decideToolExecution appears twice because its refusal text depends on the flag, while
        // its unreachable text does not. The lead and handoff entries ignore the flag.
        const QList<Op> ops{
            {"updateLeadStatus", true, "Could not update lead status.", "Unable to reach AI leads service."},
            {"acceptHandoff", true, "Could not record handoff acceptance.", "Unable to reach handoff service."},
            {"decideToolExecution", true, "Could not approve tool action.", "Unable to reach AI tool approval service."},
            {"decideToolExecution", false, "Could not deny tool action.", "Unable to reach AI tool approval service."},
            {"setKillSwitch", true, "Could not update AI kill switch.", "Unable to reach AI kill switch service."},
        };
        for (const auto& o : ops) {
            // The " deny" suffix keeps the row names of the two decideToolExecution entries apart.
            const QByteArray tag = QByteArray(o.name) + (o.flag ? "" : " deny");
            QTest::newRow(tag + " error field") << o.name << o.flag << Write::ErrorField << "Not allowed here";
            // A null error counts as no error text, so the operation's own refusal text is used.
            QTest::newRow(tag + " error null") << o.name << o.flag << Write::ErrorNull << o.refused;
            // An error that is a number is still shown, converted to text: 42 becomes "42".
            QTest::newRow(tag + " error number") << o.name << o.flag << Write::ErrorNumber << "42";
            QTest::newRow(tag + " no error") << o.name << o.flag << Write::JsonWithoutError << o.refused;
            QTest::newRow(tag + " html") << o.name << o.flag << Write::Html << o.refused;
            QTest::newRow(tag + " no connection") << o.name << o.flag << Write::NoConnection << o.unreachable;
            QTest::newRow(tag + " time-out") << o.name << o.flag << Write::Timeout << o.unreachable;
            // A 204 has no body to parse, and the write must still count as a success.
            QTest::newRow(tag + " 204") << o.name << o.flag << Write::Success204 << kNoAiAnswer;
        }
    }
    void writeTexts()
    {
        QFETCH(QString, op);
        QFETCH(bool, flag);
        QFETCH(Write, answer);
        QFETCH(QString, expected);
        // Stays the scripted service unless the row needs a missing connection or a time-out;
        // those two cases replace it with the URL from fx.answer().
        QUrl base = fx.service->baseUrl();
        switch (answer) {
        case Write::ErrorField:
            fx.service->on("*", "*", Reply::json(403, Json{{"error", "Not allowed here"}}));
            break;
        case Write::ErrorNull:
            fx.service->on("*", "*", Reply::json(400, Json{{"error", nullptr}}));
            break;
        case Write::ErrorNumber:
            fx.service->on("*", "*", Reply::json(400, Json{{"error", 42}}));
            break;
        case Write::JsonWithoutError:
            fx.service->on("*", "*", Reply::json(409, Json{{"detail", "conflict"}}));
            break;
        case Write::Html:
            fx.service->on("*", "*", Reply::text(502, "<html><body>Bad gateway</body></html>", "text/html"));
            break;
        case Write::NoConnection:
            base = fx.answer(Answer::NoConnection);
            break;
        case Write::Timeout:
            base = fx.answer(Answer::Timeout);
            break;
        case Write::Success204:
            fx.service->on("*", "*", Reply::text(204, {}));
            break;
        }
        // Built only after the switch, because the base URL may have changed there.
        const AiControlService svc(base);
        QCOMPARE(runWrite(svc, op, QStringLiteral("id-1"), flag).value_or(kNoAiAnswer), expected);
    }

    void listsReadObjectsInOrder()
    {
        // Five entries, of which the string, the number and the null are skipped without harming
        // the rest, so two leads remain in their original order.
        fx.service->on("GET", "/api/ai-studio/leads",
                    Reply::json(Json::parse(R"([{"id":"l1","name":""},"skip",7,null,{"id":"l2"}])")));
        const auto leads = QCoro::waitFor(ai().fetchAiLeads(fx.session()));
        QCOMPARE(leads.size(), 2);
        QCOMPARE(leads[0].id, QStringLiteral("l1"));
        // A name that is present but empty stays empty; only a missing name, as in "l2", falls
        // back to "Caller".
        QCOMPARE(leads[0].name, QString());
        QCOMPARE(leads[1].name, QStringLiteral("Caller"));
    }

    // Unlike a non-object entry, which is skipped, an object with a field of the wrong type makes
    // the whole read come back empty. Here the time of "h2" is the string "1500" instead of a
    // number.
    void oneBadRecordEmptiesTheList()
    {
        fx.service->on("GET", "/api/ai-control/handoffs",
                    Reply::json(Json::parse(R"([{"id":"h1","time_to_human_ms":1500.7},{"id":"h2","time_to_human_ms":"1500"}])")));
        QVERIFY(QCoro::waitFor(ai().fetchHandoffs(fx.session())).isEmpty());

        // Scripts the same route again. The newer answer has to replace the older one, or the list
        // would stay empty.
        fx.service->on("GET", "/api/ai-control/handoffs",
                    Reply::json(Json::parse(R"([{"id":"h1","time_to_human_ms":1500.7}])")));
        const auto ok = QCoro::waitFor(ai().fetchHandoffs(fx.session()));
        QCOMPARE(ok.size(), 1);
        // The fraction is cut off, not rounded: 1500.7 gives 1500, where rounding would give 1501.
        QCOMPARE(ok[0].timeToHumanMs, std::optional<qint64>(1500));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray okList = R"([{"id":"1"}])";
        const QByteArray okObject = R"({"ready":true})";
        // The control row: this body does yield one item, so the "0" in the next row comes from
        // the status and not from the content.
        QTest::newRow("list 200") << "fetchToolExecutions" << Answer::Given << 200 << okList << "1";
        // The same good body under 201 is not read, so being a success code is not enough for a
        // list.
        QTest::newRow("list 201") << "fetchToolExecutions" << Answer::Given << 201 << okList << "0";
        QTest::newRow("list object body") << "fetchToolExecutions" << Answer::Given << 200 << okObject << "0";
        QTest::newRow("list html") << "fetchAiLeads" << Answer::Given << 200 << QByteArray("<html></html>") << "0";
        QTest::newRow("list no connection") << "fetchHandoffs" << Answer::NoConnection << 0 << QByteArray() << "0";
        QTest::newRow("list time-out") << "fetchAiLeads" << Answer::Timeout << 0 << QByteArray() << "0";
        QTest::newRow("readiness 200") << "fetchReadiness" << Answer::Given << 200 << okObject << "readiness";
        QTest::newRow("readiness array") << "fetchReadiness" << Answer::Given << 200 << okList << kNoAiAnswer;
        // One field of an unexpected type rejects the whole readiness object, as it does for a
        // list record.
        QTest::newRow("readiness bad kind") << "fetchReadiness" << Answer::Given << 200
                                            << QByteArray(R"({"speech":"on"})") << kNoAiAnswer;
        // The body is valid, but the 500 status alone makes the read fail.
        QTest::newRow("readiness 500") << "fetchReadiness" << Answer::Given << 500 << okObject << kNoAiAnswer;
        QTest::newRow("readiness time-out") << "fetchReadiness" << Answer::Timeout << 0 << QByteArray() << kNoAiAnswer;
        QTest::newRow("packet no connection") << "fetchHandoffPacket" << Answer::NoConnection << 0 << QByteArray()
                                              << kNoAiAnswer;
        // Valid JSON, but a bare string where an object is needed.
        QTest::newRow("packet text body") << "fetchHandoffPacket" << Answer::Given << 200
                                          << QByteArray(R"("summary")") << kNoAiAnswer;
    }
    void readFailures()
    {
        QFETCH(QString, op);
        QFETCH(Answer, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QUrl base = fx.answer(answer, status, body);
        // "h1" serves as the handoff id for packets and as the status filter for tool executions;
        // the other reads here ignore it.
        QCOMPARE(run(AiControlService(base), op, QStringLiteral("h1"), false), expected);
    }

    void packetAndReadinessContent()
    {
        // The content sits under a "packet" key. Of the two facts the empty one is dropped, while
        // " 991 " keeps its spaces, so values are not trimmed.
        fx.service->on("GET", "/api/ai-control/handoffs/h1/packet",
                    Reply::json(Json::parse(R"({"packet":{"summary":"Wants a refund","facts":{"order":" 991 ","empty":""}}})")));
        const auto packet = QCoro::waitFor(ai().fetchHandoffPacket(fx.session(), QStringLiteral("h1")));
        QVERIFY(packet);
        QCOMPARE(packet->summary, QStringLiteral("Wants a refund"));
        QCOMPARE(packet->facts.size(), 1);
        QCOMPARE(packet->facts[0], qMakePair(QStringLiteral("order"), QStringLiteral(" 991 ")));

        // The count is nested under "tool_backlog" in the answer but is a direct field of the
        // result.
        fx.service->on("GET", "/api/ai-control/readiness",
                    Reply::json(Json::parse(R"({"ready":true,"tool_backlog":{"pending_approvals":4}})")));
        const auto readiness = QCoro::waitFor(ai().fetchReadiness(fx.session()));
        QVERIFY(readiness);
        QVERIFY(readiness->ready);
        QCOMPARE(readiness->pendingApprovals, qint64(4));
    }

    void withoutClientNothingIsSent()
    {
        // Scripted even though no request is expected: one that slipped out would be answered and
        // recorded, and the final count would reveal it.
        fx.service->on("*", "*", Reply::json(Json::array()));
        const AiControlService svc = ai();
        const auto leads = QCoro::waitFor(svc.fetchAiLeads(RestSession{nullptr, RestServiceFixture::kHeaders}));
        QVERIFY(leads.isEmpty());
        // With a null client a write reports the same text as for a lost connection, while a list
        // read just comes back empty.
        const auto text = QCoro::waitFor(svc.setKillSwitch(RestSession{nullptr, RestServiceFixture::kHeaders}, true));
        QCOMPARE(text, std::optional<QString>(QStringLiteral("Unable to reach AI kill switch service.")));
        QCOMPARE(fx.service->requests().size(), 0);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QUORVEX_TEST_MAIN(TestAiControlService)
#include "tst_ai_control_service.moc"
