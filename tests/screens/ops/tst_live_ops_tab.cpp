// The wallboard over the real controller and the fake service, driven as a user would: what
// the snapshot shows (pills, breaches, tiles, cards, presence board), the supervisor actions'
// requests and notices, Intercept and Coach / Join, the presence sheet and filter, the SLA
// threshold dialog, and the five-second poll: it starts with the page, pauses, rests while
// the window is hidden or the app is locked, ends with the page, never joins a fetch still
// out, and the newest fetch's snapshot is the one that stays.

#include "controller/controller_fixture.h"
#include "screens/ops/live_ops_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "support/qml_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

const QString kLiveOps = QStringLiteral("/api/callcenter/live");
const QString kStats = QStringLiteral("/api/dashboard/stats");
const QString kSupervise = QStringLiteral("/api/callcenter/supervisor-action");
const QString kSla = QStringLiteral("/api/callcenter/sla-config");

Json inboundCall(const char* uuid, const char* caller, const char* queue, const char* agent, const char* state,
                 int seconds, const char* priority)
{
    return Json{{"uuid", uuid}, {"caller", caller},     {"callee", "500"},       {"queue_name", queue},
                {"agent_ext", agent}, {"state", state}, {"duration_sec", seconds}, {"priority", priority}};
}

Json agent(const char* extension, const char* name, const char* status, const char* target, int calls)
{
    return Json{{"extension_number", extension}, {"name", name},          {"department", "Front Desk"},
                {"status", status},             {"active_target", target}, {"calls_handled", calls}};
}

// A busy moment: two callers queued (one VIP, past the threshold), one agent calling out,
// four agents of whom one is offline.
Json busyAnswer(int threshold = 45)
{
    Json live = Json::object();
    live["slaPct"] = 92.46;
    live["asrPct"] = 81;
    live["avgQueueWaitSec"] = 205;
    live["slaThresholdSec"] = threshold;
    live["slaBreaches"] = Json::array(
        {Json{{"caller", "Maria Lopez"}, {"queue", "Front Desk"}, {"wait_sec", 94}, {"severity", "critical"}},
         Json{{"caller", "+16305550188"}, {"queue", "Appointments"}, {"wait_sec", 51}, {"severity", "warning"}}});
    live["inboundCalls"] = Json::array(
        {inboundCall("live-1", "+13125550142", "Front Desk", "Unassigned", "waiting", 94, "VIP"),
         inboundCall("live-2", "+17735550118", "Appointments", "1005", "talking", 65, "NORMAL")});
    live["outboundCalls"] = Json::array({Json{{"uuid", "live-3"},
                                              {"caller", "1002"},
                                              {"callee", "+18005550134"},
                                              {"trunk", "Telnyx Primary"},
                                              {"agent_ext", "Ext 1002 (Desk 2)"},
                                              {"state", "talking"},
                                              {"duration_sec", 3660}}});
    live["agents"] = Json::array({agent("1002", "Sam Agent", "on_call_outbound", "+18005550134", 9),
                                  agent("1005", "Casey Secure", "on_call_inbound", "Aisha Bello", 12),
                                  agent("1009", "Tom Alvarez", "available", "", 4),
                                  agent("1001", "Avery Admin", "offline", "", 0)});
    return live;
}

Json quietAnswer()
{
    Json live = busyAnswer();
    live["slaBreaches"] = Json::array();
    live["inboundCalls"] = Json::array();
    live["outboundCalls"] = Json::array();
    return live;
}

Json statsAnswer() { return Json{{"activeTenants", 1}, {"watchdog", Json{{"status", "HEALTHY"}}}}; }

QQuickItem* childNamed(QQuickItem* scope, const QString& name) { return ShellHarness::childNamed(scope, name); }
QString textIn(QQuickItem* scope, const QString& name) { return ShellHarness::textIn(scope, name); }

} // namespace

class TestLiveOpsTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<QQmlEngine> engine;
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;

    void signIn(const QString& role)
    {
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWithRole(role));
        f.settleRefreshReads();
    }
    bool show(int width = 900, int height = 2400)
    {
        closePage();
        window = showInLoader(*engine, QStringLiteral("screens/ops/LiveOpsTab.qml"), f.controller, width, height);
        if (!window)
            return false;
        window->requestActivate();
        page = findItem(window, QStringLiteral("liveOpsTab"));
        return page != nullptr;
    }
    void closePage()
    {
        delete window;
        window = nullptr;
        page = nullptr;
    }
    LiveOpsTabState* state() const { return page ? qvariant_cast<LiveOpsTabState*>(page->property("wallboard")) : nullptr; }
    QQuickItem* item(const QString& name) const { return findItem(window, name); }
    QString text(const QString& name) const { return itemText(window, name); }
    QString label(const QString& pill) const
    {
        QQuickItem* i = item(pill);
        return i ? i->property("label").toString() : QStringLiteral("<missing %1>").arg(pill);
    }
    // An item of that name is there and visible; asking about a name no item has during the
    // test fails it (checkShownNames). `absent`: no such item made, or it is hidden.
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        noteShownName(name, i);
        return seen(i);
    }
    bool absent(const QString& name) const { return declaredObjectName(name) && !seen(item(name)); }
    static bool seen(const QQuickItem* i) { return i && i->isVisible() && i->height() > 0; }
    // The shown items of that name, top to bottom.
    QList<QQuickItem*> rows(const QString& name) const
    {
        QList<QQuickItem*> out;
        for (QQuickItem* i : findItems(window, name))
            if (i->isVisible())
                out << i;
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return out;
    }
    // The rows of a list the keyboard and the mouse can reach (not kept aside for reuse).
    int reachableRows(const QString& name) const
    {
        int n = 0;
        for (QQuickItem* i : findItems(window, name))
            n += i->isVisible() && i->isEnabled();
        return n;
    }
    bool click(QQuickItem* i)
    {
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        clickItem(window, i);
        return true;
    }
    QObject* popup(const QString& name) const { return page->findChild<QObject*>(name); }
    bool popupOpen(const QString& name) const
    {
        QObject* p = popup(name);
        return p && p->property("opened").toBool();
    }
    Json lastBody(const QByteArray& method, const QString& path) const
    {
        const auto sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? Json() : json::parse(sent.last().body).value_or(Json());
    }
    void typeInto(const QString& field, const QString& typed)
    {
        QQuickItem* input = item(field + QStringLiteral("Input"));
        QVERIFY(input);
        QVERIFY(testing::typeInto(window, input, typed));
    }

