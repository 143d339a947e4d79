// The reports page over the real controller and the fake service, driven as a user
// would: the KPI cards by role (a loss reads "-$"), the quality and sentiment cards, the
// chart and the leaderboard, the direction filter and its count, the CRM request of a
// row, the AI summary sheet, and the recording preview: one fetch on the first Play
// reaching the player, errors, a record whose id cleans to nothing, call back, and a
// sheet closed while its fetch is under way.

#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "screens/ops/ai_summary_sheet_state.h"
#include "screens/ops/audio_recording_preview_sheet_state.h"
#include "screens/ops/reports_tab_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"
#include "widgets/sheet_catalog.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// serve() stubs kSummary and kSync, and tests that need another answer stub them again afterwards.
// kSummarize is also used to find the recorded request and read what was sent.
const QString kSummary = QStringLiteral("/api/reports/summary");
const QString kSync = QStringLiteral("/api/mobile/calls/sync");
const QString kSummarize = QStringLiteral("/api/ai-agents/summarize-cdr");

// The handler copies the number and the call id into a plain object on the window, where
// filterAndCrm() reads them back. The object name 'page' is what show() and sheet() look up, so
// renaming it breaks both.
const QByteArray kReportsHost =
    "property var lastRequest: null\n"
    "ReportsTab { id: tab; objectName: 'page'; anchors.fill: parent; controller: w.controller\n"
    "  onSheetRequested: function (sheet, args) { w.lastRequest = { sheet: sheet, number: args.number, callUuid: args.callUuid }; } }";

// One history record. The billed time is fixed at 88 seconds, which tests rely on elsewhere: the
// preview's total reads 01:28 and the summary request carries 88.
Json call(const char* id, const char* direction, const char* caller, const char* callee, const char* disposition,
          bool recording = true)
{
    return Json{{"call_uuid", id},           {"direction", direction},   {"caller_id", caller},
                {"callee_id", callee},       {"disposition", disposition}, {"billsec", 88},
                {"cost", 0.0293},            {"company_name", "Northwind"}, {"has_recording", recording},
                {"created_at", "2026-01-05T10:00:00Z"}};
}

// The figures are picked so that formatting shows: 91.24 becomes "91.2%", 75 seconds "01:15" and
// 812.6 "$813". In the chart data the largest single bar is 100 while Tuesday's two bars add up to
// 120, so a scale taken from the totals would be noticed.
Json summary(double profit)
{
    return Json{{"asr_pct", 91.24},
                {"acd_sec", 75},
                {"net_profit", profit},
                {"total_spend", 812.6},
                {"inbound_calls", 120},
                {"outbound_calls", 48},
                {"total_minutes", 1432},
                {"volume_series", Json::array({Json{{"label", "Mon"}, {"inbound", 0}, {"outbound", 50}},
                                               Json{{"label", "Tue"}, {"inbound", 20}, {"outbound", 100}}})},
                {"agent_leaderboard", Json::array({Json{{"extension_number", "1004"}, {"agent_name", "Maya Chen"},
                                                        {"inbound_answered", 41}, {"outbound_connected", 17},
                                                        {"avg_talk_sec", 75}, {"sla_pct", 96.46}},
                                                   Json{{"extension_number", "1002"}, {"agent_name", "Sam Agent"},
                                                        {"inbound_answered", 30}, {"outbound_connected", 9},
                                                        {"avg_talk_sec", 64}, {"sla_pct", 90.0}}})}};
}

} // namespace

// A test first stubs the service, then signs in, then shows the page, because the page reads its
// data with whatever answers are in place. Most outcomes arrive asynchronously and are awaited
// with QTRY_ macros; a plain QCOMPARE right after an action claims that the result is already
// there.
class TestReportsTab : public QObject {
    Q_OBJECT
private:
    // Declared before the harness, so the harness with its window is destroyed first and the
    // controller it shows outlives it.
    ControllerFixture f;
    SettingsHarness h;

