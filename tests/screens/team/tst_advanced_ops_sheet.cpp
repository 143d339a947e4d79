// The advanced operations console over the real controller and the fake service, opened
// through its opener and driven by objectName: the full load's seven reads (none for a
// room when there is none), each room action as sent with its notice and the reload, the
// alert webhook (only an absolute https address leaves the sheet), the secret sent only
// when typed, a typed address never replaced, the newest load kept, a refused diagnostics
// read, the way into AI control and the keyboard.

#include "controller/admin_area.h"
#include "screens/settings/settings_harness.h"
#include "screens/team/advanced_ops_sheet_state.h"
#include "screens/team/ai_control_sheet_state.h"
#include "support/test_main.h"
#include "team_harness.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// These paths are both the keys under which the fake service's answers are registered and the
// filters by which its recorded requests are counted. kConferences also serves as a prefix: a
// room's live state is at kConferences + "/<id>/live" and its control at "/<id>/control".
const QString kConferences = QStringLiteral("/api/conferences");
const QString kAgents = QStringLiteral("/api/ai-agents");
const QString kAnalytics = QStringLiteral("/api/ai-agents/analytics");
const QString kCrm = QStringLiteral("/api/ai-studio/crm-logs");
const QString kAudit = QStringLiteral("/api/audit-logs");
const QString kDiagnostics = QStringLiteral("/api/noc/diagnostics");
const QString kAlerts = QStringLiteral("/api/noc/alerts-config");
const QString kAlertTest = QStringLiteral("/api/noc/alerts/test");

// Answer to a room's live read. Member 14 is unmuted, so a click on its microphone must send
// "mute" with member "14". Member 15 has no name, which makes the sheet fall back to
// "Participant".
Json members(bool locked)
{
    return Json{{"locked", locked},
                {"members", Json::array({Json{{"id", "14"}, {"name", "Dr. Reyes"}, {"caller_id", "1001"}, {"muted", false}},
                                         Json{{"id", "15"}, {"caller_id", "1005"}, {"muted", true}}})}};
}

// An audit answer of n entries, "Event 0" up to "Event n-1". The tests tell one load from another
// by the length alone (15, 3 or 5), so overlapping loads need different values of n.
Json auditEntries(int n)
{
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(Json{{"category", "auth"}, {"summary", "Event " + std::to_string(i)}});
    return list;
}

} // namespace

