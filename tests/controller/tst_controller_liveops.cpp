// Live operations and reports against the fake service: the snapshot and the reports read
// through their key aliases (a key present with null falls through), the local agent
// status, the supervisor actions, the SLA threshold, the call history with its fallback,
// the quality and AI summaries, the merged call list and its missed calls.

#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "controller/operation_table.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Keeps the order, so comparing ids also checks how a list was sorted or merged.
QStringList idsOf(const QList<CdrRecord>& records)
{
    QStringList ids;
    for (const CdrRecord& r : records)
        ids << r.id;
    return ids;
}

// Starts from an empty JSON object, so the fields not given here hold the same defaults as those
// of a record read from the service.
CdrRecord record(const QString& id, const QString& direction, const QString& disposition)
{
    CdrRecord r = CdrRecord::fromJson(Json::object());
    r.id = id;
    r.direction = direction;
    r.disposition = disposition;
    return r;
}

} // namespace

// Each test signs in, sets raw answers on the fake service, runs one fetch or action of the live
// operations area to its end, and compares what the area then holds with the requests the service
// recorded. The tables mostly vary the answer's bytes, because the reading of aliases, nulls and
// wrong kinds is what can break unseen. Counts of requests are exact, which works because signing
// in clears the record once its own reads have settled.
class TestControllerLiveOps : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

    // The body goes out as given under a JSON content type, even when it is HTML or empty, so that
    // answers which do not parse can be tested too.
    void answer(const QByteArray& method, const QString& path, int status, const QByteArray& body)
    {
        f.service->on(method, path, Reply::text(status, body, "application/json"));
    }

    // Signs in with three extensions held and waits for what the sign-in's refresh reads.
    void signInAndSettle(const Json& user = sampleUser())
    {
        // The number of rows matters: where the statistics give no total, the snapshot counts the
        // extensions held, which is why so many expectations say 3.
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::json(Json::array({Json{{"extension_number", "1001"}}, Json{{"extension_number", "1002"}},
                                               Json{{"extension_number", "1003"}}})));
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
        // Waits for the live connection too, so that the sign-in's own traffic is over before the
        // record is cleared.
        QTRY_VERIFY(f.controller->realtimeConnected());
        f.settleRefreshReads();
        QCOMPARE(f.controller->admin()->extensions().size(), 3);
        // From here on the record is the test's own, and an expected count of 1 or 0 can be exact.
        f.service->clearRequests();
    }

    // Empty bytes mean that this read fails, with 500 for the live data and 503 for the
    // statistics. An answer that is there but says nothing has to be given as "{}".
    void serveLive(const QByteArray& live, const QByteArray& stats)
    {
        if (live.isEmpty())
            answer("GET", QStringLiteral("/api/callcenter/live"), 500, "");
        else
            answer("GET", QStringLiteral("/api/callcenter/live"), 200, live);
        if (stats.isEmpty())
            answer("GET", QStringLiteral("/api/dashboard/stats"), 503, "");
        else
            answer("GET", QStringLiteral("/api/dashboard/stats"), 200, stats);
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    // Each row pairs a live body with a statistics body and gives the snapshot expected from both.
    // Empty bytes stand for a failed read, as in serveLive.
    void snapshotReadsItsAliases_data()
    {
        QTest::addColumn<QByteArray>("live");
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<double>("sla");
        QTest::addColumn<double>("asr");
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("watchdog");
        QTest::addColumn<int>("tenants");
        QTest::addColumn<int>("extensions");
        // Counts of breaches, inbound calls, outbound calls and agents.
        QTest::addColumn<QList<int>>("lists");

        // Shows the defaults of a snapshot: 100 percent for a missing rate, no wait, a threshold
        // of 60 seconds, "UNKNOWN" for the watchdog, no tenants, and the 3 extensions held.
        QTest::newRow("the SLA alone, no stats")
            << QByteArray(R"({"sla":87.5})") << QByteArray() << 87.5 << 100.0 << 0 << 60 << "UNKNOWN" << 0 << 3
            << QList<int>{0, 0, 0, 0};
        // For each value the first name is there but null, so the next one is read: "sla_pct"
        // gives 91 although it is text, and the threshold "30" becomes the number 30. The null
        // totalExtensions leaves the count at 3.
        QTest::newRow("a key present with null falls through")
            << QByteArray(R"({"slaPct":null,"sla_pct":"91","asrPct":null,"asr":"77.5","avgQueueWaitSec":null,"avg_wait_sec":12,"slaThresholdSec":null,"sla_threshold_sec":"30"})")
            << QByteArray(R"({"activeTenants":null,"totalExtensions":null,"watchdog":{"status":null}})") << 91.0 << 77.5
            << 12 << 30 << "UNKNOWN" << 0 << 3 << QList<int>{0, 0, 0, 0};
        // A total from the statistics wins over the count of extensions held, so 57 is expected
        // here and not 3.
        QTest::newRow("the first names of each")
            << QByteArray(R"({"slaPct":95.5,"asrPct":61.2,"avgQueueWaitSec":14,"slaThresholdSec":45,"slaBreaches":[{"caller":"Maria"}],"inboundCalls":[{"uuid":"a"},{"uuid":"b"}],"outboundCalls":[{"uuid":"c"}],"agents":[{"ext":"1002"},{"ext":"1005"},{"ext":"1010"}]})")
            << QByteArray(R"({"activeTenants":4,"totalExtensions":57,"watchdog":{"status":"HEALTHY"}})") << 95.5 << 61.2 << 14
            << 45 << "HEALTHY" << 4 << 57 << QList<int>{1, 2, 1, 3};
        QTest::newRow("the snake-case names")
            << QByteArray(R"({"sla_pct":80,"asr_pct":55,"avg_wait_sec":"9","sla_threshold_sec":20,"sla_breaches":[{},{}],"inbound_calls":[{}],"outbound_calls":[{},{}],"agent_presence":[{}]})")
            << QByteArray(R"({"watchdog":{"status":"DEGRADED"}})") << 80.0 << 55.0 << 9 << 20 << "DEGRADED" << 0 << 3
            << QList<int>{2, 1, 2, 1};
        // The inbound calls are found under "queue_calls", the outbound under "outboundAgentCalls"
        // and the agents under "agentPresence". The rates are in neither body and stay at 100.
        QTest::newRow("the last names of each")
            << QByteArray(R"({"avgWaitSec":7,"queue_calls":[{},{},{}],"outboundAgentCalls":[{}],"agentPresence":[{},{}]})")
            << QByteArray() << 100.0 << 100.0 << 7 << 60 << "UNKNOWN" << 0 << 3 << QList<int>{0, 3, 1, 2};
        // The null inboundCalls gives way to the next name, with one call. The object under
        // outboundCalls ends the search, so the list in "outbound_calls" is not read and the count
        // is 0. Of the three agents only the object is kept.
        QTest::newRow("a null list falls through, a list of the wrong kind does not")
            << QByteArray(R"({"inboundCalls":null,"inbound_calls":[{}],"outboundCalls":{"uuid":"c"},"outbound_calls":[{}],"agents":[1,"x",{}],"slaBreaches":"none"})")
            << QByteArray() << 100.0 << 100.0 << 0 << 60 << "UNKNOWN" << 0 << 3 << QList<int>{0, 1, 0, 1};
        // One answer is enough for a new snapshot: the statistics fill in their part, with tenants
        // read from the text "2", and the live part takes its defaults.
        QTest::newRow("the stats alone")
            << QByteArray() << QByteArray(R"({"activeTenants":"2","totalExtensions":12,"watchdog":{"status":"HEALTHY"}})")
            << 100.0 << 100.0 << 0 << 60 << "HEALTHY" << 2 << 12 << QList<int>{0, 0, 0, 0};
        // The text "OK" is not taken as a status; only an object with a status inside is.
        QTest::newRow("a watchdog that is not an object")
            << QByteArray("{}") << QByteArray(R"({"watchdog":"OK"})") << 100.0 << 100.0 << 0 << 60 << "UNKNOWN" << 0 << 3
            << QList<int>{0, 0, 0, 0};
    }
    // Serves the row's two bodies, fetches once and compares the snapshot field by field.
    void snapshotReadsItsAliases()
    {
        QFETCH(QByteArray, live);
        QFETCH(QByteArray, stats);
        QFETCH(double, sla);
        QFETCH(double, asr);
        QFETCH(int, wait);
        QFETCH(int, threshold);
        QFETCH(QString, watchdog);
        QFETCH(int, tenants);
        QFETCH(int, extensions);
        QFETCH(QList<int>, lists);
        signInAndSettle();
        serveLive(live, stats);
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        const LiveOpsSnapshot s = f.controller->liveOps()->liveOps();
        QCOMPARE(s.slaPct, sla);
        QCOMPARE(s.asrPct, asr);
        QCOMPARE(s.avgQueueWaitSec, wait);
        QCOMPARE(s.slaThresholdSec, threshold);
        QCOMPARE(s.watchdogStatus, watchdog);
        QCOMPARE(s.activeTenants, tenants);
        QCOMPARE(s.totalExtensions, extensions);
        // The lists are compared by size, in the order named at the column: breaches, inbound,
        // outbound, agents.
        QCOMPARE((QList<int>{int(s.slaBreaches.size()), int(s.inboundCalls.size()), int(s.outboundCalls.size()),
                             int(s.agents.size())}),
                 lists);
        // Each list reads its calls with its own direction: the fallbacks tell them apart.
        for (const LiveCallItem& call : s.inboundCalls)
            QCOMPARE(call.queueOrTrunk, QStringLiteral("Enterprise Support Q"));
        for (const LiveCallItem& call : s.outboundCalls)
            QCOMPARE(call.queueOrTrunk, QStringLiteral("Telnyx SIP Trunk"));
        // One fetch makes one request for each of the two paths, also in the rows where a read
        // fails, so a failure is not tried again.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/callcenter/live")), 1);
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/dashboard/stats")), 1);
    }

    // Both reads fail here, first before any snapshot exists and then after a good one. In neither
    // case does the state change, but each fetch still signals, so a view that waits for it is not
    // left waiting.
    void noAnswerKeepsTheSnapshotAndStillNotifies()
    {
        signInAndSettle();
        // Nothing fetched yet: a new placeholder on every read, counting what is held now.
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("LOADING"));
        // The placeholder shows a rate of 0, whereas a fetched snapshot without that key shows
        // 100.
        QCOMPARE(f.controller->liveOps()->liveOps().slaPct, 0.0);
        QCOMPARE(f.controller->liveOps()->liveOps().totalExtensions, 3);
        QSignalSpy liveOpsChanged(f.controller->liveOps(), &LiveOpsArea::changed);
        serveLive({}, {});
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        QCOMPARE(liveOpsChanged.size(), 1);
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("LOADING"));

        // A good snapshot in between, with values that are neither the placeholder's nor the
        // defaults, so keeping it can be told from building a new one.
        serveLive(R"({"slaPct":88})", R"({"watchdog":{"status":"HEALTHY"}})");
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        serveLive({}, {});
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        // Three fetches, three signals: two without an answer and one with.
        QCOMPARE(liveOpsChanged.size(), 3);
        // The failed fetch after the good one neither blanks the values nor brings the placeholder
        // back.
        QCOMPARE(f.controller->liveOps()->liveOps().slaPct, 88.0);
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("HEALTHY"));
    }

    // The gateway is first marked unhealthy by a failed health check, so the healthy state at the
    // end must come from the fetch.
    void answeredLiveReadMarksTheGatewayHealthy()
    {
        signInAndSettle();
        answer("GET", QStringLiteral("/api/health"), 500, "");
        QVERIFY(!QCoro::waitFor(f.controller->checkGatewayHealth()));
        // The live path itself fails here. The empty object from the statistics is the only
        // answer, and it is enough.
        serveLive({}, R"({})");
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        QVERIFY(f.controller->gatewayHealthy());
    }

    // Changes agents in the snapshot held and checks both what the change touches and what it must
    // leave alone.
    void agentStatusIsLocal()
    {
        signInAndSettle();
        serveLive(R"({"slaThresholdSec":30,"slaBreaches":[{"caller":"Maria","wait_sec":70}],"agents":[{"ext":"1002","status":"on call","active_target":"Maria Lopez"},{"ext":"1005","status":"available"}]})",
                  {});
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        // Drops the fetch's own requests, so the check at the end sees only what the status
        // changes would send.
        f.service->clearRequests();
        f.controller->liveOps()->updateAgentStatus(QStringLiteral("1002"), QStringLiteral("Paused"));
        f.controller->liveOps()->updateAgentStatus(QStringLiteral("1005"), QStringLiteral("On Call (Outbound)"));
        LiveOpsSnapshot s = f.controller->liveOps()->liveOps();
        QCOMPARE(s.agents[0].status, QStringLiteral("Paused"));
        // The agent had been served with a target, "Maria Lopez". Setting the status to Paused
        // clears it.
        QCOMPARE(s.agents[0].activeTarget, QString());
        // The served body gives no count of calls, so 14 is the default of the agent when read,
        // and the change has kept it.
        QCOMPARE(s.agents[0].callsHandled, 14);
        QCOMPARE(s.agents[1].status, QStringLiteral("On Call (Outbound)"));
        // The rest of the snapshot comes through unchanged, here the threshold and the one breach.
        QCOMPARE(s.slaThresholdSec, 30);
        QCOMPARE(s.slaBreaches.size(), 1);
        // An active target stays for a status that is not idle.
        f.controller->liveOps()->updateAgentStatus(QStringLiteral("1002"), QStringLiteral("On Call (Inbound)"));
        // None of the three status changes sent anything to the service.
        QVERIFY(f.service->requests().isEmpty());
    }

    // The placeholder has no agents, so there is nothing to change and no agent is added. The call
    // does have one effect: the placeholder is now held instead of being made anew on each read.
    void agentStatusBeforeAnySnapshotKeepsThePlaceholder()
    {
        signInAndSettle();
        f.controller->liveOps()->updateAgentStatus(QStringLiteral("1002"), QStringLiteral("Available"));
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("LOADING"));
        QVERIFY(f.controller->liveOps()->liveOps().agents.isEmpty());
        // It is held now: more extensions do not change its count until a fetch replaces it.
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(Json::array({Json::object()})));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        // The extensions have shrunk from three to one, but the held placeholder still carries the
        // count from the moment it was made.
        QCOMPARE(f.controller->liveOps()->liveOps().totalExtensions, 3);
        serveLive(R"({})", {});
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("UNKNOWN"));
        // The statistics failed, so the new snapshot counts the extensions held at this moment,
        // which is one.
        QCOMPARE(f.controller->liveOps()->liveOps().totalExtensions, 1);
    }

    // Each row gives an answer to the supervisor's request, the exact body that must have been
    // sent, and the text shown to the user.
    void supervisorActions_data()
    {
        QTest::addColumn<bool>("withExtension");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("text");
        // A message from the service is shown as it is, before any text of the client's own.
        QTest::newRow("listen, the service's text")
            << true << "spy" << 200 << QByteArray(R"({"message":"Listening to Ext 1002."})")
            << QByteArray(R"({"uuid":"call 1","action":"spy","supervisorExt":"1002"})") << "Listening to Ext 1002.";
        // An empty body with a good status is still a success. The text is then made from the
        // action in capitals.
        QTest::newRow("whisper, an empty answer")
            << true << "whisper" << 200 << QByteArray()
            << QByteArray(R"({"uuid":"call 1","action":"whisper","supervisorExt":"1002"})")
            << "Supervisor WHISPER active on your extension.";
        // Without an extension of the user's own the key is left out of the body, not sent empty.
        // A null message counts as none, and 202 is as good as 200.
        QTest::newRow("no own extension: not sent")
            << false << "barge" << 202 << QByteArray(R"({"message":null})")
            << QByteArray(R"({"uuid":"call 1","action":"barge"})") << "Supervisor BARGE active on your extension.";
        // Without a reason from the service the text names the action and the status code.
        QTest::newRow("barge refused without a reason")
            << true << "barge" << 409 << QByteArray() << QByteArray(R"({"uuid":"call 1","action":"barge","supervisorExt":"1002"})")
            << "Could not start BARGE (409).";
        QTest::newRow("refused with a reason")
            << true << "spy" << 403 << QByteArray(R"({"error":"Only supervisors can join calls."})")
            << QByteArray(R"({"uuid":"call 1","action":"spy","supervisorExt":"1002"})") << "Only supervisors can join calls.";
        // Even with status 200, a body that is there but is no JSON object is treated like a
        // service that cannot be reached. Only an empty body passes.
        QTest::newRow("an answer that is not an object")
            << true << "spy" << 200 << QByteArray("<html>ok</html>")
            << QByteArray(R"({"uuid":"call 1","action":"spy","supervisorExt":"1002"})")
            << "Unable to reach supervisor coaching service.";
        QTest::newRow("no answer") << true << "spy" << 0 << QByteArray()
                                   << QByteArray(R"({"uuid":"call 1","action":"spy","supervisorExt":"1002"})")
                                   << "Unable to reach supervisor coaching service.";
    }
    // The same steps serve answered and unanswered rows. A status of 0 makes the service stay
    // silent, and the wait then goes through the client's time-out.
    void supervisorActions()
    {
        QFETCH(bool, withExtension);
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, sent);
        QFETCH(QString, text);
        Json user = sampleUser();
        if (!withExtension)
            user.erase("extension_number");
        // The user goes in after the edit above, since the own extension comes from the signed-in
        // user. The list of three extensions is served in both cases and does not stand in for it.
        signInAndSettle(user);
        const QString path = QStringLiteral("/api/callcenter/supervisor-action");
        // The fetched column is also called answer and hides the helper in this function, hence
        // the call through this.
        if (status)
            this->answer("POST", path, status, answer);
        else
            f.service->on("POST", path, Reply::silence());
        // Kept as a function so that the request starts only when the branch taken below calls it.
        const auto send = [&] { return f.controller->liveOps()->sendSupervisorCallAction(action, QStringLiteral("call 1")); };
        QCOMPARE(status ? QCoro::waitFor(send()) : untilTimedOut(std::chrono::seconds(6), send), text);
        // Compared as bytes, so the order of the keys counts, and so does a key that should not be
        // there.
        QCOMPARE(f.service->requestsTo("POST", path).first().body, sent);
    }

    // Each row gives the seconds asked for, the service's answer, the seconds that must be sent
    // and the text shown.
    void slaThreshold_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("text");
        // 5 is raised to 10 before it is sent, and the text names the value sent, not the one
        // asked for.
        QTest::newRow("below the range") << 5 << 200 << QByteArray() << 10 << "Queue SLA threshold updated to 10s.";
        // 3600 is lowered to 1800, the upper end of the range. With a good status the body is not
        // read, so even HTML does no harm.
        QTest::newRow("above the range") << 3600 << 204 << QByteArray("<html/>") << 1800
                                         << "Queue SLA threshold updated to 1800s.";
        QTest::newRow("refused with a reason") << 45 << 422 << QByteArray(R"({"error":"Locked by the reseller."})") << 45
                                               << "Locked by the reseller.";
        // An empty refusal counts as a plain refusal. The 502 with HTML in the next row is instead
        // taken for a service that cannot answer properly, and gets the other text.
        QTest::newRow("refused without one") << 45 << 500 << QByteArray() << 45 << "Could not update SLA threshold.";
        QTest::newRow("a refusal that is not an object") << 45 << 502 << QByteArray("<html/>") << 45
                                                         << "Unable to update SLA threshold right now.";
        QTest::newRow("no answer") << 45 << 0 << QByteArray() << 45 << "Unable to update SLA threshold right now.";
    }
    // Sends one change and then checks the request, the text and whether the live operations were
    // read again.
    void slaThreshold()
    {
        QFETCH(int, seconds);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, sent);
        QFETCH(QString, text);
        signInAndSettle();
        // 77 is neither a value that the rows send nor the default of 60, so finding it afterwards
        // proves a new read.
        serveLive(R"({"slaThresholdSec":77})", {});
        const QString path = QStringLiteral("/api/callcenter/sla-config");
        if (status)
            this->answer("PUT", path, status, answer);
        else
            f.service->on("PUT", path, Reply::silence());
        const auto update = [&] { return f.controller->liveOps()->updateSlaThreshold(seconds); };
        QCOMPARE(status ? QCoro::waitFor(update()) : untilTimedOut(std::chrono::seconds(6), update), text);
        QCOMPARE(f.service->requestsTo("PUT", path).first().json(), (Json{{"threshold_sec", sent}}));
        // A change refreshes the live operations before its text returns.
        const bool changed = status >= 200 && status < 300;
        // The update has already returned here, so the count also shows that the text does not
        // come back before the refresh has been asked for.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/callcenter/live")), changed ? 1 : 0);
        // Nothing was fetched before the update, so after a refusal the placeholder's 60 is still
        // what is held.
        QCOMPARE(f.controller->liveOps()->liveOps().slaThresholdSec, changed ? 77 : 60);
    }

    // The two number columns are packed lists, so their order is fixed by the comment below and
    // must match the comparison in the test. The last two columns describe the first bar and the
    // first leaderboard row as text.
    void reportsSummaryReadsItsAliases_data()
    {
        QTest::addColumn<QByteArray>("summary");
        // asr, profit, spend; acd, inbound, outbound, minutes, bars, leaderboard rows.
        QTest::addColumn<QList<double>>("reals");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("firstBar");    // label / inbound / outbound
        QTest::addColumn<QString>("firstLeader"); // extension / name / inbound / outbound / talk / sla

        // The second bar has no counts and is still a bar, so two are expected.
        QTest::newRow("the first names of each")
            << QByteArray(R"({"asrPct":64.5,"acdSec":212,"netCarrierProfit":18.25,"totalCarrierSpend":65.1,"totalInboundCalls":410,"totalOutboundCalls":132,"totalBillableMinutes":1930,"volumeSeries":[{"label":"Mon 3","inbound":40,"outbound":12},{"label":"Tue 4"}],"agentLeaderboard":[{"extension_number":"1002","agent_name":"Sam Agent","inbound_answered":88,"outbound_connected":14,"avg_talk_sec":190,"sla_pct":92.5}]})")
            << QList<double>{64.5, 18.25, 65.1} << QList<int>{212, 410, 132, 1930, 2, 1} << "Mon 3/40/12"
            << "1002/Sam Agent/88/14/190/92.5";
        // The search goes on past each null: "acd_sec" is null and "avg_duration_sec" gives 99,
        // "net_profit" is null and "margin_usd" gives 3.5. The spend comes from "total_revenue",
        // the day 12 becomes the label "12", and the leader's last figure is taken from "csat".
        QTest::newRow("the later names, nulls falling through")
            << QByteArray(R"({"asrPct":null,"asr_pct":"58","acd_sec":null,"avg_duration_sec":99,"net_profit":null,"margin_usd":3.5,"total_revenue":"12.5","inbound_calls":7,"outbound_calls":"3","total_minutes":41,"volumeSeries":null,"daily_volume":[{"day":12,"inbound_calls":"5","outbound_calls":2}],"leaderboard":null,"agents":[{"ext":1005,"name":"Casey","answered":"9","outbound":2,"avg_duration":80,"csat":4.5}]})")
            << QList<double>{58, 3.5, 12.5} << QList<int>{99, 7, 3, 41, 1, 1} << "12/5/2" << "1005/Casey/9/2/80/4.5";
        // An empty volumeSeries is present, so the bar in hourlyVolume is not used. The object
        // under "agent_leaderboard" also ends the search and gives no rows.
        QTest::newRow("the first present list decides, even empty")
            << QByteArray(R"({"volumeSeries":[],"hourlyVolume":[{"hour":9,"inbound":3}],"agent_leaderboard":{"1002":{}},"leaderboard":[{}]})")
            << QList<double>{0, 0, 0} << QList<int>{0, 0, 0, 0, 0, 0} << QString() << QString();
        // A bar without a usable label is called "Day" and a row without a name "Agent", with an
        // empty extension. The bare 5 among the bars is skipped.
        QTest::newRow("defaults of a bar and a row")
            << QByteArray(R"({"hourlyVolume":[{"period":null},5],"leaderboard":[{"extension":null}]})")
            << QList<double>{0, 0, 0} << QList<int>{0, 0, 0, 0, 1, 1} << "Day/0/0" << "/Agent/0/0/0/0";
    }
    // Serves one summary, reads the reports and compares the numbers first and the first entries
    // after them.
    void reportsSummaryReadsItsAliases()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QList<double>, reals);
        QFETCH(QList<int>, counts);
        QFETCH(QString, firstBar);
        QFETCH(QString, firstLeader);
        signInAndSettle();
        answer("GET", QStringLiteral("/api/reports/summary"), 200, summary);
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        // Checked before the optional is read on the next line, where an empty one would be
        // undefined behaviour.
        QVERIFY(f.controller->liveOps()->reportsSummary());
        const ReportsSummary s = *f.controller->liveOps()->reportsSummary();
        QCOMPARE((QList<double>{s.asrPct, s.netCarrierProfit, s.totalCarrierSpend}), reals);
        QCOMPARE((QList<int>{int(s.acdSec), int(s.totalInboundCalls), int(s.totalOutboundCalls), int(s.totalBillableMinutes),
                             int(s.volumeSeries.size()), int(s.agentLeaderboard.size())}),
                 counts);
        // The list sizes were compared just above, so skipping an empty list cannot hide a bar
        // that went missing.
        if (!s.volumeSeries.isEmpty()) {
            const VolumeBarPoint& b = s.volumeSeries.first();
            QCOMPARE(QStringLiteral("%1/%2/%3").arg(b.label).arg(b.inbound).arg(b.outbound), firstBar);
        }
        if (!s.agentLeaderboard.isEmpty()) {
            const AgentLeaderboardEntry& e = s.agentLeaderboard.first();
            // Joined into one text so a failure shows the whole row. A real number is written in
            // its short form, 92.5 or 0, as the data rows expect.
            QCOMPARE(QStringLiteral("%1/%2/%3/%4/%5/%6")
                         .arg(e.extensionNumber, e.agentName)
                         .arg(e.inboundAnswered)
                         .arg(e.outboundConnected)
                         .arg(e.avgTalkSec)
                         .arg(e.slaPct),
                     firstLeader);
        }
    }

    // The report fetch signals even when the summary is refused, and the summary held stays.
    void refusedSummaryKeepsTheLastAndStillNotifies()
    {
        signInAndSettle();
        answer("GET", QStringLiteral("/api/reports/summary"), 200, R"({"asrPct":50})");
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        QSignalSpy liveOpsChanged(f.controller->liveOps(), &LiveOpsArea::changed);
        // The refusal carries a body that would read well. If 10 turned up afterwards, the status
        // would have been ignored.
        answer("GET", QStringLiteral("/api/reports/summary"), 500, R"({"asrPct":10})");
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        // A lower bound only, because the report fetch reads more than the summary and this test
        // does not fix how often it signals.
        QVERIFY(liveOpsChanged.size() >= 1);
        QCOMPARE(f.controller->liveOps()->reportsSummary()->asrPct, 50.0);
    }

    // Each row pairs an answer of the sync path with one of the records path and tells which of
    // them, if either, replaces the history. The history holds a single call, "old", beforehand.
    void callHistory_data()
    {
        QTest::addColumn<int>("syncStatus");
        QTest::addColumn<QByteArray>("sync");
        QTest::addColumn<QByteArray>("cdrs"); // empty: /api/cdrs fails
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("fellBack");
        // The 7 is skipped and the others are kept, one by "call_uuid" and one by "uuid". The
        // records are not asked for.
        QTest::newRow("the calls of the sync answer")
            << 200 << QByteArray(R"({"calls":[{"call_uuid":"a"},7,{"uuid":"b"}]})") << QByteArray(R"([{"id":"x"}])")
            << QStringList{"a", "b"} << false;
        // An empty list is a valid answer, so "old" goes and the records are not asked for.
        // Compare the empty fallback further down, which changes nothing.
        QTest::newRow("an empty sync list empties the history")
            << 200 << QByteArray(R"({"calls":[]})") << QByteArray(R"([{"id":"x"}])") << QStringList{} << false;
        // An object without the key is read like one with an empty list, whereas a key with the
        // wrong kind of value falls back.
        QTest::newRow("a sync answer without calls counts as empty")
            << 200 << QByteArray(R"({"next_cursor":null})") << QByteArray(R"([{"id":"x"}])") << QStringList{} << false;
        // The records may come wrapped under "cdrs", as here, or as a bare list, as in the next
        // row.
        QTest::newRow("a refused sync falls back to the records")
            << 404 << QByteArray() << QByteArray(R"({"cdrs":[{"id":"x"},{"id":"y"}]})") << QStringList{"x", "y"} << true;
        QTest::newRow("calls that are not a list fall back")
            << 200 << QByteArray(R"({"calls":"none"})") << QByteArray(R"([{"id":"x"}])") << QStringList{"x"} << true;
        QTest::newRow("a sync answer that is not an object falls back")
            << 200 << QByteArray(R"([{"call_uuid":"a"}])") << QByteArray(R"([{"id":"x"}])") << QStringList{"x"} << true;
        // The records are only a substitute, so an empty list from them does not wipe the history
        // that is held.
        QTest::newRow("an empty fallback keeps the history")
            << 404 << QByteArray() << QByteArray("[]") << QStringList{"old"} << true;
        QTest::newRow("a failed fallback keeps the history")
            << 404 << QByteArray() << QByteArray() << QStringList{"old"} << true;
    }
    // Fetches twice: first to put "old" in place, then with the row's answers.
    void callHistory()
    {
        QFETCH(int, syncStatus);
        QFETCH(QByteArray, sync);
        QFETCH(QByteArray, cdrs);
        QFETCH(QStringList, ids);
        QFETCH(bool, fellBack);
        signInAndSettle();
        answer("GET", QStringLiteral("/api/mobile/calls/sync"), 200, R"({"calls":[{"call_uuid":"old"}]})");
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        QCOMPARE(idsOf(f.controller->liveOps()->cdrs()), QStringList{"old"});
        // The first fetch's requests are dropped, so the counts below belong to the second one
        // alone.
        f.service->clearRequests();

        answer("GET", QStringLiteral("/api/mobile/calls/sync"), syncStatus, sync);
        if (cdrs.isEmpty())
            answer("GET", QStringLiteral("/api/cdrs"), 500, "");
        else
            answer("GET", QStringLiteral("/api/cdrs"), 200, cdrs);
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        // The order is compared as well, and it is the order in which the service listed the
        // calls.
        QCOMPARE(idsOf(f.controller->liveOps()->cdrs()), ids);
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/cdrs")), fellBack ? 1 : 0);
        // The request asks for 60 calls and sends no other parameter.
        QCOMPARE(f.service->requestsTo("GET", QStringLiteral("/api/mobile/calls/sync")).first().rawQuery,
                 QStringLiteral("limit=60"));
    }

    // Three reads follow one another here: the quality report, its alerts and the AI analytics. In
    // the expected columns -1 stands for a value that is absent, which is not the same as a count
    // of 0.
    void qualityAndAnalytics_data()
    {
        QTest::addColumn<int>("qualityStatus"); // 0: no answer
        QTest::addColumn<QByteArray>("quality");
        QTest::addColumn<QByteArray>("alerts");
        QTest::addColumn<QByteArray>("analytics");
        QTest::addColumn<int>("measured");   // -1: no report
        QTest::addColumn<int>("alertCount");
        QTest::addColumn<int>("analysed");   // -1: no summary
        QTest::addColumn<int>("alertReads");
        // The three items of the alerts list become the report's alertCount of 3, whatever the
        // items hold.
        QTest::newRow("all three answered")
            << 200 << QByteArray(R"({"days":14,"measured":120,"avg_mos":"4.21"})") << QByteArray(R"([{},{},{}])")
            << QByteArray(R"({"total_calls":88,"sentiment_breakdown":{"positive":50,"escalated":3}})") << 120 << 3 << 88 << 1;
        // The alerts come wrapped in an object, which counts as none and leaves the report itself
        // intact. The analytics are a list, so there is no summary at all.
        QTest::newRow("alerts that are not a list count none")
            << 200 << QByteArray(R"({"measured":5})") << QByteArray(R"({"alerts":[{}]})") << QByteArray("[]") << 5 << 0
            << -1 << 1;
        // With status 500 the body is ignored and there is no report, but the alerts are asked for
        // all the same. The empty analytics object does make a summary, one with 0 calls.
        QTest::newRow("a refused report still asks for the alerts")
            << 500 << QByteArray(R"({"measured":5})") << QByteArray("[{}]") << QByteArray("{}") << -1 << 0 << 0 << 1;
        // Silence is treated differently from a refusal: the alerts are not requested, yet the
        // analytics are, here under the name "totalCalls".
        QTest::newRow("an unanswered report skips the alerts")
            << 0 << QByteArray() << QByteArray("[{}]") << QByteArray(R"({"totalCalls":4})") << -1 << 0 << 4 << 0;
    }
    // Runs the chain of reads once and checks the signal, the requests and both results.
    void qualityAndAnalytics()
    {
        QFETCH(int, qualityStatus);
        QFETCH(QByteArray, quality);
        QFETCH(QByteArray, alerts);
        QFETCH(QByteArray, analytics);
        QFETCH(int, measured);
        QFETCH(int, alertCount);
        QFETCH(int, analysed);
        QFETCH(int, alertReads);
        signInAndSettle();
        if (qualityStatus)
            answer("GET", QStringLiteral("/api/reports/quality"), qualityStatus, quality);
        else
            f.service->on("GET", QStringLiteral("/api/reports/quality"), Reply::silence());
        answer("GET", QStringLiteral("/api/reports/quality/alerts"), 200, alerts);
        answer("GET", QStringLiteral("/api/ai-agents/analytics"), 200, analytics);
        QSignalSpy liveOpsChanged(f.controller->liveOps(), &LiveOpsArea::changed);
        // Without an answer on quality, the analytics are still read, under the longer time-out.
        const auto fetch = [this] { return f.controller->liveOps()->fetchQualityAndAiAnalytics(); };
        if (qualityStatus)
            QCoro::waitFor(fetch());
        else
            untilTimedOut(std::chrono::seconds(5), fetch);
        // One signal for the whole chain, not one for each of its reads.
        QCOMPARE(liveOpsChanged.size(), 1);
        QCOMPARE(f.service->requestsTo("GET", QStringLiteral("/api/reports/quality")).first().rawQuery, QStringLiteral("days=14"));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/reports/quality/alerts")), alertReads);
        const auto report = f.controller->liveOps()->callQualityReport();
        // An absent report is turned into -1 to match the column, so the optional is not read when
        // it is empty.
        QCOMPARE(report ? int(report->measured) : -1, measured);
        if (report)
            QCOMPARE(report->alertCount, alertCount);
        const auto summary = f.controller->liveOps()->multilingualAnalytics();
        QCOMPARE(summary ? int(summary->totalCalls) : -1, analysed);
    }

    // The fixture is set up but nobody signs in, so the fetch has to end by itself without a
    // request.
    void nothingAskedWhileSignedOut()
    {
        QCoro::waitFor(f.controller->liveOps()->fetchQualityAndAiAnalytics());
        QVERIFY(f.service->requests().isEmpty());
    }

    // Checks the rule for a missed call twice, through the area's own list and over a merged one,
    // with the same expected calls from the service.
    void missedCallsAmongTheMergedList()
    {
        signInAndSettle();
        answer("GET", QStringLiteral("/api/mobile/calls/sync"), 200,
               R"({"calls":[{"call_uuid":"s1","direction":"Inbound","disposition":"call_rejected"},{"call_uuid":"s2","direction":"inbound","disposition":"ANSWERED"},{"call_uuid":"s3","direction":"outbound","disposition":"NO_ANSWER"},{"call_uuid":"s4","direction":"inbound","disposition":"USER_BUSY"},{"call_uuid":"s5","direction":"inbound","disposition":"NO_ANSWER"}]})");
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        QCOMPARE(idsOf(f.controller->liveOps()->cdrs()), (QStringList{"s1", "s2", "s3", "s4", "s5"}));
        // A missed call is inbound and was rejected, busy or not answered. The case of the words
        // does not matter, as s1 shows with "Inbound" and "call_rejected". s3 was not answered
        // either, but it is outbound.
        QCOMPARE(idsOf(f.controller->liveOps()->missedCalls()), (QStringList{"s1", "s4", "s5"}));

        // This device's records come first, nothing merged or removed.
        const QList<CdrRecord> local = {record("l1", "inbound", "CALL_REJECTED"), record("s2", "inbound", "ANSWERED")};
        const QList<CdrRecord> merged = LiveOpsArea::mergeCallRecords(local, f.controller->liveOps()->cdrs());
        // s2 is in both lists and appears twice. The two local records lead, and the service's
        // five follow in their own order.
        QCOMPARE(idsOf(merged), (QStringList{"l1", "s2", "s1", "s2", "s3", "s4", "s5"}));
        QStringList missed;
        for (const CdrRecord& r : merged)
            if (LiveOpsArea::isMissedCall(r))
                missed << r.id;
        QCOMPARE(missed, (QStringList{"l1", "s1", "s4", "s5"}));
    }

    // Covers the badge at 0, where nothing may happen, and at 3, where it is cleared with one
    // signal each from the call state and the controller.
    void markingMissedCallsRead()
    {
        signInAndSettle();
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        f.controller->liveOps()->markMissedCallsRead();
        QCOMPARE(changed.size(), 0);
        f.controller->call()->setMissedCallBadge(3);
        // Made after the badge was set to 3, so it counts the clearing alone.
        QSignalSpy badge(f.controller->call(), &CallState::missedCallBadgeChanged);
        f.controller->liveOps()->markMissedCallsRead();
        QCOMPARE(f.controller->call()->missedCallBadge(), 0);
        QCOMPARE(badge.size(), 1);
        // The controller's spy has watched since before the badge was set, so setting it did not
        // raise this signal and clearing it did so once.
        QCOMPARE(changed.size(), 1);
    }

    // Nothing of one session's operations shows in the next.
    void signOutForgetsEverything()
    {
        signInAndSettle();
        serveLive(R"({"slaPct":90})", {});
        answer("GET", QStringLiteral("/api/reports/summary"), 200, R"({"asrPct":50})");
        answer("GET", QStringLiteral("/api/mobile/calls/sync"), 200, R"({"calls":[{"call_uuid":"a"}]})");
        answer("GET", QStringLiteral("/api/reports/quality"), 200, R"({"measured":3})");
        answer("GET", QStringLiteral("/api/ai-agents/analytics"), 200, R"({"total_calls":3})");
        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        // Nothing here asks for the analytics directly. They arrive from a read that goes on in
        // the background, so the test polls for them.
        QTRY_VERIFY(f.controller->liveOps()->multilingualAnalytics());
        // The analytics are the last read of their chain, so the quality report is settled by now
        // and needs no polling.
        QVERIFY(f.controller->liveOps()->callQualityReport());
        QCoro::waitFor(f.controller->logout());
        // The placeholder is back, not an empty snapshot, which would say "UNKNOWN".
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("LOADING"));
        QVERIFY(!f.controller->liveOps()->reportsSummary());
        QVERIFY(f.controller->liveOps()->cdrs().isEmpty());
        QVERIFY(!f.controller->liveOps()->callQualityReport());
        QVERIFY(!f.controller->liveOps()->multilingualAnalytics());
    }

    // Mend: each call event started a read of its own (2,000 events, 866 reads in 3 s).
    // Fetches asked for while one is out (polls, pulls, a burst of call events) wait for it,
    // and exactly one more read follows it, whose snapshot is the one held.
    void fetchesWhileOneIsOutAreCoalesced()
    {
        signInAndSettle();
        answer("GET", QStringLiteral("/api/dashboard/stats"), 200, R"({"watchdog":{"status":"HEALTHY"}})");
        int served = 0;
        // The answer depends on the count: the first read is held and gives 30, later ones give 90
        // at once. The threshold held at the end therefore tells which read won.
        f.service->on("GET", QStringLiteral("/api/callcenter/live"), [&served](const RecordedRequest&) {
            ++served;
            if (served == 1)
                return Reply::held(Reply::json(Json{{"slaThresholdSec", 30}}));
            return Reply::json(Json{{"slaThresholdSec", 90}});
        });
        QCoro::Task<void> first = f.controller->liveOps()->fetchLiveOps();
        // Without this wait the calls below might come before the first read is out, and the test
        // would not show what it is meant to.
        QTRY_COMPARE(f.service->heldCount(), 1);
        // The tasks are kept so that each one can be waited for at the end. A caller that is never
        // resumed would hang the test there.
        std::vector<QCoro::Task<void>> asked;
        for (int i = 0; i < 20; ++i)
            asked.push_back(f.controller->liveOps()->fetchLiveOps());
        bool marked = false;
        // The subscription is held in a variable because the listener has to stay registered until
        // the marker arrives.
        TeamEventFeed::Subscription marker = f.controller->teamEvents().listen([&marked](const Json& e) {
            marked = marked || textAt(e, "event") == QLatin1String("team:marker");
        });
        QTRY_VERIFY(f.controller->realtimeConnected());
        // Even turns push "cdr:new" and odd turns "calls:update", so both kinds of call event are
        // covered.
        for (int i = 0; i < 200; ++i)
            f.service->pushEvent(QString::fromLatin1(i % 2 ? "calls:update" : "cdr:new"), Json{{"uuid", "call-9"}});
        // Pushed after the 200 others, so its arrival shows that they have been through the feed.
        f.service->pushEvent(QStringLiteral("team:marker"), Json::object());
        QTRY_VERIFY(marked); // every event before it has been routed
        // Checked while the first read is still held: none of the waiting requests has started a
        // read beside it.
        QCOMPARE(served, 1);
        f.service->releaseHeld();
        QCoro::waitFor(std::move(first));
        // Each of the 20 calls comes to its end, though none of them has a read of its own.
        for (QCoro::Task<void>& task : asked)
            QCoro::waitFor(std::move(task));
        // The value of the second read is held, so the callers who asked during the first do not
        // end up with its older 30.
        QCOMPARE(f.controller->liveOps()->liveOps().slaThresholdSec, 90);
        QCOMPARE(served, 2);
    }

    // A snapshot that lands after sign-out is dropped.
    void lateSnapshotIsDropped()
    {
        signInAndSettle();
        f.service->on("GET", QStringLiteral("/api/callcenter/live"), Reply::held(Reply::json(Json{{"slaPct", 12}})));
        QCoro::Task<void> fetch = f.controller->liveOps()->fetchLiveOps();
        // The request must have reached the service before the sign-out, or there would be no late
        // answer to drop.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        // Cleared after the sign-out, so the last check counts only what the resumed fetch might
        // still send.
        f.service->clearRequests();
        f.service->releaseHeld();
        // The fetch must end normally although its session is gone, so that whoever waits for it
        // is not left hanging.
        QCoro::waitFor(fetch);
        // The answer with 12 percent was not stored. Had it been, the watchdog would no longer say
        // "LOADING".
        QCOMPARE(f.controller->liveOps()->liveOps().watchdogStatus, QStringLiteral("LOADING"));
        // The resumed fetch stops there and does not go on to the statistics for a user who has
        // signed out.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/dashboard/stats")), 0);
    }
};

// As this class too is declared in a .cpp file, its moc output is included after it, where the
// class is known.
QUORVEX_TEST_MAIN(TestControllerLiveOps)
#include "tst_controller_liveops.moc"