    // The ordinary answers for the whole page. A test that wants a different one calls on() for
    // the same path after serve(), and the later answer takes effect.
    void serve(double profit = 1234.4)
    {
        f.service->on("GET", kSummary, Reply::json(summary(profit)));
        // Two inbound records, one outbound and one internal, so the filters give different
        // counts: 4 for all, 2 for inbound and 1 for outbound. Only cdr_2 is without a recording.
        f.service->on("GET", kSync,
                      Reply::json(Json{{"calls", Json::array({call("cdr_1", "inbound", "+15035550187", "1002", "ANSWERED"),
                                                              call("cdr_2", "outbound", "1002", "+15035550142", "NO_ANSWER", false),
                                                              call("cdr_3", "internal", "1002", "1004", "ANSWERED"),
                                                              call("cdr_4", "inbound", "+15035550111", "1002", "BUSY")})}}));
        // The values are paired with the tones the quality test expects: a score of 3.5 is a
        // warning, a loss of 3.0 critical, a jitter of 30.0 a warning and no poor calls good.
        // Changing one can change its tone.
        f.service->on("GET", QStringLiteral("/api/reports/quality"),
                      Reply::json(Json{{"days", 14}, {"measured", 212}, {"avg_mos", 3.5}, {"avg_loss_pct", 3.0},
                                       {"avg_jitter_ms", 30.0}, {"poor_calls", 0}}));
        f.service->on("GET", QStringLiteral("/api/reports/quality/alerts"), Reply::json(Json::array()));
        // "Positive" and "positive" differ only in case, on purpose: they must stay two pills, and
        // only the lower-case one gets the good tone.
        f.service->on("GET", QStringLiteral("/api/ai-agents/analytics"),
                      Reply::json(Json{{"crm_logged_calls", 37},
                                       {"sentiment_breakdown", Json{{"Positive", 3}, {"positive", 20}, {"escalated", 2}}},
                                       {"language_breakdown", Json{{"en", 30}, {"es", 7}}}}));
    }
    // The role is part of the user record; the token is made the same way for each role. Reads set
    // off by signing in are settled here, before a test opens the page.
    void signIn(const char* role)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true,
                 sampleUser(QStringLiteral("agent@sample.test"), QString::fromLatin1(role)));
        f.settleRefreshReads();
    }
    // Tall enough that the history's rows are made without scrolling.
    ReportsTabState* show(int width = 900)
    {
        // Returns null when the window cannot be shown, when the page is not found or when its
        // "reports" property is of another type, so callers check the result before using it.
        if (!h.show(f.controller, kReportsHost, width, 2400))
            return nullptr;
        QQuickItem* page = h.item(QStringLiteral("page"));
        return page ? qvariant_cast<ReportsTabState*>(page->property("reports")) : nullptr;
    }
    // Reads the text that is drawn, not the state behind it, so a card the page fails to create is
    // missed here even if kpiCards() has it.
    QStringList kpiValues() const
    {
        QStringList out;
        for (QQuickItem* i : findItems(h.window.get(), QStringLiteral("kpiValue")))
            out << i->property("text").toString();
        return out;
    }
    // Searches all descendants of the page. Null means that the sheet is not there, which lets
    // tests wait on the same call both for a sheet to open and for it to be gone.
    QObject* sheet(const char* name) const
    {
        QQuickItem* page = h.item(QStringLiteral("page"));
        return page ? page->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
    }
    // Finds a history row by its place on the screen. The order of findItems() is not relied on:
    // hidden rows are dropped and the rest sorted by y. An index past the end gives null, so
    // QTRY_VERIFY(row(0)) can wait for the rows to appear.
    QQuickItem* row(int index) const
    {
        QList<QQuickItem*> rows;
        for (QQuickItem* i : findItems(h.window.get(), QStringLiteral("cdrRow")))
            if (i->isVisible())
                rows << i;
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return index < rows.size() ? rows.at(index) : nullptr;
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    // The window closes first because its page is bound to the fixture's controller; tearing the
    // fixture down first would leave the page pointing at something already gone.
    void cleanup()
    {
        h.close();
        f.tearDown();
    }

    // Before any summary: all zero, no quality or sentiment card, an empty chart.
    void emptyBeforeTheFirstSummary()
    {
        // The summary fails instead of being left out, so the page must keep its starting values
        // after an error too. The history answers normally, with no records.
        f.service->on("GET", kSummary, Reply::json(500, Json{{"error", "down"}}));
        f.service->on("GET", kSync, Reply::json(Json{{"calls", Json::array()}}));
        signIn("tenant_admin");
        ReportsTabState* state = show();
        QVERIFY(state);
        // A zero profit takes the plus sign, and a zero duration still has both of its two-digit
        // parts.
        QCOMPARE(kpiValues(), (QStringList{QStringLiteral("0.0%"), QStringLiteral("00:00"), QStringLiteral("+$0"),
                                           QStringLiteral("0m")}));
        QVERIFY(!h.shown(QStringLiteral("qualityCard")));
        QVERIFY(!h.shown(QStringLiteral("multilingualCard")));
        QCOMPARE(findItems(h.window.get(), QStringLiteral("volumeColumn")).size(), 0);
        QCOMPARE(findItems(h.window.get(), QStringLiteral("leaderRow")).size(), 0);
        QCOMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("0 RECORDS"));
    }

    void administratorsSeeTheProfit_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<double>("profit");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("titles");
        // The gain row drops the fraction: 1234.4 reads "+$1234".
        const QStringList all{QStringLiteral("91.2%"), QStringLiteral("01:15"), QStringLiteral("+$1234"), QStringLiteral("1432m")};
        QTest::newRow("admin, gain") << QByteArray("tenant_admin") << 1234.4 << all
                                     << QStringList{"ASR %", "ACD (Avg Duration)", "Net Carrier Profit", "Billable Volume"};
        // The sign stands before the currency, so -50.0 reads "-$50" and not "$-50".
        QTest::newRow("admin, loss") << QByteArray("super_admin") << -50.0
                                     << QStringList{"91.2%", "01:15", "-$50", "1432m"}
                                     << QStringList{"ASR %", "ACD (Avg Duration)", "Net Carrier Profit", "Billable Volume"};
        // The service sends an agent the same profit figure. The card must be left out altogether,
        // which gives three values and three titles, not four with a blank.
        QTest::newRow("agent") << QByteArray("agent") << 1234.4 << QStringList{"91.2%", "01:15", "1432m"}
                               << QStringList{"ASR %", "ACD (Avg Duration)", "Billable Volume"};
    }
    void administratorsSeeTheProfit()
    {
        QFETCH(QByteArray, role);
        QFETCH(double, profit);
        QFETCH(QStringList, values);
        QFETCH(QStringList, titles);
        serve(profit);
        signIn(role.constData());
        ReportsTabState* state = show();
        QVERIFY(state);
        // The window is up before the summary has come in, so the zeros may still be showing at
        // first. Once the values match, the state can be read directly below.
        QTRY_COMPARE(kpiValues(), values);
        QStringList shownTitles;
        for (const QVariant& card : state->kpiCards())
            shownTitles << card.toMap().value(QStringLiteral("title")).toString();
        QCOMPARE(shownTitles, titles);
        // The profit card is third in the administrators' list, hence index 2. Its caption rounds
        // the spend, 812.6 to 813.
        if (titles.contains(QStringLiteral("Net Carrier Profit")))
            QCOMPARE(state->kpiCards().at(2).toMap().value(QStringLiteral("caption")).toString(), QStringLiteral("$813 gross spend"));
        // Volume is the last card for each role, so taking the last one works for three cards as
        // well as four.
        QCOMPARE(state->kpiCards().constLast().toMap().value(QStringLiteral("caption")).toString(), QStringLiteral("120 In • 48 Out"));
    }

    void qualitySentimentChartAndLeaderboard()
    {
        serve();
        signIn("agent");
        ReportsTabState* state = show();
        QVERIFY(state);
        QTRY_VERIFY(h.shown(QStringLiteral("qualityCard")));
        // The "14d" comes from the days in the quality answer, not from a fixed text.
        QCOMPARE(h.text(QStringLiteral("qualityTitle")), QStringLiteral("Voice Call Quality (14d MOS)"));
        QCOMPARE(state->mosText(), QStringLiteral("MOS 3.50"));
        // A score of exactly 3.5 is still a warning, not good.
        QCOMPARE(state->mosTone(), StatusTone::warning());
        QStringList pills;
        QList<QColor> tones;
        for (const QVariant& p : state->qualityPills()) {
            pills << p.toMap().value(QStringLiteral("label")).toString();
            tones << p.toMap().value(QStringLiteral("tone")).value<QColor>();
        }
        QCOMPARE(pills, (QStringList{"212 MEASURED", "LOSS 3.0%", "JITTER 30.0ms", "0 POOR CALLS"}));
        // Same order as the labels above. 3.0 and 30.0 pin the tones at those exact values, and
        // zero poor calls is good news, not neutral.
        QCOMPARE(tones, (QList<QColor>{StatusTone::info(), StatusTone::critical(), StatusTone::warning(), StatusTone::good()}));

        QTRY_VERIFY(h.shown(QStringLiteral("multilingualCard")));
        QCOMPARE(h.item(QStringLiteral("crmLogsPill"))->property("label").toString(), QStringLiteral("37 CRM LOGS"));
        const QVariantList sentiments = state->sentimentPills();
        QCOMPARE(sentiments.size(), 3);
        // The label is upper-cased for display, but the tone goes by the key as received:
        // "Positive" falls back to the info tone, and "positive" at index 1 gets the good one.
        QCOMPARE(sentiments.at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("POSITIVE: 3"));
        QCOMPARE(sentiments.at(0).toMap().value(QStringLiteral("tone")).value<QColor>(), StatusTone::info());
        QCOMPARE(sentiments.at(1).toMap().value(QStringLiteral("tone")).value<QColor>(), StatusTone::good());
        QCOMPARE(sentiments.at(2).toMap().value(QStringLiteral("tone")).value<QColor>(), StatusTone::critical());
        // Language codes keep their case, unlike the sentiment labels.
        QCOMPARE(state->languagePills().at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("es (7)"));

        // Two columns; the scale is 100: Monday's inbound bar at 8 %, outbound at half,
        // Tuesday's outbound full.
        QTRY_COMPARE(findItems(h.window.get(), QStringLiteral("volumeColumn")).size(), 2);
        // The scale is the largest single bar, here Tuesday's 100 outbound, and not a column's
        // total of 120.
        QCOMPARE(state->chartScale(), 100);
        const QList<QQuickItem*> inbound = findItems(h.window.get(), QStringLiteral("inboundBar"));
        const QList<QQuickItem*> outbound = findItems(h.window.get(), QStringLiteral("outboundBar"));
        QCOMPARE(outbound.size(), 2);
        // Tuesday's outbound bar fills the chart, so its height serves as the unit for the others.
        // The checks are then ratios and hold whatever size the layout gives. The minimum of 50
        // keeps them from passing on bars of no height.
        const qreal full = outbound.at(1)->height();
        QVERIFY(full > 50);
        // Monday has no inbound calls, yet its bar keeps a floor of 8 % of the full height.
        QCOMPARE(inbound.at(0)->height(), full * 0.08);
        QCOMPARE(outbound.at(0)->height(), full * 0.5);
        // The text above a column is the sum of both directions: 20 + 100 = 120.
        QCOMPARE(findItems(h.window.get(), QStringLiteral("volumeTotal")).at(1)->property("text").toString(), QStringLiteral("120"));

        // The leaderboard in the order received; the first badge is warning-toned.
        const QList<QQuickItem*> ranks = findItems(h.window.get(), QStringLiteral("leaderRank"));
        QCOMPARE(ranks.size(), 2);
        QCOMPARE(ranks.at(0)->property("text").toString(), QStringLiteral("#1"));
        QCOMPARE(ranks.at(0)->property("color").value<QColor>(), StatusTone::warning());
        QCOMPARE(ranks.at(1)->property("color").value<QColor>(), StatusTone::info());
        QCOMPARE(findItems(h.window.get(), QStringLiteral("leaderTitle")).at(0)->property("text").toString(),
                 QStringLiteral("Maya Chen (Ext 1004)"));
    }

    // Data that changes under the open page, outside its own fetch (another screen's
    // refresh, a realtime event): after the one notification the count, the rows, the
    // chart's scale and its bars are one consistent state, not the one before.
    void changesUnderTheOpenPage()
    {
        serve();
        signIn("agent");
        ReportsTabState* state = show();
        QVERIFY(state);
        // The first load has to be finished before the answers are replaced, or the page could
        // open on the new data and nothing would change under it.
        QTRY_COMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("4 RECORDS"));
        QTRY_COMPARE(state->chartScale(), 100);

        // Wednesday's 200 inbound calls add a third column and double the scale from 100 to 200,
        // so an old scale and an old column count can both be told apart from the new ones.
        Json more = summary(1234.4);
        more["volume_series"] = Json::array({Json{{"label", "Mon"}, {"inbound", 0}, {"outbound", 50}},
                                             Json{{"label", "Tue"}, {"inbound", 20}, {"outbound", 100}},
                                             Json{{"label", "Wed"}, {"inbound", 200}, {"outbound", 10}}});
        f.service->on("GET", kSummary, Reply::json(more));
        f.service->on("GET", kSync,
                      Reply::json(Json{{"calls", Json::array({call("cdr_5", "inbound", "+15035550199", "1002", "ANSWERED"),
                                                              call("cdr_1", "inbound", "+15035550187", "1002", "ANSWERED"),
                                                              call("cdr_2", "outbound", "1002", "+15035550142", "NO_ANSWER", false),
                                                              call("cdr_3", "internal", "1002", "1004", "ANSWERED"),
                                                              call("cdr_4", "inbound", "+15035550111", "1002", "BUSY")})}}));
        // The quality read that follows is held: the summary and the history come with one
        // notification, and none comes after it to mend a page one behind.
        f.service->on("GET", QStringLiteral("/api/reports/quality"),
                      Reply::held(Reply::json(Json{{"days", 14}, {"measured", 212}, {"avg_mos", 3.5}})));
        // What the page reads at each of its notifications: the rows of the area's records,
        // never those of the notification before.
        QStringList behind;
        // Mismatches are collected in the handler and compared after the fetch, since a QCOMPARE
        // failing inside a lambda would only return from the lambda and not from the test.
        const QMetaObject::Connection watch = connect(state, &ReportsTabState::changed, this, [&] {
            const qsizetype records = f.controller->liveOps()->cdrs().size();
            if (state->calls()->rowCount() != records)
                behind << QStringLiteral("%1 rows of %2 records").arg(state->calls()->rowCount()).arg(records);
        });
        // Runs the event loop until the fetch is complete. It finishes although the quality answer
        // is still held.
        QCoro::waitFor(f.controller->liveOps()->fetchReportsData());
        // The handler captures locals by reference, so it is cut off before the rest of the test
        // goes on.
        disconnect(watch);
        QCOMPARE(behind, QStringList());
        // Read as the notification left them, before anything else can run.
        QCOMPARE(state->calls()->rowCount(), 5);
        // Plain QCOMPARE from here on: a QTRY_ macro would run the event loop, and a later update
        // could then hide a page that was one step behind.
        QCOMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("5 RECORDS"));
        QCOMPARE(state->chartScale(), 200);
        QCOMPARE(findItems(h.window.get(), QStringLiteral("volumeColumn")).size(), 3);
        const QList<QQuickItem*> outbound = findItems(h.window.get(), QStringLiteral("outboundBar"));
        const QList<QQuickItem*> inbound = findItems(h.window.get(), QStringLiteral("inboundBar"));
        QCOMPARE(inbound.size(), 3);
        // Wednesday's inbound bar is now the full one, because its 200 sets the scale.
        const qreal full = inbound.at(2)->height();
        QVERIFY(full > 50);
        // Tuesday's 100 outbound are half the new scale, not the whole of the old one.
        QCOMPARE(outbound.at(1)->height(), full * 0.5);
        // Lets the held quality answer go, so that it is not still pending when the fixture is
        // torn down.
        f.service->releaseHeld();
    }

    // The chips filter by the exact direction and the pill counts what is shown; the CRM
    // button asks for the other party with the record's id.
    void filterAndCrm()
    {
        serve();
        signIn("agent");
        ReportsTabState* state = show();
        QVERIFY(state);
        QTRY_COMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("4 RECORDS"));
        QVERIFY(h.click(QStringLiteral("filterInbound")));
        QCOMPARE(state->directionFilter(), QStringLiteral("inbound"));
        // cdr_1 and cdr_4 are inbound. The internal cdr_3 counts under neither direction and shows
        // up only with the filter off.
        QTRY_COMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("2 RECORDS"));
        QVERIFY(h.click(QStringLiteral("filterOutbound")));
        // The pill does not use a singular form, so one record still reads "1 RECORDS".
        QTRY_COMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("1 RECORDS"));
        // Only cdr_2 is left, so the first row is now the outbound call.
        QTRY_VERIFY(row(0));
        QCOMPARE(SettingsHarness::within(row(0), QStringLiteral("cdrTitle"))->property("text").toString(),
                 QStringLiteral("1002 → +15035550142"));
        QCOMPARE(SettingsHarness::within(row(0), QStringLiteral("cdrDisposition"))->property("tone").value<QColor>(),
                 StatusTone::warning());
        QVERIFY(h.click(SettingsHarness::within(row(0), QStringLiteral("cdrCrm"))));
        // The request left by the host's handler. The page only asks for the sheet; opening it is
        // up to whoever hosts the page.
        const QVariantMap request = h.window->property("lastRequest").toMap();
        QCOMPARE(request.value(QStringLiteral("sheet")).toInt(), int(SheetCatalog::CrmCaller));
        // On an outbound call the other party is the callee. The caller here is the extension
        // 1002, which would be the wrong number to look up.
        QCOMPARE(request.value(QStringLiteral("number")).toString(), QStringLiteral("+15035550142"));
        QCOMPARE(request.value(QStringLiteral("callUuid")).toString(), QStringLiteral("cdr_2"));
        QVERIFY(h.click(QStringLiteral("filterAll")));
        QTRY_COMPARE(h.item(QStringLiteral("recordsPill"))->property("label").toString(), QStringLiteral("4 RECORDS"));
    }

    // The summary of the record as the service writes it, then the answer's texts.
    void aiSummarySheet()
    {
        serve();
        // Held, so that the sheet can be examined while it is still waiting for the answer.
        f.service->on("POST", kSummarize,
                      Reply::held(Reply::json(Json{{"analysis", "Caller asked to move an appointment."},
                                                   {"sentiment", "positive"},
                                                   {"action_items", Json::array({"Send a confirmation text"})}})));
        signIn("agent");
        QVERIFY(show());
        QTRY_VERIFY(row(0));
        QVERIFY(h.click(SettingsHarness::within(row(0), QStringLiteral("cdrAiSummary"))));
        QTRY_VERIFY(sheet("aiSummarySheet"));
        auto* summary = qvariant_cast<AiSummarySheetState*>(sheet("aiSummarySheet")->property("summary"));
        QVERIFY(summary);
        // The request has to have reached the service before its body can be read and its answer
        // released.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(summary->loading());
        // Until the answer is in, the sentiment reads as neutral.
        QCOMPARE(summary->sentiment(), QStringLiteral("NEUTRAL"));
        const QJsonObject sent = QJsonDocument::fromJson(f.service->requestsTo("POST", kSummarize).constLast().body).object();
        QCOMPARE(sent.value(QStringLiteral("call_uuid")).toString(), QStringLiteral("cdr_1"));
        // The record's "billsec" of 88 goes out under the name "billable_sec".
        QCOMPARE(sent.value(QStringLiteral("billable_sec")).toInt(), 88);
        f.service->releaseHeld();
        QTRY_VERIFY(!summary->loading());
        QCOMPARE(h.text(QStringLiteral("aiSummaryText")), QStringLiteral("Caller asked to move an appointment."));
        // The service answered "positive" in lower case; the pill shows it in capitals.
        QCOMPARE(h.item(QStringLiteral("aiSentiment"))->property("label").toString(), QStringLiteral("POSITIVE"));
        QCOMPARE(summary->nextSteps(), QStringList{QStringLiteral("• Send a confirmation text")});
        QVERIFY(h.shown(QStringLiteral("aiNextSteps")));
    }

    // One fetch on the first Play, played from memory at once; pause and resume go to
    // the same player; the total is the billable time until the player tells the length.
    void playReachesThePlayer()
    {
        serve();
        // The size comes back in the player's command, "play 48000", which shows that the whole
        // body arrived.
        const QByteArray audio(48000, 'a');
        f.service->on("GET", QStringLiteral("/api/recordings/cdr_1"), Reply::text(200, audio, "audio/wav"));
        signIn("agent");
        QVERIFY(show());
        QTRY_VERIFY(row(0));
        QVERIFY(h.click(SettingsHarness::within(row(0), QStringLiteral("cdrRecording"))));
        QTRY_VERIFY(sheet("audioRecordingPreviewSheet"));
        auto* preview = qvariant_cast<AudioRecordingPreviewSheetState*>(sheet("audioRecordingPreviewSheet")->property("preview"));
        QVERIFY(preview);
        // Opening the sheet alone must not fetch anything.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/cdr_1")), 0);
        // No audio is loaded yet, so the total comes from the record: 88 seconds is 01:28.
        QCOMPARE(h.text(QStringLiteral("previewTotal")), QStringLiteral("01:28"));
        QVERIFY(!h.enabled(QStringLiteral("previewSlider")));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        QTRY_VERIFY(preview->playing());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/cdr_1")), 1);
        // The pointer turns null when the player is destroyed, which is how the end of the test
        // sees that closing released it.
        QPointer<FakeAudioBytesPlayer> player = f.players.constLast();
        QVERIFY(player);
        QCOMPARE(player->commands, QStringList{QStringLiteral("play 48000")});
        // The sheet keeps the bytes and the player plays them: one buffer, not two.
        QVERIFY(!player->bytes.isDetached());
        // The player now reports 3000 ms, so the total changes from the billed 01:28 to 00:03, and
        // a position of 1500 is a progress of 0.5. Knowing the length also turns the slider on.
        player->loaded(3000);
        player->playedTo(1500);
        QTRY_COMPARE(h.text(QStringLiteral("previewTotal")), QStringLiteral("00:03"));
        QCOMPARE(preview->progress(), 0.5);
        QVERIFY(h.enabled(QStringLiteral("previewSlider")));
        preview->seek(0.25);
        // Seeking takes a fraction and the player milliseconds: 0.25 of 3000 is 750.
        QCOMPARE(player->commands.constLast(), QStringLiteral("seek 750"));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        QVERIFY(!preview->playing());
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        QVERIFY(preview->playing());
        // The second and third clicks gave "pause" and "resume". A second "play" here would mean
        // starting over from the beginning, and a second fetch would show in the count below.
        QCOMPARE(player->commands, (QStringList{"play 48000", "seek 750", "pause", "resume"}));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/cdr_1")), 1);
        // Completion: stopped at the start.
        player->finish();
        QTRY_VERIFY(!preview->playing());
        QCOMPARE(preview->position(), 0);
        // Closing releases the player.
        QVERIFY(h.click(QStringLiteral("previewClose")));
        QTRY_VERIFY(!sheet("audioRecordingPreviewSheet"));
        QTRY_VERIFY(!player);
    }

    // No recording: the error shows; Play again clears it and asks once more. A record
    // whose id cleans to nothing asks for nothing.
    void missingRecordings()
    {
        serve();
        // Replaces the history from serve(). The id of the second record consists only of
        // characters that are cleaned away, so nothing is left to build a path from.
        f.service->on("GET", kSync,
                      Reply::json(Json{{"calls", Json::array({call("cdr_9", "inbound", "+15035550187", "1002", "ANSWERED"),
                                                              call("#/?", "outbound", "1002", "+15035550142", "ANSWERED")})}}));
        // The service's own error text differs from the one the sheet shows, so the check below
        // proves that the sheet uses its own wording.
        f.service->on("GET", QStringLiteral("/api/recordings/cdr_9"), Reply::json(404, Json{{"error", "Recording not found."}}));
        signIn("agent");
        ReportsTabState* state = show();
        QVERIFY(state);
        QTRY_VERIFY(row(0));
        QVERIFY(h.click(SettingsHarness::within(row(0), QStringLiteral("cdrRecording"))));
        QTRY_VERIFY(sheet("audioRecordingPreviewSheet"));
        auto* preview = qvariant_cast<AudioRecordingPreviewSheetState*>(sheet("audioRecordingPreviewSheet")->property("preview"));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        QTRY_COMPARE(h.text(QStringLiteral("previewError")), QStringLiteral("No recording is available for this call."));
        QVERIFY(h.shown(QStringLiteral("previewError")));
        // The second answer is held to catch the loading state in between. Its body is empty, and
        // the message must be the same without an error text from the service.
        f.service->on("GET", QStringLiteral("/api/recordings/cdr_9"), Reply::held(Reply::json(404, Json::object())));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        // Checked right after the click, without waiting: loading starts and the old error goes in
        // the same step. The button is off meanwhile, so another press cannot start a second
        // fetch.
        QVERIFY(preview->loading());
        QCOMPARE(preview->error(), QString());
        QVERIFY(!h.enabled(QStringLiteral("previewPlay")));
        // Released once the service holds it: a release before the request is in would
        // leave it held until its time-out.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QTRY_COMPARE(preview->error(), QStringLiteral("No recording is available for this call."));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/recordings/cdr_9")), 2);
        QVERIFY(h.click(QStringLiteral("previewClose")));
        QTRY_VERIFY(!sheet("audioRecordingPreviewSheet"));

        // Forgets the two fetches of the first record, so the loop at the end sees only what the
        // second sheet asked for.
        f.service->clearRequests();
        QTRY_VERIFY(row(1));
        QVERIFY(h.click(SettingsHarness::within(row(1), QStringLiteral("cdrRecording"))));
        QTRY_VERIFY(sheet("audioRecordingPreviewSheet"));
        preview = qvariant_cast<AudioRecordingPreviewSheetState*>(sheet("audioRecordingPreviewSheet")->property("preview"));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        // The user reads the same message as for a missing recording, though here no request was
        // made to find that out.
        QTRY_COMPARE(preview->error(), QStringLiteral("No recording is available for this call."));
        for (const RecordedRequest& r : f.service->requests())
            QVERIFY2(!r.path.startsWith(QStringLiteral("/api/recordings")), qPrintable(r.path));
    }

    // Closed while the bytes are on their way: the player goes, the late answer is dropped.
    void closedDuringTheFetch()
    {
        serve();
        f.service->on("GET", QStringLiteral("/api/recordings/cdr_1"), Reply::held(Reply::text(200, QByteArray(64, 'a'), "audio/wav")));
        signIn("agent");
        QVERIFY(show());
        QTRY_VERIFY(row(0));
        QVERIFY(h.click(SettingsHarness::within(row(0), QStringLiteral("cdrRecording"))));
        QTRY_VERIFY(sheet("audioRecordingPreviewSheet"));
        QVERIFY(h.click(QStringLiteral("previewPlay")));
        // Closing earlier, before the service has the request, would not test an answer that comes
        // in late.
        QTRY_COMPARE(f.service->heldCount(), 1);
        // The player already exists while the bytes are being fetched, so closing must release it
        // even though it has played nothing.
        QPointer<FakeAudioBytesPlayer> player = f.players.constLast();
        QVERIFY(player);
        QVERIFY(h.click(QStringLiteral("previewClose")));
        QTRY_VERIFY(!sheet("audioRecordingPreviewSheet"));
        QTRY_VERIFY(!player);
        f.service->releaseHeld();
        // A read sent after the release is answered after it: by then the late answer has
        // landed, and nothing of the sheet came back.
        f.service->on("GET", QStringLiteral("/api/recordings/cdr_1"), Reply::text(200, QByteArray(64, 'a'), "audio/wav"));
        QVERIFY(QCoro::waitFor(f.controller->billing()->fetchRecordingBytes(QStringLiteral("cdr_1"))));
        QVERIFY(!h.item(QStringLiteral("previewPlay")));
    }

    // "Call back" closes the sheet and dials the other party.
    void callBack()
    {
        serve();
        signIn("agent");
        QVERIFY(show());
        QTRY_VERIFY(row(0));
        // A click on the row itself opens the same preview as its recording button.
        QVERIFY(h.click(row(0)));
        QTRY_VERIFY(sheet("audioRecordingPreviewSheet"));
        // The call may end at once (no SIP server here): its number is taken as it starts.
        QStringList dialled;
        // The signal also comes when a call ends and there is no active call any more; such
        // changes are skipped.
        connect(f.controller->call(), &CallState::activeCallChanged, this, [&] {
            if (f.controller->call()->activeCall())
                dialled << f.controller->call()->activeCall()->number;
        });
        QVERIFY(h.click(QStringLiteral("previewCallBack")));
        QTRY_VERIFY(!sheet("audioRecordingPreviewSheet"));
        QTRY_VERIFY(!dialled.isEmpty());
        // The first record is inbound, so the other party is the caller, not the extension 1002
        // that was called.
        QCOMPARE(dialled.constFirst(), QStringLiteral("+15035550187"));
    }

    // Keyboard: the filter chips and a row's buttons are reached by Tab and work with
    // Enter and Space.
    void keyboard()
    {
        serve();
        signIn("agent");
        ReportsTabState* state = show();
        QVERIFY(state);
        QTRY_VERIFY(row(0));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("filterInbound")));
        pressKey(h.window.get(), Qt::Key_Space);
        // Space must have the effect of a click on the chip, so the filter itself is checked and
        // not just the focus.
        QTRY_COMPARE(state->directionFilter(), QStringLiteral("inbound"));
        // Filtering rebuilds the list, and the buttons of the remaining rows must still be
        // reachable by Tab.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("cdrAiSummary")));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(sheet("aiSummarySheet"));
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be
// included here, after the class; without it the test does not link.
QUORVEX_TEST_MAIN(TestReportsTab)
#include "tst_reports_tab.moc"
