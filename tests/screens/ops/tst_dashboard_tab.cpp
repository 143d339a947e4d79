// Home in the real workspace shell over the real controller and the fake service: the
// greeting and what is waiting (missed calls, voicemail, messages), the shortcuts and their
// badges, the do-not-disturb and forwarding notices, the newest eight calls and "See all",
// the full refresh that each showing and each pull starts, and the keyboard.

#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "screens/ops/dashboard_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "support/test_main.h"

#include <QTest>

#include <algorithm>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// The id in this path has to match the "id" that dashboardExtension() puts in its answer, because
// the do-not-disturb test counts the PUT on exactly this path.
const QString kDashboardFeatures = QStringLiteral("/api/extensions/ext_1001/features");
// Serves as the refresh counter: showingAndPullingRefresh() takes one more GET here as one more
// full refresh.
const QString kHealth = QStringLiteral("/api/health");

// Builds the answer both for the extension list and for the features PUT, so a test can change one
// setting between the two and keep the other. An empty forwardTo would stand for no forwarding;
// the pointer itself must not be null.
Json dashboardExtension(bool dnd, const char* forwardTo)
{
    return Json{{"id", "ext_1001"},   {"extension_number", "1001"}, {"caller_id_name", "Sam Agent"},
                {"dnd_enabled", dnd}, {"call_waiting", true},       {"forward_to", forwardTo}};
}

// The index makes each record distinguishable: i = 0 is an outbound call to +13125551000 lasting
// 60 s, i = 1 an inbound one with callee +13125551001 lasting 61 s. All records carry the same
// created_at, so time gives no order among them.
Json dashboardCall(int i)
{
    return Json{{"call_uuid", QStringLiteral("cdr_%1").arg(i).toStdString()},
                {"direction", i % 3 == 1 ? "inbound" : "outbound"},
                {"caller_id", "1001"},
                {"callee_id", "+1312555" + std::to_string(1000 + i)},
                {"disposition", "ANSWERED"},
                {"duration_sec", 60 + i},
                {"created_at", "2026-01-05T10:00:00Z"}};
}

