// The AI control sheet over the real controller and the fake service, opened through its
// opener and driven by objectName as a user would: what each role reads and is offered,
// each write's request and its flash line (a refusal never reads as success), one write
// at a time, the newest of overlapping refreshes kept, the caller briefs, the kill switch
// behind its question, the Me tab's row and the keyboard.

#include "screens/settings/settings_harness.h"
#include "screens/team/ai_control_sheet_state.h"
#include "support/test_main.h"
#include "team_harness.h"

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kReadiness = QStringLiteral("/api/ai-control/readiness");
const QString kExecutions = QStringLiteral("/api/ai-control/tool-executions");
const QString kHandoffs = QStringLiteral("/api/ai-control/handoffs");
const QString kLeads = QStringLiteral("/api/ai-studio/leads");
const QString kKill = QStringLiteral("/api/ai-control/kill-switch");

// One row as the service lists it. The id ends up in the write's path, the tool name in the flash
// line, and the status decides whether Approve and Deny show. The two request fields give the card
// its "invoice: INV-7 · amount: $18".
Json execution(const char* id, const char* tool, const char* risk, const char* status)
{
    return Json{{"id", id}, {"tool_name", tool}, {"effect", "write"}, {"risk", risk}, {"status", status},
                {"agent_name", "Desk AI"}, {"request_redacted", Json{{"invoice", "INV-7"}, {"amount", "$18"}}}};
}