private Q_SLOTS:
    void initTestCase() { engine = makeQmlEngine(); }
    void init()
    {
        f.setUp(this);
        // The first fetch is the page's own; ticks come only where a test shortens them.
        Timing::set(Delay::LiveOpsPolling, 600s);
        f.service->on("GET", kLiveOps, Reply::json(busyAnswer()));
        f.service->on("GET", kStats, Reply::json(statsAnswer()));
    }
    void cleanup()
    {
        closePage();
        f.tearDown();
    }

    // The header, the breach card, the tiles, the sections and the presence board.
    void showsTheSnapshot()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QCOMPARE(label(QStringLiteral("telemetryPill")), QStringLiteral("LIVE 5S TELEMETRY"));
        QCOMPARE(item(QStringLiteral("telemetryPill"))->property("dot").toBool(), true);
        QCOMPARE(label(QStringLiteral("watchdogPill")), QStringLiteral("FS HEALTHY"));
        QCOMPARE(label(QStringLiteral("slaPill")), QStringLiteral("SLA \u2264 45s \u270E"));
        QCOMPARE(item(QStringLiteral("autoRefreshToggle"))->property("tip").toString(),
                 QStringLiteral("Pause 5s Auto-Refresh"));

        QVERIFY(shown(QStringLiteral("breachCard")));
        QCOMPARE(text(QStringLiteral("breachHeading")), QStringLiteral("Queue SLA Breach (2 over 45s)"));
        const QList<QQuickItem*> breaches = rows(QStringLiteral("breachRow"));
        QCOMPARE(breaches.size(), 2);
        QCOMPARE(textIn(breaches[0], QStringLiteral("breachLine")), QStringLiteral("Maria Lopez \u2022 Front Desk (94s)"));
        QCOMPARE(childNamed(breaches[0], QStringLiteral("breachSeverity"))->property("label").toString(),
                 QStringLiteral("CRITICAL"));
        QCOMPARE(childNamed(breaches[0], QStringLiteral("breachSeverity"))->property("tone").value<QColor>(),
                 StatusTone::critical());
        QCOMPARE(childNamed(breaches[1], QStringLiteral("breachSeverity"))->property("label").toString(),
                 QStringLiteral("WARNING"));
        QCOMPARE(childNamed(breaches[1], QStringLiteral("breachSeverity"))->property("tone").value<QColor>(),
                 StatusTone::warning());

        QCOMPARE(text(QStringLiteral("kpiSlaValue")), QStringLiteral("92.5%"));
        QCOMPARE(text(QStringLiteral("kpiSlaCaption")), QStringLiteral("Target \u2264 20s answer"));
        QCOMPARE(text(QStringLiteral("kpiAsrValue")), QStringLiteral("81.0%"));
        QCOMPARE(text(QStringLiteral("kpiWaitValue")), QStringLiteral("03:25"));
        QCOMPARE(text(QStringLiteral("kpiChannelsValue")), QStringLiteral("3"));
        QCOMPARE(text(QStringLiteral("kpiChannelsCaption")), QStringLiteral("2 In \u2022 1 Out"));

        QCOMPARE(label(QStringLiteral("inboundHeaderPill")), QStringLiteral("2 ACTIVE"));
        QCOMPARE(label(QStringLiteral("outboundHeaderPill")), QStringLiteral("1 ACTIVE"));
        QCOMPARE(label(QStringLiteral("agentsHeaderPill")), QStringLiteral("4 AGENTS"));
        QVERIFY(!shown(QStringLiteral("inboundEmpty")));
        QVERIFY(!shown(QStringLiteral("outboundEmpty")));

        const QList<QQuickItem*> inbound = rows(QStringLiteral("inboundCall"));
        QCOMPARE(inbound.size(), 2);
        QCOMPARE(textIn(inbound[0], QStringLiteral("liveCallTitle")), QStringLiteral("+13125550142 \u2192 Unassigned"));
        QCOMPARE(textIn(inbound[0], QStringLiteral("liveCallSubtitle")), QStringLiteral("Front Desk \u2022 01:34"));
        QVERIFY(childNamed(inbound[0], QStringLiteral("liveCallPriority"))->isVisible());
        QCOMPARE(childNamed(inbound[0], QStringLiteral("liveCallState"))->property("label").toString(),
                 QStringLiteral("WAITING"));
        QCOMPARE(childNamed(inbound[0], QStringLiteral("liveCallState"))->property("tone").value<QColor>(),
                 StatusTone::warning());
        QVERIFY(!childNamed(inbound[1], QStringLiteral("liveCallPriority"))->isVisible()); // NORMAL
        QCOMPARE(childNamed(inbound[1], QStringLiteral("liveCallState"))->property("tone").value<QColor>(),
                 StatusTone::good());
        QCOMPARE(childNamed(inbound[0], QStringLiteral("interceptButton"))->property("tip").toString(),
                 QStringLiteral("Answer / Intercept"));
        const QList<QQuickItem*> outbound = rows(QStringLiteral("outboundCall"));
        QCOMPARE(outbound.size(), 1);
        QCOMPARE(textIn(outbound[0], QStringLiteral("liveCallTitle")), QStringLiteral("1002 \u2192 +18005550134"));
        QCOMPARE(textIn(outbound[0], QStringLiteral("liveCallSubtitle")), QStringLiteral("Telnyx Primary \u2022 61:00"));
        QCOMPARE(childNamed(outbound[0], QStringLiteral("coachJoinButton"))->property("tip").toString(),
                 QStringLiteral("Coach / Join"));

        const QList<QQuickItem*> agents = rows(QStringLiteral("agentRow"));
        QCOMPARE(agents.size(), 4);
        QCOMPARE(textIn(agents[0], QStringLiteral("agentName")), QStringLiteral("Sam Agent"));
        QCOMPARE(textIn(agents[0], QStringLiteral("agentSubtitle")),
                 QStringLiteral("Front Desk \u2022 9 calls today \u2022 +18005550134"));
        QCOMPARE(childNamed(agents[0], QStringLiteral("agentStatus"))->property("label").toString(),
                 QStringLiteral("On Call (Outbound)"));
        QCOMPARE(textIn(agents[2], QStringLiteral("agentSubtitle")), QStringLiteral("Front Desk \u2022 4 calls today"));
        QCOMPARE(childNamed(agents[3], QStringLiteral("agentStatus"))->property("tone").value<QColor>(),
                 QColor::fromRgb(0x9E9E9E));
    }

    // Before the first snapshot the controller's placeholder shows; with no live calls both
    // sections show their empty cards and the channels tile counts 0 on both sides.
    void placeholderAndEmptySections()
    {
        QVERIFY(show()); // signed out: the fetch is refused and the placeholder stays
        QCOMPARE(label(QStringLiteral("watchdogPill")), QStringLiteral("FS LOADING"));
        QCOMPARE(text(QStringLiteral("kpiSlaValue")), QStringLiteral("0.0%"));
        QCOMPARE(text(QStringLiteral("kpiWaitValue")), QStringLiteral("00:00"));
        QVERIFY(!shown(QStringLiteral("slaPill")));
        QVERIFY(!shown(QStringLiteral("breachCard")));
        QCOMPARE(label(QStringLiteral("agentsHeaderPill")), QStringLiteral("0 AGENTS"));

        f.service->on("GET", kLiveOps, Reply::json(quietAnswer()));
        signIn(QStringLiteral("tenant_admin"));
        QTRY_COMPARE(label(QStringLiteral("watchdogPill")), QStringLiteral("FS HEALTHY"));
        QVERIFY(shown(QStringLiteral("inboundEmpty")));
        QCOMPARE(text(QStringLiteral("inboundEmptyText")), QStringLiteral("No active callers in inbound queues right now."));
        QVERIFY(shown(QStringLiteral("outboundEmpty")));
        QCOMPARE(text(QStringLiteral("outboundEmptyText")), QStringLiteral("No active outbound carrier calls right now."));
        QVERIFY(!shown(QStringLiteral("breachCard")));
        QCOMPARE(text(QStringLiteral("kpiChannelsValue")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("kpiChannelsCaption")), QStringLiteral("0 In \u2022 0 Out"));
        QCOMPARE(label(QStringLiteral("inboundHeaderPill")), QStringLiteral("0 ACTIVE"));
    }

    // Listen, Whisper and Barge each send their word with the call and the supervisor's
    // extension, and show what the controller returns.
    void supervisorActions_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("listen") << "superviseListen" << "spy" << 200 << "Listening to Ext 1002."
                                << "Listening to Ext 1002.";
        QTest::newRow("whisper, no message") << "superviseWhisper" << "whisper" << 200 << ""
                                             << "Supervisor WHISPER active on your extension.";
        QTest::newRow("barge refused") << "superviseBarge" << "barge" << 409 << "That call has already ended."
                                       << "That call has already ended.";
        QTest::newRow("barge refused without text") << "superviseBarge" << "barge" << 503 << ""
                                                    << "Could not start BARGE (503).";
    }
    void supervisorActions()
    {
        QFETCH(QString, chip);
        QFETCH(QString, word);
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        Json body = Json::object();
        if (!answer.isEmpty())
            body[status < 300 ? "message" : "error"] = answer.toStdString();
        f.service->on("POST", kSupervise, Reply::json(status, body));
        signIn(QStringLiteral("tenant_admin"));
        f.controller->setRegisteredExtension(QStringLiteral("1001"));
        QVERIFY(show());
        const QList<QQuickItem*> outbound = rows(QStringLiteral("outboundCall"));
        QCOMPARE(outbound.size(), 1);
        QVERIFY(click(childNamed(outbound[0], chip)));
        QTRY_COMPARE(f.service->countOf("POST", kSupervise), 1);
        const Json sent = lastBody("POST", kSupervise);
        QCOMPARE(QString::fromStdString(sent.value("uuid", "")), QStringLiteral("live-3"));
        QCOMPARE(QString::fromStdString(sent.value("action", "")), word);
        QCOMPARE(QString::fromStdString(sent.value("supervisorExt", "")), QStringLiteral("1001"));
        QTRY_COMPARE(text(QStringLiteral("floatingNoticeText")), notice);

        // The chips stay enabled: each press sends its own request, inbound cards too.
        const QList<QQuickItem*> inbound = rows(QStringLiteral("inboundCall"));
        QVERIFY(click(childNamed(inbound[1], chip)));
        QTRY_COMPARE(f.service->countOf("POST", kSupervise), 2);
        QCOMPARE(QString::fromStdString(lastBody("POST", kSupervise).value("uuid", "")), QStringLiteral("live-2"));
    }

    // Intercept calls the queued caller; Coach / Join dials the agent's extension, its first
    // run of digits only; an agent without digits places no call.
    void interceptAndCoachJoin_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("agentText");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("callLabel");
        QTest::newRow("intercept") << "inboundCall" << "interceptButton" << "Unassigned" << "+13125550142"
                                   << "Intercept Front Desk";
        QTest::newRow("coach: a label with a second number") << "outboundCall" << "coachJoinButton"
                                                             << "Ext 1002 (Desk 2)" << "1002"
                                                             << "Barge / Coach Ext 1002 (Desk 2)";
        QTest::newRow("coach: no digits") << "outboundCall" << "coachJoinButton" << "Unassigned" << ""
                                          << "";
    }
    void interceptAndCoachJoin()
    {
        QFETCH(QString, section);
        QFETCH(QString, button);
        QFETCH(QString, agentText);
        QFETCH(QString, number);
        QFETCH(QString, callLabel);
        Json live = busyAnswer();
        live["outboundCalls"][0]["agent_ext"] = agentText.toStdString();
        f.service->on("GET", kLiveOps, Reply::json(live));
        signIn(QStringLiteral("agent"));
        QVERIFY(show());
        const QList<QQuickItem*> cards = rows(section);
        QVERIFY(!cards.isEmpty());
        QVERIFY(click(childNamed(cards[0], button)));
        if (number.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(!f.controller->call()->activeCall());
            return;
        }
        QTRY_VERIFY(f.controller->call()->activeCall());
        QCOMPARE(f.controller->call()->activeCall()->number, number);
        QCOMPARE(f.controller->call()->activeCall()->label, callLabel);
    }

    // The supervisor's controls are for administrators; Intercept and Coach / Join for all.
    void supervisorControlsForAdministratorsOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        QTest::newRow("agent") << "agent" << false;
        QTest::newRow("company administrator") << "tenant_admin" << true;
        QTest::newRow("super administrator") << "super_admin" << true;
    }
    void supervisorControlsForAdministratorsOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, admin);
        signIn(role);
        QVERIFY(show());
        QCOMPARE(shown(QStringLiteral("slaPill")), admin);
        for (const QString& section : {QStringLiteral("inboundCall"), QStringLiteral("outboundCall")}) {
            const QList<QQuickItem*> cards = rows(section);
            QVERIFY(!cards.isEmpty());
            QCOMPARE(childNamed(cards[0], QStringLiteral("supervisorActions"))->isVisible(), admin);
        }
        QVERIFY(childNamed(rows(QStringLiteral("inboundCall"))[0], QStringLiteral("interceptButton"))->isVisible());
        QVERIFY(childNamed(rows(QStringLiteral("outboundCall"))[0], QStringLiteral("coachJoinButton"))->isVisible());
    }

    // A presence chosen in the sheet changes the agent on this client at once, with no
    // request; "Offline" is never offered; the next fetch brings the service's view back.
    void presenceSheet()
    {
        signIn(QStringLiteral("agent"));
        QVERIFY(show());
        QTRY_VERIFY(f.service->countOf("GET", kStats) >= 2 && !state()->fetching()); // the page's first fetch
        const int requests = int(f.service->requests().size());
        QVERIFY(click(childNamed(rows(QStringLiteral("agentRow"))[0], QStringLiteral("agentRowTap"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("agentPresenceSheet")));
        QCOMPARE(text(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Update Agent Presence \u2022 Ext 1002"));
        QList<QQuickItem*> choices = rows(QStringLiteral("presenceChoice"));
        QStringList checked;
        for (int i = 0; i < choices.size(); ++i)
            if (childNamed(choices[i], QStringLiteral("presenceChoiceCheck"))->isVisible())
                checked << QString::number(i);
        QCOMPARE(choices.size(), 4);
        QCOMPARE(checked, QStringList{QStringLiteral("2")}); // "On Call (Outbound)"

        QVERIFY(click(childNamed(choices[0], QStringLiteral("presenceChoiceTap")))); // "Available"
        QTRY_VERIFY(!popup(QStringLiteral("agentPresenceSheet")));
        QQuickItem* sam = rows(QStringLiteral("agentRow"))[0];
        QTRY_COMPARE(childNamed(sam, QStringLiteral("agentStatus"))->property("label").toString(),
                     QStringLiteral("Available"));
        QCOMPARE(textIn(sam, QStringLiteral("agentSubtitle")), QStringLiteral("Front Desk \u2022 9 calls today"));
        QCOMPARE(int(f.service->requests().size()), requests);

        // The offline agent: no choice is checked.
        QVERIFY(click(childNamed(rows(QStringLiteral("agentRow"))[3], QStringLiteral("agentRowTap"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("agentPresenceSheet")));
        choices = rows(QStringLiteral("presenceChoice"));
        QCOMPARE(choices.size(), 4);
        for (QQuickItem* choice : choices)
            QVERIFY(!childNamed(choice, QStringLiteral("presenceChoiceCheck"))->isVisible());
        QMetaObject::invokeMethod(popup(QStringLiteral("agentPresenceSheet")), "close");
        QTRY_VERIFY(!popup(QStringLiteral("agentPresenceSheet")));

        // A fetch replaces the local change with the service's state.
        state()->refresh();
        QTRY_COMPARE(childNamed(rows(QStringLiteral("agentRow"))[0], QStringLiteral("agentStatus"))->property("label").toString(),
                     QStringLiteral("On Call (Outbound)"));
    }

    // The filter chips: the count ignores the filter; a filter nobody passes lists nothing.
    void presenceFilter()
    {
        signIn(QStringLiteral("agent"));
        QVERIFY(show());
        QCOMPARE(rows(QStringLiteral("agentRow")).size(), 4);
        QVERIFY(click(item(QStringLiteral("presenceFilter_Paused"))));
        QTRY_COMPARE(rows(QStringLiteral("agentRow")).size(), 0);
        QCOMPARE(label(QStringLiteral("agentsHeaderPill")), QStringLiteral("4 AGENTS"));
        QVERIFY(item(QStringLiteral("presenceFilter_Paused"))->property("checked").toBool());
        QVERIFY(!item(QStringLiteral("presenceFilter_All"))->property("checked").toBool());
        // Choosing the chosen chip again keeps it.
        QVERIFY(click(item(QStringLiteral("presenceFilter_Paused"))));
        QVERIFY(item(QStringLiteral("presenceFilter_Paused"))->property("checked").toBool());
        QVERIFY(click(item(QStringLiteral("presenceFilter_Offline"))));
        QTRY_COMPARE(rows(QStringLiteral("agentRow")).size(), 1);
        QCOMPARE(textIn(rows(QStringLiteral("agentRow"))[0], QStringLiteral("agentName")), QStringLiteral("Avery Admin"));
        QVERIFY(click(item(QStringLiteral("presenceFilter_On Call (Inbound)"))));
        QTRY_COMPARE(rows(QStringLiteral("agentRow")).size(), 1);
        QVERIFY(click(item(QStringLiteral("presenceFilter_All"))));
        QTRY_COMPARE(rows(QStringLiteral("agentRow")).size(), 4);
    }

    // The SLA pill opens the dialog with the current threshold; Save sends the clamped
    // value and shows the controller's text; Cancel sends nothing.
    void slaThreshold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("5 saves 10") << "5" << 200 << 10 << "Queue SLA threshold updated to 10s.";
        QTest::newRow("4000 saves 1800") << "4000" << 200 << 1800 << "Queue SLA threshold updated to 1800s.";
        QTest::newRow("no number saves the current") << "soon" << 200 << 45 << "Queue SLA threshold updated to 45s.";
        QTest::newRow("blanks around 90") << " 90 " << 200 << 90 << "Queue SLA threshold updated to 90s.";
        QTest::newRow("refused") << "90" << 403 << 90 << "Only supervisors can change the SLA threshold.";
    }
    void slaThreshold()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(int, sent);
        QFETCH(QString, notice);
        f.service->on("PUT", kSla,
                      Reply::json(status, status < 300 ? Json{{"ok", true}}
                                                       : Json{{"error", notice.toStdString()}}));
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show());
        QVERIFY(click(item(QStringLiteral("slaPillTap"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("slaThresholdDialog")));
        QCOMPARE(item(QStringLiteral("slaThresholdFieldInput"))->property("text").toString(), QStringLiteral("45"));
        typeInto(QStringLiteral("slaThresholdField"), typed);
        const int liveReads = f.service->countOf("GET", kLiveOps);
        QVERIFY(click(item(QStringLiteral("slaThresholdSave"))));
        QTRY_COMPARE(f.service->countOf("PUT", kSla), 1);
        QCOMPARE(lastBody("PUT", kSla), (Json{{"threshold_sec", sent}}));
        QTRY_COMPARE(text(QStringLiteral("floatingNoticeText")), notice);
        QTRY_VERIFY(!popup(QStringLiteral("slaThresholdDialog")));
        // A saved threshold is read back with the snapshot.
        if (status < 300)
            QVERIFY(f.service->countOf("GET", kLiveOps) > liveReads);

        // Cancel closes with nothing sent.
        QVERIFY(click(item(QStringLiteral("slaPillTap"))));
        QTRY_VERIFY(popupOpen(QStringLiteral("slaThresholdDialog")));
        QVERIFY(click(item(QStringLiteral("slaThresholdCancel"))));
        QTRY_VERIFY(!popup(QStringLiteral("slaThresholdDialog")));
        QCOMPARE(f.service->countOf("PUT", kSla), 1);
    }

    // The poll: one fetch as the page shows, then one per tick; paused, the ticks fetch
    // nothing; it rests while the window is hidden or the app locked; it ends with the page.
    void pollFollowsThePage()
    {
        signIn(QStringLiteral("tenant_admin"));
        f.service->clearRequests();
        QVERIFY(show());
        LiveOpsTabState* s = state();
        QVERIFY(s->polling());
        QTRY_COMPARE(f.service->countOf("GET", kLiveOps), 1); // the first fetch does not wait for a tick

        QTimer* timer = s->findChild<QTimer*>();
        QVERIFY(timer);
        timer->setInterval(30);
        QTRY_VERIFY(f.service->countOf("GET", kLiveOps) >= 3);

        // Paused: the timer runs on and the ticks skip the fetch.
        QVERIFY(click(item(QStringLiteral("autoRefreshToggle"))));
        QCOMPARE(label(QStringLiteral("telemetryPill")), QStringLiteral("REFRESH PAUSED"));
        QCOMPARE(item(QStringLiteral("telemetryPill"))->property("dot").toBool(), false);
        QCOMPARE(item(QStringLiteral("autoRefreshToggle"))->property("tip").toString(),
                 QStringLiteral("Resume 5s Auto-Refresh"));
        QTRY_VERIFY(!s->fetching());
        int reads = f.service->countOf("GET", kLiveOps);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(f.service->countOf("GET", kLiveOps), reads);
        QVERIFY(s->polling());
        // A pull still fetches while paused.
        s->refresh();
        QTRY_COMPARE(f.service->countOf("GET", kLiveOps), reads + 1);
        QVERIFY(click(item(QStringLiteral("autoRefreshToggle"))));
        QTRY_VERIFY(f.service->countOf("GET", kLiveOps) >= reads + 3);

        // A hidden window: no poll until it shows again.
        window->hide();
        QTRY_VERIFY(!s->polling());
        window->show();
        QTRY_VERIFY(s->polling());
        // A locked app: no poll until it is unlocked.
        f.controller->lockAppNow();
        QTRY_VERIFY(!s->polling());
        QVERIFY(QCoro::waitFor(f.controller->unlockWithBiometrics()));
        QTRY_VERIFY(s->polling());

        // The page goes, and its timer with it.
        QPointer<LiveOpsTabState> gone(s);
        closePage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // A slow fetch still out when the ticks come: none joins it, and a pull meanwhile runs
    // no read beside it but one more after it, whose newer snapshot stays.
    void overlappingFetchesNewestWins()
    {
        signIn(QStringLiteral("tenant_admin"));
        // Operation time-outs at their full length: the slow answer is held, not timed out.
        Timing::setScale(1.0);
        int served = 0;
        f.service->on("GET", kLiveOps, [&served](const RecordedRequest&) {
            ++served;
            // The first answer is slow and older: 30 s; the next one is newer: 90 s.
            if (served == 1)
                return Reply::held(Reply::json(busyAnswer(30)));
            return Reply::json(busyAnswer(90));
        });
        f.service->clearRequests();
        QVERIFY(show());
        LiveOpsTabState* s = state();
        QTRY_COMPARE(f.service->heldCount(), 1);
        QTimer* timer = s->findChild<QTimer*>();
        timer->setInterval(20);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 4);
        QCOMPARE(f.service->countOf("GET", kLiveOps), 1);

        s->refresh();
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("GET", kLiveOps), 1);
        QVERIFY(s->fetching()); // the slow poll is still out
        timer->setInterval(600000);
        f.service->releaseHeld();
        // The slow read ends, then the one asked for meanwhile runs, and its snapshot stays.
        QTRY_COMPARE(label(QStringLiteral("slaPill")), QStringLiteral("SLA \u2264 90s \u270E"));
        QTRY_VERIFY(!s->refreshing());
        QTRY_VERIFY(!s->fetching());
        QCOMPARE(f.service->countOf("GET", kLiveOps), 2);
        QCOMPARE(f.service->countOf("GET", kStats), 2);
    }

    // A snapshot in which a few rows changed reaches the lists as changes of those rows:
    // no reset and no new rows, so the page keeps its delegates and redraws only those.
    void aSnapshotChangesOnlyItsRows()
    {
        const Json answer = busyAnswer();
        const LiveOpsSnapshot before = LiveOpsSnapshot::fromJson(&answer, nullptr, 1, 4);
        LiveOpsTabState page;
        page.applySnapshot(before);
        LiveOpsSnapshot after = before;
        after.agents[2] = after.agents[2].copyWith(QStringLiteral("Paused"), QString());
        after.inboundCalls[0].durationSec += 5;
        QList<QSignalSpy*> spies;
        int changedRows = 0;
        for (RecordListModel* model : {page.agents(), page.inboundCalls(), page.outboundCalls(), page.breaches()}) {
            spies << new QSignalSpy(model, &QAbstractItemModel::modelReset)
                  << new QSignalSpy(model, &QAbstractItemModel::layoutChanged)
                  << new QSignalSpy(model, &QAbstractItemModel::rowsInserted)
                  << new QSignalSpy(model, &QAbstractItemModel::rowsRemoved);
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [&changedRows](const QModelIndex& a, const QModelIndex& b) { changedRows += b.row() - a.row() + 1; });
        }
        QSignalSpy texts(&page, &LiveOpsTabState::snapshotChanged);
        page.applySnapshot(after);
        QCOMPARE(changedRows, 2);
        for (QSignalSpy* spy : std::as_const(spies))
            QCOMPARE(spy->count(), 0);
        QCOMPARE(texts.count(), 1);
        // The same snapshot again (a failed fetch notifies too) changes nothing at all.
        page.applySnapshot(after);
        QCOMPARE(changedRows, 2);
        QCOMPARE(texts.count(), 1);
        qDeleteAll(spies);
    }

    // Leaving the tab in the shell releases the page and stops its poll.
    void leavingTheTabStopsThePoll()
    {
        ShellHarness shell(f);
        QVERIFY(shell.signInAndShow(QStringLiteral("tenant_admin")));
        f.controller->setSelectedTab(3);
        QTRY_VERIFY(shell.item(QStringLiteral("liveOpsTab")));
        QPointer<LiveOpsTabState> s =
            qvariant_cast<LiveOpsTabState*>(shell.item(QStringLiteral("liveOpsTab"))->property("wallboard"));
        QVERIFY(s);
        QTRY_VERIFY(s->polling());
        f.controller->setSelectedTab(0);
        QTRY_VERIFY(!s);
    }

    // Tab reaches the switch, the SLA pill, the cards' actions, the chips and the rows; Enter
    // and Space work them.
    void keyboardWorksTheWallboard()
    {
        signIn(QStringLiteral("tenant_admin"));
        QVERIFY(show(900, 900));
        QVERIFY(tabTo(window, QStringLiteral("slaPillTap")));
        pressKey(window, Qt::Key_Return);
        QTRY_VERIFY(popupOpen(QStringLiteral("slaThresholdDialog")));
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!popup(QStringLiteral("slaThresholdDialog")));

        QQuickItem* toggle = tabTo(window, QStringLiteral("autoRefreshToggle"));
        QVERIFY(toggle);
        QVERIFY(focusRingShown(toggle));
        pressKey(window, Qt::Key_Space);
        QCOMPARE(label(QStringLiteral("telemetryPill")), QStringLiteral("REFRESH PAUSED"));
        pressKey(window, Qt::Key_Return);
        QCOMPARE(label(QStringLiteral("telemetryPill")), QStringLiteral("LIVE 5S TELEMETRY"));

        // The call cards come with the wallboard's read: a read that gave up on a loaded
        // machine is followed by the next refresh.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window, QStringLiteral("superviseListen")), 20000);
        QVERIFY(tabTo(window, QStringLiteral("superviseListen")));
        QVERIFY(tabTo(window, QStringLiteral("coachJoinButton")));
        QQuickItem* chip = tabTo(window, QStringLiteral("presenceFilter_Offline"));
        QVERIFY(chip);
        pressKey(window, Qt::Key_Return);
        // Rows the list let go are kept for reuse, out of the keyboard's reach, once it has
        // laid out.
        QTRY_COMPARE(state()->agents()->count(), 1);
        QTRY_COMPARE(reachableRows(QStringLiteral("agentRow")), 1);
        QQuickItem* row = tabTo(window, QStringLiteral("agentRowTap"));
        QVERIFY(row);
        QVERIFY(focusRingShown(row));
        pressKey(window, Qt::Key_Space);
        QTRY_VERIFY(popupOpen(QStringLiteral("agentPresenceSheet")));
        QQuickItem* choice = tabTo(window, QStringLiteral("presenceChoiceTap"));
        QVERIFY(choice);
        pressKey(window, Qt::Key_Return); // "Available", the first choice
        QTRY_VERIFY(!popup(QStringLiteral("agentPresenceSheet")));
        // The offline agent is now available, so the "Offline" filter lists nobody.
        QTRY_COMPARE(state()->agents()->count(), 0);
    }
};

QUORVEX_TEST_MAIN(TestLiveOpsTab)
#include "tst_live_ops_tab.moc"