Json callsAnswer(int count)
{
    // Starting from an array keeps "calls" a list even for a count of 0, which is the answer the
    // empty-note check uses.
    Json calls = Json::array();
    for (int i = 0; i < count; ++i)
        calls.push_back(dashboardCall(i));
    return Json{{"calls", calls}};
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, so the tests share no service
// replies, sign-in or window. A test registers its replies before signInAndShow(), since the first
// reads go out from there.
class TestDashboardTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Built over f, so it must go first: cleanup() resets it before the fixture is torn down, and
    // its place after f gives the same order on destruction.
    std::unique_ptr<ShellHarness> h;

    // Null while another tab is selected, because leaving Home releases the page;
    // showingAndPullingRefresh() waits for exactly that.
    QQuickItem* page() const { return h->item(QStringLiteral("dashboardTab")); }
    // Looked up afresh on each call, since the page and its state are replaced when Home is left
    // and shown again. A pointer kept across a tab change would dangle.
    DashboardTabState* state() const
    {
        QQuickItem* p = page();
        return p ? qvariant_cast<DashboardTabState*>(p->property("dashboard")) : nullptr;
    }
    // Hidden items are dropped and the rest sorted by position, so index 0 is the top row on
    // screen whatever order the item search returns.
    QList<QQuickItem*> shownRows(const QString& name) const
    {
        QList<QQuickItem*> out;
        for (QQuickItem* i : h->items(name))
            if (i->isVisible())
                out << i;
        // Scene coordinates make the rows comparable even if their parents differ.
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return out;
    }
    // False means that nothing was pressed, so a missing, hidden or disabled item fails the
    // caller's QVERIFY at once. True says that the click was sent, not that it had an effect;
    // callers wait for the effect themselves.
    bool click(const QString& name)
    {
        QQuickItem* i = h->item(name);
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        clickItem(h->window.get(), i);
        return true;
    }
    // The tests read null as "closed", so they depend on the sheet object being destroyed, not
    // just hidden, when it closes.
    QObject* forwardingSheet() const
    {
        return h->window->findChild<QObject*>(QStringLiteral("callForwardingSheet"));
    }
    // The sheet must exist when this is called. Waiting until it is gone matters because the next
    // QTRY_VERIFY(forwardingSheet()) would otherwise be satisfied by the old sheet.
    void closeForwardingSheet()
    {
        QMetaObject::invokeMethod(forwardingSheet(), "close");
        QTRY_VERIFY(!forwardingSheet());
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    // One missed call, two unread thread messages and three unread team messages: the
    // summary counts 1 missed call and 5 new messages; Chat carries 3, Messages 2.
    void summaryAndBadges()
    {
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 3}}));
        f.service->on("GET", QStringLiteral("/api/messages/threads"),
                      Reply::json(Json{{"threads", Json::array({Json{{"id", "t1"}, {"unread_count", 2}},
                                                                 Json{{"id", "t2"}, {"unread_count", 0}}})}}));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QVERIFY(page());
        // The two ends are compared and the middle is left open, so the test does not depend on
        // which greeting is picked.
        const QString greeting = h->textOf(QStringLiteral("dashboardGreeting"));
        QVERIFY2(greeting.endsWith(QStringLiteral(", Sam")), qPrintable(greeting));
        QVERIFY(greeting.startsWith(QStringLiteral("Good ")));
        // 3 from the team total plus 2 + 0 from the threads. With no missed calls, that part is
        // left out instead of reading 0.
        QTRY_COMPARE(h->textOf(QStringLiteral("dashboardSummary")), QStringLiteral("5 new messages"));

        // The call object is kept in this scope because its pointer is handed to the listener
        // again below when the call ends.
        std::unique_ptr<FakeSipCall> ringing = f.ringIn(QStringLiteral("c-1"), QStringLiteral("+13125550142"));
        QTRY_VERIFY(f.controller->call()->incomingCallAlert());
        // The far end gives up before the call was answered, which is what makes it a missed call.
        // The wait for the alert above ensures that it was ringing first.
        sip::SipCallEvent ended;
        ended.state = sip::SipCallState::Failed;
        ended.originator = sip::SipOriginator::Remote;
        f.sipUa->listener->callStateChanged(ringing.get(), ended);
        QTRY_COMPARE(h->textOf(QStringLiteral("dashboardSummary")), QStringLiteral("1 missed call \u00B7 5 new messages"));
        // The missed call is listed too: this device's records come first.
        QTRY_VERIFY(!shownRows(QStringLiteral("dashboardCallRow")).isEmpty());
        QCOMPARE(ShellHarness::textIn(shownRows(QStringLiteral("dashboardCallRow"))[0], QStringLiteral("callRowTitle")),
                 QStringLiteral("+13125550142"));

        QCOMPARE(state()->chatBadge(), 3);
        QCOMPARE(state()->messagesBadge(), 2);
        QVERIFY(h->shown(QStringLiteral("shortcutChat")));
        QVERIFY(h->shown(QStringLiteral("shortcutMessages")));
        QVERIFY(h->shown(QStringLiteral("shortcutChatBadge")));
        QCOMPARE(h->textOf(QStringLiteral("shortcutChatBadgeText")), QStringLiteral("3"));
        QCOMPARE(h->textOf(QStringLiteral("shortcutMessagesBadgeText")), QStringLiteral("2"));
        // Call and Forward carry no badge.
        QVERIFY(!h->shown(QStringLiteral("shortcutCallBadge")));
        QVERIFY(!h->shown(QStringLiteral("shortcutForwardBadge")));

        // Reading the missed calls and the messages leaves nothing waiting.
        f.controller->liveOps()->markMissedCallsRead();
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 0}}));
        f.service->on("GET", QStringLiteral("/api/messages/threads"), Reply::json(Json{{"threads", Json::array()}}));
        // The replies changed above count from the next read on, so one is started here.
        state()->refresh();
        QTRY_COMPARE(h->textOf(QStringLiteral("dashboardSummary")), QStringLiteral("You're all caught up"));
        // Lets the refresh end before cleanup() takes the shell and the fixture down.
        QTRY_VERIFY(!state()->refreshing());
    }

    // Do not disturb and forwarding both on: both notices, do not disturb first; "Turn off"
    // saves the change, "Change" and Forward open the call-handling sheet, Call moves to
    // the Calls tab.
    void noticesAndShortcuts()
    {
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::json(Json::array({dashboardExtension(true, "+13125550177")})));
        // The answer turns do not disturb off but keeps the forwarding number, so one notice must
        // go and the other stay.
        f.service->on("PUT", kDashboardFeatures, Reply::json(dashboardExtension(false, "+13125550177")));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_VERIFY(h->shown(QStringLiteral("dndNotice")));
        QVERIFY(h->shown(QStringLiteral("forwardNotice")));
        QVERIFY(h->item(QStringLiteral("dndNotice"))->y() < h->item(QStringLiteral("forwardNotice"))->y());
        QCOMPARE(h->textOf(QStringLiteral("dndNoticeMessage")), QStringLiteral("Do not disturb is on"));
        QCOMPARE(h->textOf(QStringLiteral("dndNoticeAction")), QStringLiteral("Turn off"));
        QCOMPARE(h->textOf(QStringLiteral("forwardNoticeMessage")), QStringLiteral("Your calls go to +13125550177"));
        QCOMPARE(h->textOf(QStringLiteral("forwardNoticeAction")), QStringLiteral("Change"));

        QVERIFY(click(QStringLiteral("forwardNoticeTap")));
        QTRY_VERIFY(forwardingSheet());
        closeForwardingSheet();
        QVERIFY(click(QStringLiteral("shortcutForward")));
        QTRY_VERIFY(forwardingSheet());
        closeForwardingSheet();

        QVERIFY(click(QStringLiteral("dndNoticeTap")));
        QTRY_COMPARE(f.service->countOf("PUT", kDashboardFeatures), 1);
        const Json sent = json::parse(f.service->requestsTo("PUT", kDashboardFeatures).last().body).value_or(Json());
        // The fallback is true, so a body without the field fails here instead of passing as
        // "off".
        QCOMPARE(sent.value("dnd_enabled", true), false);
        QTRY_VERIFY(!h->shown(QStringLiteral("dndNotice")));
        QVERIFY(h->shown(QStringLiteral("forwardNotice")));

        QVERIFY(click(QStringLiteral("shortcutCall")));
        QTRY_COMPARE(f.controller->selectedTab(), 1);
        QTRY_VERIFY(h->item(QStringLiteral("dialerTab")));
    }

    // Twelve records: the first eight are listed; "See all" moves to the reports tab. No
    // records: the empty note, and "See all" still offered.
    void recentCalls()
    {
        // Twelve is more than the eight that are listed, so the limit itself is tested.
        f.service->on("GET", QStringLiteral("/api/mobile/calls/sync"), Reply::json(callsAnswer(12)));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(shownRows(QStringLiteral("dashboardCallRow")).size(), 8);
        // Record 0 is outbound, so its title is the callee: 1000 + 0 gives +13125551000.
        QCOMPARE(ShellHarness::textIn(shownRows(QStringLiteral("dashboardCallRow"))[0], QStringLiteral("callRowTitle")),
                 QStringLiteral("+13125551000"));
        QVERIFY(!h->shown(QStringLiteral("noCalls")));
        QVERIFY(click(QStringLiteral("seeAllCalls")));
        QTRY_COMPARE(f.controller->selectedTab(), 6);

        // Replaced while Home is away, so the refresh that starts when it shows again reads the
        // empty list.
        f.service->on("GET", QStringLiteral("/api/mobile/calls/sync"), Reply::json(callsAnswer(0)));
        f.controller->setSelectedTab(0);
        QTRY_VERIFY(page());
        QTRY_VERIFY(h->shown(QStringLiteral("noCalls")));
        QCOMPARE(shownRows(QStringLiteral("dashboardCallRow")).size(), 0);
        QCOMPARE(ShellHarness::textIn(h->item(QStringLiteral("noCalls")), QStringLiteral("emptyNoteTitle")),
                 QStringLiteral("No calls yet"));
        QVERIFY(h->shown(QStringLiteral("seeAllCalls")));
    }

    // Each showing of Home starts one full refresh after its first frame; a pull starts one
    // and is waited for.
    void showingAndPullingRefresh()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_COMPARE(f.service->countOf("GET", kHealth), 2); // sign-in's own, then the page's
        f.controller->setSelectedTab(1);
        QTRY_VERIFY(!page());
        // Leaving Home must not start a refresh, so the count stays at 2.
        QCOMPARE(f.service->countOf("GET", kHealth), 2);
        f.controller->setSelectedTab(0);
        QTRY_COMPARE(f.service->countOf("GET", kHealth), 3);
        QTRY_VERIFY(state());
        // The showing's own reads are settled first, so that the fourth health read below belongs
        // to the pull.
        f.settleRefreshReads();
        state()->refresh();
        // Checked without waiting: the flag must be up as soon as refresh() returns.
        QVERIFY(state()->refreshing());
        QTRY_COMPARE(f.service->countOf("GET", kHealth), 4);
        QTRY_VERIFY(!state()->refreshing());
    }

    // Tab reaches the shortcuts, the notices, "See all" and the call rows; Enter and Space
    // work them.
    void keyboardWorksHome()
    {
        // Do not disturb is off here, so the forwarding notice is the one Tab has to find.
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::json(Json::array({dashboardExtension(false, "+13125550177")})));
        f.service->on("GET", QStringLiteral("/api/mobile/calls/sync"), Reply::json(callsAnswer(3)));
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_VERIFY(h->shown(QStringLiteral("forwardNotice")));
        QTRY_COMPARE(shownRows(QStringLiteral("dashboardCallRow")).size(), 3);
        QQuickItem* forward = tabTo(h->window.get(), QStringLiteral("shortcutForward"));
        QVERIFY(forward);
        QVERIFY(focusRingShown(forward));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_VERIFY(forwardingSheet());
        pressKey(h->window.get(), Qt::Key_Escape);
        // The sheet must be gone before the notice is tried, or the next check would find this one
        // still open.
        QTRY_VERIFY(!forwardingSheet());
        QVERIFY(tabTo(h->window.get(), QStringLiteral("forwardNoticeTap")));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_VERIFY(forwardingSheet());
        pressKey(h->window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!forwardingSheet());
        QVERIFY(tabTo(h->window.get(), QStringLiteral("callRowTap")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("seeAllCalls"), 120, true));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.controller->selectedTab(), 6);
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a .cpp file,
// not in a header.
QUORVEX_TEST_MAIN(TestDashboardTab)
#include "tst_dashboard_tab.moc"