// The pending count here is independent of the executions list, so a test can tell which of the
// two a label was taken from.
Json readiness(bool engaged, int pending)
{
    return Json{{"ready", true},
                {"kill_switch", Json{{"engaged", engaged}}},
                {"tool_backlog", Json{{"pending_approvals", pending}}},
                {"speech", Json{{"stt_providers", Json::array({"deepgram"})}, {"streaming_module", "mod_audio_stream"}}}};
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each one
// starts with a new fixture and the default answers. A test that needs another answer or role sets
// it before opening the sheet, because the load starts on opening and what it asks for depends on
// the role.
class TestAiControlSheet : public QObject {
    Q_OBJECT
private:
    // The fixture is declared before the harness, so it is destroyed after it: the window shows a
    // sheet that works on f.controller.
    ControllerFixture f;
    SettingsHarness h;

    // Returns null when the host window cannot be shown, the opener gives no sheet, or its "form"
    // is not an AiControlSheetState, so callers check it with QVERIFY before use.
    AiControlSheetState* open(int tab = 0)
    {
        // A window already up is used again. A test that wants a fresh one, as after a change of
        // role, closes the harness first.
        if (!h.window && !h.show(f.controller, kTeamHost))
            return nullptr;
        QObject* sheet = callOpener(h.window.get(), "openAiControl", {tab});
        return sheet ? qvariant_cast<AiControlSheetState*>(sheet->property("form")) : nullptr;
    }
    // Opened and loaded.
    AiControlSheetState* openLoaded(int tab = 0)
    {
        // Null means either that the sheet did not open or that it was still loading after five
        // seconds. A test that gets a form can count the requests of the first load without
        // waiting.
        AiControlSheetState* form = open(tab);
        if (form && !QTest::qWaitFor([form] { return !form->loading(); }, 5000))
            return nullptr;
        return form;
    }

private Q_SLOTS:
    void init()
    {
        // This comes first because every route below is set on f.service.
        f.setUp(this);
        // Three numbers are kept apart on purpose: a backlog of 3, two listed executions, and one
        // of those still pending. A label or button fed from the wrong source shows the wrong
        // number.
        f.service->on("GET", kReadiness, Reply::json(readiness(false, 3)));
        // The fake gives both rows whatever status the query asks for. The approved ex_2 is
        // therefore on screen under the pending filter too, which lets a test check that its
        // buttons are hidden.
        f.service->on("GET", kExecutions,
                      Reply::json(Json::array({execution("ex_1", "issue_refund", "high", "pending_approval"),
                                               execution("ex_2", "send_sms", "low", "approved")})));
        // Only ho_1 is still waiting, so the tab counts 1 although two are listed. ho_2 leaves out
        // the reason, target and time, so a card must also cope without them.
        f.service->on("GET", kHandoffs,
                      Reply::json(Json::array({Json{{"id", "ho_1"}, {"state", "handoff_requested"}, {"reason", "caller_requested_human"},
                                                    {"current_target", "1002"}, {"agent_name", "Desk AI"}, {"time_to_human_ms", 12340}},
                                               Json{{"id", "ho_2"}, {"state", "bridged"}, {"agent_name", "Night AI"}}})));
        // Aisha has an email but no phone and is already won; Jordan has both and is new. The lead
        // card tests rest on these differences.
        f.service->on("GET", kLeads,
                      Reply::json(Json::array({Json{{"id", "ld_1"}, {"name", "Jordan"}, {"kind", "order"}, {"phone", "+15550100"},
                                                    {"email", "j@x.test"}, {"status", "new"}},
                                               Json{{"id", "ld_2"}, {"name", "Aisha"}, {"email", "a@x.test"}, {"status", "won"}}})));
        // One pattern covers approve and deny for each id. A test that registers the same method
        // and path again replaces this answer.
        f.service->on("POST", kExecutions + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("POST", kHandoffs + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        // The facts mix a text, a number and a blank on purpose: the number must be shown as "7"
        // and the blank one dropped.
        f.service->on("GET", kHandoffs + QStringLiteral("/*"),
                      Reply::json(Json{{"packet", Json{{"summary", "Tooth pain since last night."}, {"intent", "emergency_appointment"},
                                                       {"language", "en"}, {"proposed_action", "Offer 3:40 pm"},
                                                       {"collected_facts", Json{{"name", "Tom"}, {"pain", 7}, {"blank", " "}}}}}}));
        f.service->on("PUT", kLeads + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("PUT", kKill, Reply::json(Json{{"ok", true}}));
    }
    void cleanup()
    {
        // The window goes before the controller it was shown with.
        h.close();
        f.tearDown();
    }

    // An administrator reads all four at once; the tool executions ask for the pending ones.
    void administratorReadsEverything()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        // Exactly one read each: opening the sheet loads once, not once per tab.
        QCOMPARE(f.service->countOf("GET", kReadiness), 1);
        QCOMPARE(f.service->countOf("GET", kHandoffs), 1);
        QCOMPARE(f.service->countOf("GET", kLeads), 1);
        const QList<RecordedRequest> executions = f.service->requestsTo("GET", kExecutions);
        QCOMPARE(executions.size(), 1);
        QCOMPARE(executions.constFirst().query.queryItemValue(QStringLiteral("status")), QStringLiteral("pending_approval"));
        // The backlog counts, not the list.
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("aiTabLabel")),
                 (QStringList{"Approvals (3)", "Handoffs (1)", "Leads (2)", "Status & Kill"}));
        QCOMPARE(findItems(h.window.get(), QStringLiteral("aiApprovalCard")).size(), 2);
        // Hidden buttons are still in the item tree, so the search finds one per card. That is why
        // visibility is counted separately below.
        QCOMPARE(findItems(h.window.get(), QStringLiteral("aiApprove")).size(), 2);
        // Approve and Deny only on the one that waits.
        int shownApprove = 0;
        for (QQuickItem* b : findItems(h.window.get(), QStringLiteral("aiApprove")))
            shownApprove += b->isVisible() ? 1 : 0;
        QCOMPARE(shownApprove, 1);
        QCOMPARE(h.text(QStringLiteral("aiApprovalRequest")), QStringLiteral("invoice: INV-7 · amount: $18"));
        QVERIFY(!h.shown(QStringLiteral("aiKillSwitchBadge")));

        // "All Recent" asks for every status, and the count stays the service's.
        QVERIFY(h.click(QStringLiteral("aiFilterAll")));
        // The first of the two is the load on opening.
        QTRY_COMPARE(f.service->countOf("GET", kExecutions), 2);
        QTRY_VERIFY(!form->loading());
        // "All" leaves the parameter out altogether; a status sent empty would fail here.
        QVERIFY(!f.service->requestsTo("GET", kExecutions).constLast().query.hasQueryItem(QStringLiteral("status")));
        QCOMPARE(form->approvalFilter(), QString());
        QCOMPARE(form->tabLabels().constFirst(), QStringLiteral("Approvals (3)"));
    }

    // Someone who is no administrator sends neither the readiness nor the tool-executions
    // read, sees only the note on Approvals and no readiness.
    void agentSeesHandoffsAndLeadsOnly()
    {
        signInAs(f, QStringLiteral("agent"));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        // The load is over by now, so a zero means the read was not sent, not that it is still on
        // its way.
        QCOMPARE(f.service->countOf("GET", kReadiness), 0);
        QCOMPARE(f.service->countOf("GET", kExecutions), 0);
        QCOMPARE(f.service->countOf("GET", kHandoffs), 1);
        QVERIFY(h.shown(QStringLiteral("aiApprovalsAdminNote")));
        QVERIFY(!h.shown(QStringLiteral("aiFilterPending")));
        // Not being allowed to read the list must not look like having read an empty one.
        QVERIFY(!h.shown(QStringLiteral("aiApprovalsEmpty")));
        // The count comes from the readiness, which this role does not read, so the label stands
        // bare.
        QCOMPARE(form->tabLabels().constFirst(), QStringLiteral("Approvals"));
        // The index is set on the state and the view follows, hence the wait for the card.
        form->setTabIndex(3);
        QTRY_VERIFY(h.shown(QStringLiteral("aiReadinessEmpty")));
        QCOMPARE(h.item(QStringLiteral("aiReadinessEmpty"))->property("text").toString(),
                 QStringLiteral("Live voice readiness and kill switch are visible to admins."));
        QVERIFY(!h.shown(QStringLiteral("aiKillSwitchCard")));
    }

    void initialTabIsClamped_data()
    {
        // The column names must match the QFETCH names in the test, which looks them up by name at
        // run time.
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        // The four tabs are 0 to 3, so 7 becomes 3 and -1 becomes 0, while 1 is in range and
        // stays.
        QTest::newRow("7") << 7 << 3;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("1") << 1 << 1;
    }
    void initialTabIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, shown);
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded(asked);
        QVERIFY(form);
        QCOMPARE(form->tabIndex(), shown);
        // Listed in tab order, so the clamped index picks the page that must be visible.
        const QStringList tabs{"aiApprovalsTab", "aiHandoffsTab", "aiLeadsTab", "aiStatusTab"};
        QVERIFY(h.shown(tabs.at(shown)));
    }

    // Each write as sent and its flash line; a success reads everything again.
    void writesSendTheirRequests_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("flash");
        // Every row acts on the first entry of its list from init(), since the cards share their
        // objectNames and the click lands on the first. The ids and names in the path and flash
        // line are that entry's: ex_1 and issue_refund here. The body is compared byte for byte.
        QTest::newRow("approve") << 0 << "aiApprove" << QByteArray("POST") << kExecutions + "/ex_1/approve" << QByteArray("{}")
                                 << "Approved issue_refund.";
        QTest::newRow("deny") << 0 << "aiDeny" << QByteArray("POST") << kExecutions + "/ex_1/deny" << QByteArray("{}")
                              << "Denied issue_refund.";
        QTest::newRow("took the call") << 1 << "aiTookCall" << QByteArray("POST") << kHandoffs + "/ho_1/accept"
                                       << QByteArray("{}") << "Recorded acceptance for Desk AI handoff.";
        // Both lead writes go to the same path, so only the body tells them apart.
        QTest::newRow("contacted") << 2 << "aiLeadContacted" << QByteArray("PUT") << kLeads + "/ld_1"
                                   << QByteArray(R"({"status":"contacted"})") << "Updated Jordan to contacted.";
        QTest::newRow("won") << 2 << "aiLeadWon" << QByteArray("PUT") << kLeads + "/ld_1" << QByteArray(R"({"status":"won"})")
                             << "Updated Jordan to won.";
    }
    void writesSendTheirRequests()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, flash);
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded(tab);
        QVERIFY(form);
        QVERIFY(h.click(button));
        // The flash line is set only once the answer is in, so after this wait the request has
        // been recorded and can be counted.
        QTRY_COMPARE(form->flashText(), flash);
        QVERIFY(!form->flashIsError());
        QCOMPARE(f.service->countOf(method, path), 1);
        QCOMPARE(lastBody(f, method, path), body);
        // Two is the first load plus the one after the write. The handoffs are a good marker
        // because both administrators and agents read them.
        QTRY_COMPARE(f.service->countOf("GET", kHandoffs), 2);
        QTRY_VERIFY(!form->busy());
        QCOMPARE(h.item(QStringLiteral("aiFlashText"))->property("color").value<QColor>(), QColor(QStringLiteral("#059669")));
    }

    // A refusal is said as one, with the service's words or the fixed sentence; nothing is
    // read again and the buttons come back.
    void refusalsNeverReadAsSuccess_data()
    {
        // A positive status is the answer's code, and its row needs a body that parses as JSON.
        // The row with -1 is never parsed, so its body may be empty.
        QTest::addColumn<int>("status"); // -1: no answer at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("flash");
        QTest::newRow("the service's words") << 409 << QByteArray(R"({"error":"This tool run was already decided."})")
                                             << "This tool run was already decided.";
        QTest::newRow("no words") << 403 << QByteArray("{}") << "Could not approve tool action.";
        QTest::newRow("unreachable") << -1 << QByteArray() << "Unable to reach AI tool approval service.";
    }
    void refusalsNeverReadAsSuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, flash);
        // Silence is the default, replaced only when the row has a status to answer with.
        Reply answer = Reply::silence();
        if (status > 0)
            answer = Reply::json(status, *json::parse(body));
        signInAs(f, QStringLiteral("tenant_admin"));
        f.service->on("POST", kExecutions + QStringLiteral("/*"), answer);
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        // The silent answer's time-out comes sooner.
        Timing::setScale(0.05);
        // The scale is changed only after the load, so the reads ran at the normal one and just
        // the write meets the shortened time-out.
        QVERIFY(h.click(QStringLiteral("aiApprove")));
        // This waits for the end of the write and not for the text, so a wrong sentence fails in
        // the comparison below, which shows both texts.
        QTRY_VERIFY_WITH_TIMEOUT(!form->busy(), 15000);
        QCOMPARE(form->flashText(), flash);
        QVERIFY(form->flashIsError());
        // Still the one read from opening: a refusal changes nothing, so there is nothing to
        // refresh.
        QCOMPARE(f.service->countOf("GET", kHandoffs), 1);
        QCOMPARE(h.item(QStringLiteral("aiFlashText"))->property("color").value<QColor>(), QColor(QStringLiteral("#DC2626")));
        QVERIFY(h.enabled(QStringLiteral("aiApprove")));
    }

    // One write at a time: a second press, on the same button or another, sends nothing
    // while the first is out, and the buttons stay off until the lists show its result.
    void secondPressWhileOneIsOutSendsNothing()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        // A held answer stays out until releaseHeld(), which keeps the write open for as long as
        // the checks need.
        f.service->on("POST", kExecutions + QStringLiteral("/*"), Reply::held(Reply::json(Json{{"ok", true}})));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.click(QStringLiteral("aiApprove")));
        // Shows that the request has reached the service before the second presses are tried.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(form->busy());
        QVERIFY(!h.enabled(QStringLiteral("aiApprove")));
        QVERIFY(!h.enabled(QStringLiteral("aiDeny")));
        // Straight to the state too, as a second key press would.
        QMetaObject::invokeMethod(h.item(QStringLiteral("aiApprove")), "clicked");
        // Emitting clicked and calling the state both get past the disabled button, so it is the
        // state itself that must turn them away. Row 0 is ex_1 and false means deny, which is why
        // the deny path is counted below.
        form->decideApproval(form->approvals()->get(0).value<AiToolApprovalItem>(), false);
        // A request that must not come cannot be waited for, so a stray one is given 50 ms to
        // arrive before the counts.
        QTest::qWait(50);
        QCOMPARE(f.service->countOf("POST", kExecutions + QStringLiteral("/ex_1/approve")), 1);
        QCOMPARE(f.service->countOf("POST", kExecutions + QStringLiteral("/ex_1/deny")), 0);

        // Set before the release, because the refresh starts as soon as the write is answered.
        // With the handoffs held, that refresh cannot finish and the state in between can be
        // checked.
        f.service->on("GET", kHandoffs, Reply::held(Reply::json(Json::array())));
        f.service->releaseHeld();
        QTRY_COMPARE(form->flashText(), QStringLiteral("Approved issue_refund."));
        // The refresh after it is out: still off.
        QTRY_COMPARE(f.service->heldCount(), 1);
        // Busy covers the write and the refresh after it; were it to end with the write, the card
        // just approved could be pressed again from the old list.
        QVERIFY(form->busy());
        f.service->releaseHeld();
        QTRY_VERIFY(!form->busy());
    }

    // Refreshes that overlap: the newest one's answers stay, whichever lands last.
    void newestRefreshWins()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        // The older refresh gets one lead and is held back; the newer one gets two at once. The
        // older answer therefore lands last, the order in which it could overwrite the newer.
        f.service->on("GET", kLeads, Reply::held(Reply::json(Json::array({Json{{"id", "old"}, {"name", "Old"}}}))));
        form->refresh();
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->on("GET", kLeads, Reply::json(Json::array({Json{{"id", "new_1"}, {"name", "New"}}, Json{{"id", "new_2"}}})));
        // Changing the filter starts a refresh of its own while the first is still out.
        form->setApprovalFilter(QString());
        QTRY_COMPARE(form->leads()->count(), 2);
        f.service->releaseHeld();
        QTRY_VERIFY(!form->loading());
        // Gives the late answer time to be handled, so the checks below see what it left behind.
        QTest::qWait(50);
        QCOMPARE(form->leads()->count(), 2);
        // The id settles whose rows these are, as two is also the number of leads from init().
        QCOMPARE(form->leads()->get(0).value<AiLeadItem>().id, QStringLiteral("new_1"));
    }

    // The brief opens with one request, closes without one; a failed one is said.
    void callerBrief()
    {
        signInAs(f, QStringLiteral("agent"));
        AiControlSheetState* form = openLoaded(1);
        QVERIFY(form);
        const QString packet = kHandoffs + QStringLiteral("/ho_1/packet");
        // The target "1002" is shown as an extension. In the detail line the reason loses its
        // underscores, 12340 ms is given as 12.3s, and the mode reads WARM although the row names
        // none.
        QCOMPARE(h.text(QStringLiteral("aiHandoffTitle")), QStringLiteral("Desk AI → Ext 1002"));
        QCOMPARE(h.text(QStringLiteral("aiHandoffDetail")), QStringLiteral("Reason: caller requested human · Mode: WARM · 12.3s"));
        QCOMPARE(h.text(QStringLiteral("aiPacketToggle")), QStringLiteral("Screen-Pop Context"));
        QVERIFY(h.click(QStringLiteral("aiPacketToggle")));
        QTRY_VERIFY(h.shown(QStringLiteral("aiPacketCard")));
        QCOMPARE(f.service->countOf("GET", packet), 1);
        QCOMPARE(h.text(QStringLiteral("aiPacketHeading")), QStringLiteral("Caller Brief · emergency appointment"));
        QCOMPARE(h.text(QStringLiteral("aiPacketNextStep")), QStringLiteral("Next step: Offer 3:40 pm"));
        QStringList facts;
        for (QQuickItem* fact : findItems(h.window.get(), QStringLiteral("aiPacketFact")))
            facts << fact->property("label").toString();
        // The blank fact is left out and the number is written as text.
        QCOMPARE(facts, (QStringList{"name: Tom", "pain: 7"}));
        QCOMPARE(h.text(QStringLiteral("aiPacketToggle")), QStringLiteral("Hide Context"));
        QVERIFY(h.click(QStringLiteral("aiPacketToggle")));
        QTRY_VERIFY(!h.shown(QStringLiteral("aiPacketCard")));
        QCOMPARE(f.service->countOf("GET", packet), 1);

        // While it loads the button waits; a failed read is said and leaves no brief.
        f.service->on("GET", kHandoffs + QStringLiteral("/*"), Reply::held(Reply::json(404, Json{{"error", "none"}})));
        // A closed brief is not kept: opening it again asks the service again, which is how this
        // press meets the held 404.
        QVERIFY(h.click(QStringLiteral("aiPacketToggle")));
        QTRY_COMPARE(h.text(QStringLiteral("aiPacketToggle")), QStringLiteral("Loading..."));
        QVERIFY(!h.enabled(QStringLiteral("aiPacketToggle")));
        // Past the disabled button to the state, while the read is out. It must send nothing, and
        // the total of 2 at the end confirms it: one request for the first opening and one for
        // this.
        form->togglePacket(QStringLiteral("ho_1"));
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QTRY_COMPARE(form->flashText(), QStringLiteral("Context packet unavailable for this handoff."));
        QVERIFY(form->flashIsError());
        QVERIFY(!h.shown(QStringLiteral("aiPacketCard")));
        QCOMPARE(f.service->countOf("GET", packet), 2);
    }

    // Leads: the contact line needs a phone; a lead that is won still offers "Mark Contacted".
    void leadCards()
    {
        signInAs(f, QStringLiteral("agent"));
        AiControlSheetState* form = openLoaded(2);
        QVERIFY(form);
        // The cards follow the service's order, so the first is Jordan and the second Aisha.
        const QList<QQuickItem*> cards = findItems(h.window.get(), QStringLiteral("aiLeadCard"));
        QCOMPARE(cards.size(), 2);
        QCOMPARE(SettingsHarness::within(cards.at(0), QStringLiteral("aiLeadContact"))->property("text").toString(),
                 QStringLiteral("+15550100 · j@x.test"));
        // Her email alone does not bring up the contact line.
        QVERIFY(!SettingsHarness::within(cards.at(1), QStringLiteral("aiLeadContact"))->isVisible());
        QVERIFY(SettingsHarness::within(cards.at(1), QStringLiteral("aiLeadContacted"))->isVisible());
        QVERIFY(!SettingsHarness::within(cards.at(1), QStringLiteral("aiLeadWon"))->isVisible());
    }

    // The kill switch: only the super administrator's, engaged only after the question;
    // Cancel or Escape sends nothing; a release goes at once with an empty reason.
    void killSwitch()
    {
        signInAs(f, QStringLiteral("super_admin"));
        AiControlSheetState* form = openLoaded(3);
        QVERIFY(form);
        QTRY_VERIFY(h.shown(QStringLiteral("aiKillSwitchCard")));
        // Counted with the default readiness from init().
        QCOMPARE(findItems(h.window.get(), QStringLiteral("aiStatusRow")).size(), 5);
        QCOMPARE(h.text(QStringLiteral("aiKillSwitchButton")), QStringLiteral("Engage Emergency Kill Switch"));

        QVERIFY(h.click(QStringLiteral("aiKillSwitchButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("aiKillSwitchCancel")));
        QVERIFY(h.click(QStringLiteral("aiKillSwitchCancel")));
        // The dialog has to be gone from the item tree, not merely hidden, before the button is
        // pressed again.
        QTRY_VERIFY(!h.item(QStringLiteral("aiKillSwitchDialog")));
        QVERIFY(h.click(QStringLiteral("aiKillSwitchButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("aiKillSwitchEngage")));
        // The key goes to the window, not to a button, so the open question must have the
        // keyboard. It closes only the question: the card behind it is still shown below.
        QTest::keyClick(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h.item(QStringLiteral("aiKillSwitchDialog")));
        QCOMPARE(f.service->countOf("PUT", kKill), 0);
        QVERIFY(h.shown(QStringLiteral("aiKillSwitchCard")));

        // The fake's PUT stores nothing, so the readiness is changed here, before the write, for
        // the refresh that follows to report the switch as engaged.
        f.service->on("GET", kReadiness, Reply::json(readiness(true, 3)));
        QVERIFY(h.click(QStringLiteral("aiKillSwitchButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("aiKillSwitchEngage")));
        QVERIFY(h.click(QStringLiteral("aiKillSwitchEngage")));
        QTRY_COMPARE(form->flashText(), QStringLiteral("AI kill switch engaged."));
        QCOMPARE(lastBody(f, "PUT", kKill), QByteArray(R"({"engaged":true,"reason":"Engaged from Quorvex mobile console"})"));
        QTRY_VERIFY(h.shown(QStringLiteral("aiKillSwitchBadge")));
        QTRY_COMPARE(h.text(QStringLiteral("aiKillSwitchButton")), QStringLiteral("Release AI Kill Switch"));
        // The next press must wait for the refresh to end, as a write started while busy sends
        // nothing.
        QTRY_VERIFY(!form->busy());

        // Refused: said as an error, the switch stays where it was.
        f.service->on("PUT", kKill, Reply::json(403, Json{{"error", "Only the platform owner can use the kill switch."}}));
        // The switch is engaged now, so the same button releases it with no question in between,
        // and the refusal is the answer to that one press.
        QVERIFY(h.click(QStringLiteral("aiKillSwitchButton")));
        QTRY_COMPARE(form->flashText(), QStringLiteral("Only the platform owner can use the kill switch."));
        QVERIFY(form->flashIsError());
        QCOMPARE(lastBody(f, "PUT", kKill), QByteArray(R"({"engaged":false,"reason":""})"));
        // The state goes by what the service accepted, not by what was asked for.
        QVERIFY(form->killSwitchEngaged());
        QVERIFY(!h.item(QStringLiteral("aiKillSwitchDialog")));
    }

    // A tenant administrator sees the readiness but no kill switch; a failed readiness
    // read shows its note and no switch, for the super administrator too.
    void readinessByRole()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded(3);
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("aiReadinessCard")));
        QVERIFY(!h.shown(QStringLiteral("aiKillSwitchCard")));
        // The card is hidden for this role, so the state is called directly: it must refuse by
        // itself and not rely on the missing button.
        form->setKillSwitch(true);
        QTest::qWait(20);
        QCOMPARE(f.service->countOf("PUT", kKill), 0);
        // The next open then builds a new window and sheet, which load under the new role.
        h.close();

        f.service->on("GET", kReadiness, Reply::json(500, Json::object()));
        signInAs(f, QStringLiteral("super_admin"));
        form = openLoaded(3);
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("aiReadinessEmpty")));
        QCOMPARE(h.item(QStringLiteral("aiReadinessEmpty"))->property("text").toString(),
                 QStringLiteral("AI readiness status could not be loaded."));
        QVERIFY(!h.shown(QStringLiteral("aiKillSwitchCard")));
    }

    // Every list empty: each tab shows its empty card.
    void emptyLists()
    {
        f.service->on("GET", kExecutions, Reply::json(Json::array()));
        // The handoffs are empty because their read fails, not because the list is. The tab must
        // show its empty card in that case as well.
        f.service->on("GET", kHandoffs, Reply::json(500, Json::object()));
        f.service->on("GET", kLeads, Reply::json(Json::array()));
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("aiApprovalsEmpty")));
        form->setTabIndex(1);
        QTRY_VERIFY(h.shown(QStringLiteral("aiHandoffsEmpty")));
        form->setTabIndex(2);
        QTRY_VERIFY(h.shown(QStringLiteral("aiLeadsEmpty")));
        // A count of zero is left off the label. Approvals keeps its 3 although its list is empty,
        // since that number is the readiness's backlog.
        QCOMPARE(form->tabLabels(), (QStringList{"Approvals (3)", "Handoffs", "Leads", "Status & Kill"}));
    }

    // The Me tab's "AI handoffs & leads" row opens the sheet at Handoffs.
    void meTabRowOpensTheHandoffs()
    {
        signInAs(f, QStringLiteral("agent"));
        // This test brings its own host in place of kTeamHost. The tab only emits the sheet's name
        // and arguments; the handler opens it and adds the controller, so the starting tab has to
        // come from the row's own arguments.
        QVERIFY(h.show(f.controller,
                       "SettingsTab { anchors.fill: parent; controller: w.controller\n"
                       " openForwarding: function () {}\n openActivity: function () {}\n"
                       " onSheetRequested: function (sheet, args) {\n"
                       "  Sheets.open(sheet, w.contentItem, Object.assign({}, args, { controller: w.controller })); } }"));
        QTRY_VERIFY(h.shown(QStringLiteral("aiHandoffsRow")));
        QVERIFY(h.click(QStringLiteral("aiHandoffsRow")));
        auto* form = h.window->findChild<AiControlSheetState*>();
        // The sheet may not exist yet right after the click, so the search is repeated until it
        // finds one. The assignment inside the condition is deliberate, and form is valid from
        // here on.
        QTRY_VERIFY((form = h.window->findChild<AiControlSheetState*>()));
        QCOMPARE(form->tabIndex(), 1);
        QTRY_VERIFY(h.shown(QStringLiteral("aiHandoffsTab")));
    }

    // By the keyboard alone: Tab reaches the tabs and the card's buttons, Enter acts.
    void keyboardWorksTheSheet()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        AiControlSheetState* form = openLoaded();
        QVERIFY(form);
        // Key focus needs an active window; without one the Tab presses below could not be relied
        // on.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // The number in the objectName is the tab's index, so this is Leads. A null result means
        // that Tab never reached it.
        QQuickItem* leadsTab = tabTo(h.window.get(), QStringLiteral("aiControlTabs_2"), 40);
        QVERIFY(leadsTab);
        QVERIFY(focusRingShown(leadsTab));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(form->tabIndex(), 2);
        // Back to Approvals through the state, because the Approve button belongs to that tab.
        form->setTabIndex(0);
        QQuickItem* approve = tabTo(h.window.get(), QStringLiteral("aiApprove"), 40);
        QVERIFY(approve);
        pressKey(h.window.get(), Qt::Key_Return);
        // The count is taken at the service, so the key press is shown to have gone through the
        // button and out as a request for ex_1, the only execution still waiting.
        QTRY_COMPARE(f.service->countOf("POST", kExecutions + QStringLiteral("/ex_1/approve")), 1);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included below it, after the full declaration.
QUORVEX_TEST_MAIN(TestAiControlSheet)
#include "tst_ai_control_sheet.moc"