// Each test starts from the default answers of init(), replaces those it cares about, signs in,
// opens the sheet and then drives it by clicks, keys or direct calls on its state. Answers that
// the first load should see have to be registered before the sheet is opened.
class TestAdvancedOpsSheet : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;

    // Opens the console through the window's script function and hands back the state object found
    // in the sheet's "form" property. The result is null when the window can't be shown or the
    // opener returns no sheet, so callers check it before use.
    AdvancedOpsSheetState* open(int segment = 0)
    {
        // The window is built on the first call only. While it exists the left side is false and
        // show() is skipped, so a second open() in one test reuses it.
        if (!h.window && !h.show(f.controller, kTeamHost))
            return nullptr;
        QObject* sheet = callOpener(h.window.get(), "openAdvancedOps", {segment});
        return sheet ? qvariant_cast<AdvancedOpsSheetState*>(sheet->property("form")) : nullptr;
    }
    // Like open(), but returns once the first load is over. Null means either that the sheet did
    // not open or that it was still loading after 5 seconds; without this wait the tests would
    // compare fields that the answers have not filled yet.
    AdvancedOpsSheetState* openLoaded(int segment = 0)
    {
        AdvancedOpsSheetState* form = open(segment);
        if (form && !QTest::qWaitFor([form] { return !form->loading(); }, 5000))
            return nullptr;
        return form;
    }
    // Signed in as an administrator whose hub holds the given rooms.
    void signInWithRooms(const Json& rooms, const QString& role = QStringLiteral("tenant_admin"))
    {
        // The room list must be answerable before the sign-in, because the hub's rooms are read as
        // a result of signing in; nothing here asks for them explicitly.
        f.service->on("GET", kConferences, Reply::json(rooms));
        signInAs(f, role);
        f.settleRefreshReads();
        // The sheet picks its first room from the hub's list, so the helper waits until that list
        // has the expected size. A sheet opened earlier would start without a selected room.
        QTRY_COMPARE(int(f.controller->admin()->conferences().size()), int(rooms.size()));
    }
    // Requests under a room's path (its live state or its control).
    int roomRequests(const QByteArray& method) const
    {
        // The slash after the prefix leaves out reads of the list itself: "/api/conferences" does
        // not count, "/api/conferences/conf_a/live" does.
        int n = 0;
        for (const RecordedRequest& r : f.service->requests())
            n += r.method == method && r.path.startsWith(kConferences + QLatin1Char('/')) ? 1 : 0;
        return n;
    }
    void signInWithTwoRooms()
    {
        // "conf_a" comes first and is therefore the room selected at opening. The blank in "conf
        // b" is deliberate test data: it shows whether an id is encoded when it becomes part of a
        // path.
        signInWithRooms(Json::array({Json{{"id", "conf_a"}, {"name", "Partners"}, {"room_number", "3000"}},
                                     Json{{"id", "conf b"}, {"name", "Clinical"}, {"room_number", "3001"}}}));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // Notices stay until the test has read them, however slow the machine.
        Timing::set(Delay::FloatingNotice, std::chrono::seconds(60));
        // One wildcard answer covers the live state of whichever room is read, so both rooms have
        // the same two members. A test that registers the same method and path again replaces the
        // answer given here.
        f.service->on("GET", kConferences + QStringLiteral("/*"), Reply::json(members(false)));
        f.service->on("POST", kConferences + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        // The gaps matter: "Desk AI" has an extension and a greeting, while "Recall AI" has no
        // extension number, so fullLoad() expects the fallback "Ext 8000" for it.
        f.service->on("GET", kAgents, Reply::json(Json{{"agents", Json::array({Json{{"name", "Desk AI"}, {"extension_number", "880"},
                                                                                   {"greeting", "Hello there"}},
                                                                              Json{{"name", "Recall AI"}, {"status", "paused"}}})}}));
        // No language counts are given, so the analytics line has to show zeros instead of going
        // missing.
        f.service->on("GET", kAnalytics, Reply::json(Json{{"summary", Json{{"avg_sentiment_score", 0.6}}}}));
        f.service->on("GET", kCrm, Reply::json(Json::array({Json{{"caller_phone", "+1503"}, {"sentiment", "positive"}}})));
        // Fifteen is more than the ten rows the sheet lists, so the total and the number of
        // visible rows can be told apart.
        f.service->on("GET", kAudit, Reply::json(auditEntries(15)));
        f.service->on("GET", kDiagnostics, Reply::json(Json{{"postgres", Json{{"latency_ms", 3}}}}));
        // The service reports only that a secret exists, not its value. The sheet can therefore
        // show a hint in the secret field but has nothing to fill in.
        f.service->on("GET", kAlerts, Reply::json(Json{{"enabled", true}, {"has_webhook_secret", true},
                                                       {"webhook_url", "https://hooks.example.test/noc"}}));
        f.service->on("PUT", kAlerts, Reply::json(Json{{"ok", true}}));
        f.service->on("POST", kAlertTest, Reply::json(Json{{"message", "Delivered."}}));
    }
    void cleanup()
    {
        // The window goes first: its sheets hold the controller that tearDown() takes away.
        h.close();
        f.tearDown();
    }

    // The first room is moderated; the seven reads go out at once; every segment shows.
    void fullLoad()
    {
        signInWithTwoRooms();
        // Forgets what the sign-in itself requested, so that the counts below belong to the
        // sheet's own load.
        f.service->clearRequests();
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        QCOMPARE(form->selectedRoom(), QStringLiteral("conf_a"));
        // Exactly one request per path is asked for, so a read that is missing fails here and so
        // does one that is sent twice.
        for (const QString& path : {kConferences + QStringLiteral("/conf_a/live"), kAgents, kDiagnostics, kAudit, kAlerts,
                                    kAnalytics, kCrm})
            QVERIFY2(f.service->countOf("GET", path) == 1, qPrintable(path));
        QCOMPARE(findItems(h.window.get(), QStringLiteral("moderatorMember")).size(), 2);
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("moderatorMemberName")), (QStringList{"Dr. Reyes", "Participant"}));
        // The button names the action it would take, not the state: the live answer says unlocked,
        // so it offers to lock.
        QCOMPARE(h.text(QStringLiteral("moderatorLock")), QStringLiteral("Lock Room"));

        // The tab is changed on the state object and the sheet follows it, hence the wait for the
        // segment before its texts are read.
        form->setTabIndex(1);
        QTRY_VERIFY(h.shown(QStringLiteral("agentsSegment")));
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("agentName")), (QStringList{"Desk AI (Ext 880)", "Recall AI (Ext 8000)"}));
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("agentsAnalyticsLine")).at(1),
                 QStringLiteral("• Languages: EN 0 · UR 0 · AR 0 · HI 0"));
        QCOMPARE(h.text(QStringLiteral("agentGreeting")), QStringLiteral("\u201CHello there\u201D"));

        form->setTabIndex(2);
        QTRY_VERIFY(h.shown(QStringLiteral("nocHealth")));
        // The count covers the 15 entries received, while the list below it stops at 10 rows.
        QCOMPARE(h.text(QStringLiteral("nocAuditCount")), QStringLiteral("15"));
        QCOMPARE(findItems(h.window.get(), QStringLiteral("nocAuditRow")).size(), 10);
        QCOMPARE(h.fieldText(QStringLiteral("nocWebhookField")), QStringLiteral("https://hooks.example.test/noc"));
        QCOMPARE(h.item(QStringLiteral("nocSecretField"))->property("placeholder").toString(),
                 QStringLiteral("Configured (leave blank to keep existing)"));
        QVERIFY(form->alertsEnabled());
    }

    // The segments run from 0 to 2. A start value of 5 ends at 2 (NOC), -2 ends at 0 (moderator),
    // and 1 is kept as it is.
    void startSegmentIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5") << 5 << "nocSegment";
        QTest::newRow("-2") << -2 << "moderatorSegment";
        QTest::newRow("1") << 1 << "agentsSegment";
    }
    void startSegmentIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(QString, shown);
        signInAs(f, QStringLiteral("super_admin"));
        QVERIFY(openLoaded(asked));
        QVERIFY(h.shown(shown));
    }

    // Without rooms: only the note, and no room read in any load.
    void noRooms()
    {
        signInWithRooms(Json::array());
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("moderatorNoRooms")));
        QVERIFY(!h.shown(QStringLiteral("moderatorMuteAll")));
        // A second load, because the rule must hold for reloads as well as for the load at
        // opening.
        form->loadAll();
        QTRY_VERIFY(!form->loading());
        QCOMPARE(roomRequests("GET"), 0);
        // Called on the state directly, since the buttons are hidden when there is no room. The
        // short wait after it gives a wrongly sent request time to reach the service before the
        // count is taken.
        form->sendConfAction(QStringLiteral("mute"));
        QTest::qWait(20);
        QCOMPARE(roomRequests("POST"), 0);
    }

    // Rooms that arrive after the sheet opened, and a selected room deleted elsewhere: a
    // room always stands selected while there is one, its state is read, and the room
    // controls act on it; with no room left they go.
    void roomsThatChangeUnderTheSheet()
    {
        signInWithRooms(Json::array());
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("moderatorNoRooms")));

        const Json two = Json::array({Json{{"id", "conf_a"}, {"name", "Partners"}, {"room_number", "3000"}},
                                      Json{{"id", "conf b"}, {"name", "Clinical"}, {"room_number", "3001"}}});
        f.service->on("GET", kConferences, Reply::json(two));
        // The hub is fetched again behind the open sheet's back. Nothing is called on the form, so
        // the selection can change only because the sheet follows the controller's list.
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QTRY_COMPARE(form->selectedRoom(), QStringLiteral("conf_a"));
        QTRY_VERIFY(h.item(QStringLiteral("moderatorRoom_conf_a")) && h.item(QStringLiteral("moderatorRoom_conf_a"))->property("checked").toBool());
        QTRY_COMPARE(f.service->countOf("GET", kConferences + QStringLiteral("/conf_a/live")), 1);
        QTRY_COMPARE(form->members()->rowCount(), 2);
        // The buttons are used only after the load has ended, so that the click below meets a
        // settled sheet.
        QTRY_VERIFY(!form->loading());
        QVERIFY(h.item(QStringLiteral("moderatorMuteAll"))->isEnabled());
        QVERIFY(h.click(QStringLiteral("moderatorMuteAll")));
        QTRY_COMPARE(f.service->countOf("POST", kConferences + QStringLiteral("/conf_a/control")), 1);

        // The selected room is deleted elsewhere: the next one is selected and read.
        f.service->on("GET", kConferences, Reply::json(Json::array({two.at(1)})));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QTRY_COMPARE(form->selectedRoom(), QStringLiteral("conf b"));
        QTRY_VERIFY(h.item(QStringLiteral("moderatorRoom_conf b"))->property("checked").toBool());
        QTRY_COMPARE(f.service->countOf("GET", kConferences + QStringLiteral("/conf b/live")), 1);
        QTRY_VERIFY(!form->loading());
        // The room's state read again after the control is still out when the room goes
        // (held, with room to spare before the read's time-out).
        Timing::setScale(4.0);
        // The held answer differs from the final state on purpose: it says locked and lists two
        // members. Were it applied after the room has gone, the row count and the lock checked at
        // the end would both show it.
        f.service->on("GET", kConferences + QStringLiteral("/*"), Reply::held(Reply::json(members(true))));
        QVERIFY(h.click(QStringLiteral("moderatorLock")));
        QTRY_COMPARE(f.service->countOf("POST", kConferences + QStringLiteral("/conf b/control")), 1);
        // Waits until the read that follows the control has really reached the service. Otherwise
        // the room could vanish before the read was sent, and no late answer would exist to test.
        QTRY_COMPARE(f.service->heldCount(), 1);

        // None left: only the note, and the late answer of the room that went shows nothing.
        f.service->on("GET", kConferences, Reply::json(Json::array()));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QTRY_COMPARE(form->selectedRoom(), QString());
        // Released only after the selection has become empty, so the answer is certain to arrive
        // for a room that is no longer selected.
        f.service->releaseHeld();
        QTRY_VERIFY(!form->loading());
        QTRY_VERIFY(h.shown(QStringLiteral("moderatorNoRooms")));
        QVERIFY(!h.shown(QStringLiteral("moderatorMuteAll")));
        QCOMPARE(form->members()->rowCount(), 0);
        QVERIFY(!form->roomLocked());
    }

    // Each room control as sent (the id as one path segment), a notice with the service's
    // text and everything read again; no question first.
    void roomActions_data()
    {
        // "locked" sets the live state the sheet starts from, which decides what moderatorLock
        // sends: false gives "lock", true gives "unlock". Room-wide controls name the member
        // "all"; the two member rows expect "14", the first member of the answer.
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("mute all") << false << "moderatorMuteAll" << QByteArray(R"({"action":"mute","member":"all"})")
                                  << "Executed conference mute successfully.";
        QTest::newRow("unmute all") << false << "moderatorUnmuteAll" << QByteArray(R"({"action":"unmute","member":"all"})")
                                    << "Executed conference unmute successfully.";
        QTest::newRow("lock") << false << "moderatorLock" << QByteArray(R"({"action":"lock","member":"all"})")
                              << "Executed conference lock successfully.";
        QTest::newRow("unlock") << true << "moderatorLock" << QByteArray(R"({"action":"unlock","member":"all"})")
                                << "Executed conference unlock successfully.";
        QTest::newRow("mute one") << false << "moderatorMemberMic" << QByteArray(R"({"action":"mute","member":"14"})")
                                  << "Executed conference mute successfully.";
        QTest::newRow("kick one") << false << "moderatorMemberKick" << QByteArray(R"({"action":"kick","member":"14"})")
                                  << "Executed conference kick successfully.";
    }
    void roomActions()
    {
        QFETCH(bool, locked);
        QFETCH(QString, control);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        // Replaces the unlocked default before the sheet is opened, so that the first read already
        // shows the lock state of this row.
        f.service->on("GET", kConferences + QStringLiteral("/*"), Reply::json(members(locked)));
        signInWithTwoRooms();
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        // The second room: its id has a blank, sent as one segment.
        QVERIFY(h.click(QStringLiteral("moderatorRoom_conf b")));
        // Selecting a room starts a read of its own. It has to be finished before the action, or
        // its requests could mix with those of the reload counted below.
        QTRY_COMPARE(f.service->countOf("GET", kConferences + QStringLiteral("/conf b/live")), 1);
        QTRY_VERIFY(!form->loading());
        // requestsTo() is asked with the decoded path, which has a plain blank; rawPath holds what
        // went over the wire, where the blank is %20.
        QCOMPARE(f.service->requestsTo("GET", kConferences + QStringLiteral("/conf b/live")).constFirst().rawPath,
                 QByteArray("/api/conferences/conf%20b/live"));
        // The agents read belongs to a full load and not to the room's own state, so one more of
        // them after the action shows that the whole console was read again.
        const int loads = f.service->countOf("GET", kAgents);
        QVERIFY(h.click(control));
        const QString path = kConferences + QStringLiteral("/conf b/control");
        QTRY_COMPARE(f.service->countOf("POST", path), 1);
        // The body is compared byte for byte, so the order of the keys counts as well as their
        // values.
        QCOMPARE(lastBody(f, "POST", path), body);
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(notice));
        QTRY_COMPARE(f.service->countOf("GET", kAgents), loads + 1);
    }

    // A refused room action still ends in a notice, with the service's words.
    void refusedRoomAction()
    {
        // Registered over the default {"ok": true}, so the notice must carry the text of the error
        // field in place of the "Executed conference..." sentence.
        f.service->on("POST", kConferences + QStringLiteral("/*"), Reply::json(403, Json{{"error", "Moderators only."}}));
        signInWithTwoRooms();
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.click(QStringLiteral("moderatorMuteAll")));
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(QStringLiteral("Moderators only.")));
    }

    // Only an absolute https address is saved or tested; anything else is refused with a
    // message and sends nothing.
    void webhookMustBeHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://hooks.example.test/noc";
        QTest::newRow("no scheme") << "hooks.example.test/noc";
        QTest::newRow("empty") << "";
    }
    void webhookMustBeHttps()
    {
        QFETCH(QString, url);
        // This answer has no webhook_url, so the field starts empty and the "empty" row needs no
        // typing. Alerts are enabled, which is what makes an address necessary for saving.
        f.service->on("GET", kAlerts, Reply::json(Json{{"enabled", true}}));
        signInAs(f, QStringLiteral("super_admin"));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        // The spy counts the refusals one by one. The texts on screen could not show that both
        // buttons gave one, as the two messages are the same.
        QSignalSpy notices(form, &AdvancedOpsSheetState::noticeRequested);
        if (!url.isEmpty())
            QVERIFY(h.type(QStringLiteral("nocWebhookField"), url));
        QVERIFY(h.click(QStringLiteral("nocSave")));
        QVERIFY(h.click(QStringLiteral("nocTest")));
        // One notice from Save and one from Send Test Alert. In each, the first argument is the
        // text and the second is true, which marks the refusal.
        QTRY_COMPARE(notices.size(), 2);
        for (const QList<QVariant>& n : notices) {
            QCOMPARE(n.at(0).toString(), QStringLiteral("Enter the alert webhook as a full https:// address."));
            QVERIFY(n.at(1).toBool());
        }
        QCOMPARE(f.service->countOf("PUT", kAlerts), 0);
        QCOMPARE(f.service->countOf("POST", kAlertTest), 0);
        // The field says it too, until it is edited.
        QCOMPARE(h.item(QStringLiteral("nocWebhookField"))->property("errorText").toString(),
                 QStringLiteral("Enter the alert webhook as a full https:// address."));
        // The edit alone clears the field's error; neither button is pressed again.
        QVERIFY(h.type(QStringLiteral("nocWebhookField"), QStringLiteral("https://hooks.example.test/a")));
        QCOMPARE(h.item(QStringLiteral("nocWebhookField"))->property("errorText").toString(), QString());
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(QStringLiteral("Enter the alert webhook as a full https:// address.")));
    }

    // Alerts off with no address: nothing will be posted, so the save may go.
    void switchingAlertsOffNeedsNoAddress()
    {
        f.service->on("GET", kAlerts, Reply::json(Json{{"enabled", true}}));
        signInAs(f, QStringLiteral("super_admin"));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        // The service said enabled, so one click switches the alerts off. The rule that refuses an
        // empty address in webhookMustBeHttps() then no longer applies to the save.
        QVERIFY(h.click(QStringLiteral("nocAlertsSwitch")));
        QVERIFY(!form->alertsEnabled());
        QVERIFY(h.click(QStringLiteral("nocSave")));
        QTRY_COMPARE(f.service->countOf("PUT", kAlerts), 1);
        // The empty address is sent as an empty string, while the secret's key is left out because
        // nothing was typed.
        QCOMPARE(lastBody(f, "PUT", kAlerts), QByteArray(R"({"enabled":false,"webhook_url":""})"));
    }

    // A secret goes out only when typed (trimmed); once saved the field empties and the
    // hint says one is configured. A blank field keeps the service's.
    void savingTheAlertRule()
    {
        // Without has_webhook_secret the sheet takes it that none is configured and shows the
        // other hint.
        f.service->on("GET", kAlerts, Reply::json(Json{{"enabled", false}}));
        signInAs(f, QStringLiteral("super_admin"));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        QCOMPARE(h.item(QStringLiteral("nocSecretField"))->property("placeholder").toString(),
                 QStringLiteral("HMAC-SHA256 secret for X-Quorvex-Signature"));
        // The blanks around the address and the secret are there to be trimmed; the body below has
        // neither.
        QVERIFY(h.type(QStringLiteral("nocWebhookField"), QStringLiteral(" https://hooks.example.test/services/T1 ")));
        QVERIFY(h.click(QStringLiteral("nocAlertsSwitch")));
        QVERIFY(h.type(QStringLiteral("nocSecretField"), QStringLiteral("  s3cret  ")));
        QVERIFY(h.click(QStringLiteral("nocSave")));
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(QStringLiteral("NOC alert webhook configuration saved.")));
        QCOMPARE(lastBody(f, "PUT", kAlerts),
                 QByteArray("{\"enabled\":true,\"webhook_url\":\"https:/" "/hooks.example.test/services/T1\",\"webhook_secret\":\"s3cret\"}"));
        QCOMPARE(h.fieldText(QStringLiteral("nocSecretField")), QString());
        QVERIFY(form->secretConfigured());
        QCOMPARE(h.item(QStringLiteral("nocSecretField"))->property("placeholder").toString(),
                 QStringLiteral("Configured (leave blank to keep existing)"));

        // The secret field is empty now, so this second save must leave the key out altogether. An
        // empty value would not be the same as keeping the configured secret.
        QVERIFY(h.click(QStringLiteral("nocSave")));
        QTRY_COMPARE(f.service->countOf("PUT", kAlerts), 2);
        QVERIFY(!lastJson(f, "PUT", kAlerts).contains(QStringLiteral("webhook_secret")));
        // The next save is started only once this one has ended, so that the refusal below answers
        // a request of its own.
        QTRY_VERIFY(!form->saving());

        // A refusal keeps the secret as typed.
        f.service->on("PUT", kAlerts, Reply::json(403, Json{{"error", "Administrators only."}}));
        QVERIFY(h.type(QStringLiteral("nocSecretField"), QStringLiteral("other")));
        QVERIFY(h.click(QStringLiteral("nocSave")));
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(QStringLiteral("Administrators only.")));
        QCOMPARE(h.fieldText(QStringLiteral("nocSecretField")), QStringLiteral("other"));
        QTRY_VERIFY(!form->saving());
    }

    // Holding the answer keeps the test alert under way long enough to see the button's label
    // change, the button go disabled and a second call have no effect.
    void testAlert()
    {
        signInAs(f, QStringLiteral("super_admin"));
        f.service->on("POST", kAlertTest, Reply::held(Reply::json(Json{{"message", "Delivered."}})));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        QVERIFY(h.click(QStringLiteral("nocTest")));
        QTRY_COMPARE(h.text(QStringLiteral("nocTest")), QStringLiteral("Sending..."));
        QVERIFY(!h.enabled(QStringLiteral("nocTest")));
        // The disabled button can't be clicked, so the second attempt goes straight to the state.
        // It must send nothing: the count taken after the release is still 1.
        form->sendTestAlert();
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QTRY_VERIFY(textsOf(h.window.get(), QStringLiteral("floatingNoticeText")).contains(QStringLiteral("Delivered.")));
        QCOMPARE(f.service->countOf("POST", kAlertTest), 1);
        // The address is the one the load put into the field, and the test request carries nothing
        // else.
        QCOMPARE(lastBody(f, "POST", kAlertTest), QByteArray("{\"webhook_url\":\"https:/" "/hooks.example.test/noc\"}"));
        QTRY_COMPARE(h.text(QStringLiteral("nocTest")), QStringLiteral("Send Test Alert"));
    }

    // A typed address is never replaced by a load; an unsaved switch change is.
    void loadsKeepTheTypedAddress()
    {
        signInAs(f, QStringLiteral("super_admin"));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        QVERIFY(h.type(QStringLiteral("nocWebhookField"), QStringLiteral("https://mine.example.test/x")));
        // The default answer says enabled, so this click switches the alerts off without saving.
        // The refresh brings the service's true back, while the typed address stays.
        QVERIFY(h.click(QStringLiteral("nocAlertsSwitch")));
        QVERIFY(!form->alertsEnabled());
        QVERIFY(h.click(QStringLiteral("advancedOpsRefresh")));
        // Two reads: the one at opening and the one from the refresh button.
        QTRY_COMPARE(f.service->countOf("GET", kAlerts), 2);
        QTRY_VERIFY(!form->loading());
        QCOMPARE(h.fieldText(QStringLiteral("nocWebhookField")), QStringLiteral("https://mine.example.test/x"));
        QVERIFY(form->alertsEnabled());
    }

    // Loads that overlap: the newest one's answers stay, whichever lands last.
    void newestLoadWins()
    {
        signInAs(f, QStringLiteral("super_admin"));
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        // Three loads with different counts: 15 entries at opening, then 3 in the held answer,
        // then 5 in the newest load. The 3 arrive last and must not replace the 5.
        f.service->on("GET", kAudit, Reply::held(Reply::json(auditEntries(3))));
        form->loadAll();
        // The older load's request has to be at the service before the answer is changed;
        // otherwise it would get the 5 entries too, and nothing would overlap.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->on("GET", kAudit, Reply::json(auditEntries(5)));
        form->loadAll();
        QTRY_COMPARE(form->auditCount(), 5);
        f.service->releaseHeld();
        QTRY_VERIFY(!form->loading());
        // Gives the released answer time to be handled, so the count is checked after it could
        // have done harm.
        QTest::qWait(50);
        QCOMPARE(form->auditCount(), 5);
    }

    // A refused diagnostics read hides the NOC content behind its note and nothing else.
    void refusedDiagnostics()
    {
        // Of the console's reads only this one is refused. The room's members and the agents'
        // analytics must still be filled in, as the two tabs visited below show.
        f.service->on("GET", kDiagnostics, Reply::json(403, Json{{"error", "Super admins only."}}));
        signInWithTwoRooms();
        AdvancedOpsSheetState* form = openLoaded(2);
        QVERIFY(form);
        QVERIFY(h.shown(QStringLiteral("nocRefused")));
        QVERIFY(!h.shown(QStringLiteral("nocAlerts")));
        QVERIFY(!h.shown(QStringLiteral("nocAudit")));
        form->setTabIndex(0);
        QTRY_COMPARE(findItems(h.window.get(), QStringLiteral("moderatorMember")).size(), 2);
        form->setTabIndex(1);
        QTRY_VERIFY(h.shown(QStringLiteral("agentsAnalytics")));
    }

    // The AI Agents segment opens AI control at its first tab, over the console.
    void opensAiControl()
    {
        signInAs(f, QStringLiteral("tenant_admin"));
        QVERIFY(openLoaded(1));
        QVERIFY(h.click(QStringLiteral("agentsOpenAiControl")));
        AiControlSheetState* ai = nullptr;
        // The lookup is repeated until the sheet's state exists. The assignment sits inside the
        // condition so that the pointer found by the successful try is the one used afterwards.
        QTRY_VERIFY((ai = h.window->findChild<AiControlSheetState*>()));
        QCOMPARE(ai->tabIndex(), 0);
        // Looks the sheet up by name on each call and answers false while it does not exist, so it
        // can be used inside a waiting check.
        const auto opened = [this](const char* name) {
            QObject* sheet = h.window->findChild<QObject*>(QString::fromLatin1(name));
            return sheet && sheet->property("opened").toBool();
        };
        QTRY_VERIFY(opened("aiControlSheet"));
        QVERIFY(opened("advancedOpsSheet"));
    }

    // By the keyboard alone: the segments, a room control and the alert switch.
    void keyboardWorksTheConsole()
    {
        signInWithTwoRooms();
        AdvancedOpsSheetState* form = openLoaded();
        QVERIFY(form);
        // Keys reach the focused item only in an active window, so this has to come before the
        // first Tab.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QQuickItem* mute = tabTo(h.window.get(), QStringLiteral("moderatorMuteAll"), 40);
        QVERIFY(mute);
        QVERIFY(focusRingShown(mute));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kConferences + QStringLiteral("/conf_a/control")), 1);
        // The action is followed by a reload; the walk to the next control starts when that is
        // over.
        QTRY_VERIFY(!form->loading());
        QQuickItem* noc = tabTo(h.window.get(), QStringLiteral("advancedOpsSegments_2"), 40, true);
        QVERIFY(noc);
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(form->tabIndex(), 2);
        QTRY_VERIFY(h.shown(QStringLiteral("nocAlerts")));
        QQuickItem* alerts = tabTo(h.window.get(), QStringLiteral("nocAlertsSwitch"), 80);
        QVERIFY(alerts);
        // Either sign of keyboard focus is accepted: the ring or the control's own visualFocus.
        QVERIFY(focusRingShown(alerts) || alerts->property("visualFocus").toBool());
        // Compared with the value before the key and not with a fixed one, so the check does not
        // depend on what the service answered.
        const bool before = form->alertsEnabled();
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(form->alertsEnabled(), !before);
    }
};

// The class is declared in this .cpp and uses Q_OBJECT, so the generated .moc has to be included
// after it for its slots to be found and run.
QUORVEX_TEST_MAIN(TestAdvancedOpsSheet)
#include "tst_advanced_ops_sheet.moc"
