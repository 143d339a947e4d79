// The administrators' "PBX" home and the More page in the real workspace shell over the
// real controller and the fake service: the live-calls card and the tiles' counts, each
// tile and row selecting its tab, the pull that refreshes everything, the More page's rows
// per role opening their consoles, the web dashboard, and the keyboard.

#include "config/app_config.h"
#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "screens/pbx/admin_hub_tab_state.h"
#include "screens/pbx/hub_phone_system.h"
#include "screens/shell/shell_harness.h"
#include "support/test_main.h"
#include "support/url_sink.h"

#include <QDesktopServices>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kHubLive = QStringLiteral("/api/callcenter/live");

Json hubCall(const char* uuid) { return Json{{"uuid", uuid}, {"caller", "+13125550142"}, {"state", "talking"}}; }

Json liveAnswer(int inbound, int outbound)
{
    Json in = Json::array();
    Json out = Json::array();
    for (int i = 0; i < inbound; ++i)
        in.push_back(hubCall(("in-" + std::to_string(i)).c_str()));
    for (int i = 0; i < outbound; ++i)
        out.push_back(hubCall(("out-" + std::to_string(i)).c_str()));
    return Json{{"inboundCalls", in}, {"outboundCalls", out}};
}


} // namespace

class TestAdminHubTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;
    std::unique_ptr<HubPhoneSystem> pbx;

    bool showHome(const QString& role = QStringLiteral("tenant_admin"))
    {
        pbx->serve(*f.service);
        if (!h->signInAndShow(role))
            return false;
        f.controller->setSelectedTab(8);
        return QTest::qWaitFor([this] { return h->shown(QStringLiteral("liveCallsCard")); }, 10000)
            && waitForLayout(h->window.get());
    }
    bool showMore(const QString& role)
    {
        pbx->serve(*f.service);
        if (!h->signInAndShow(role))
            return false;
        f.controller->setSelectedTab(12);
        return QTest::qWaitFor([this] { return h->shown(QStringLiteral("webDashboardRow")); }, 10000)
            && waitForLayout(h->window.get());
    }
    bool click(const QString& name) { return clickShown(*h, name); }
    QObject* popup(const QString& name) const { return popupNamed(*h, name); }
    void closePopup(const QString& name) { QVERIFY(closePopupNamed(*h, name)); }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        pbx = std::make_unique<HubPhoneSystem>();
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        // The hub loads a page started have landed before the controller goes.
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller->admin()->pbxHubLoading(), 10000);
        h.reset();
        f.tearDown();
        pbx.reset();
    }

    void counts_data()
    {
        QTest::addColumn<qsizetype>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qsizetype(0) << "0 extensions";
        QTest::newRow("one") << qsizetype(1) << "1 extension";
        QTest::newRow("many") << qsizetype(12) << "12 extensions";
    }
    void counts()
    {
        QFETCH(qsizetype, n);
        QFETCH(QString, text);
        QCOMPARE(AdminHubTabState::count(n, QStringLiteral("extension"), QStringLiteral("extensions")), text);
    }

    // The card counts inbound and outbound calls; the dot shows while there are any.
    void liveCallsCard_data()
    {
        QTest::addColumn<int>("inbound");
        QTest::addColumn<int>("outbound");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << 0 << "No calls right now";
        QTest::newRow("one") << 0 << 1 << "1 call right now";
        QTest::newRow("one each way") << 1 << 1 << "2 calls right now";
    }
    void liveCallsCard()
    {
        QFETCH(int, inbound);
        QFETCH(int, outbound);
        QFETCH(QString, line);
        f.service->on("GET", kHubLive, Reply::json(liveAnswer(inbound, outbound)));
        QVERIFY(showHome());
        QTRY_COMPARE(h->textOf(QStringLiteral("liveCallsLine")), line);
        QCOMPARE(h->shown(QStringLiteral("liveCallsDot")), inbound + outbound > 0);
    }

    // With one extension and no numbers the tiles say so; the home fetched nothing as it
    // showed.
    void tilesCountTheLists()
    {
        pbx->lists["/api/extensions"] = Json::array({pbx->lists["/api/extensions"][0]});
        pbx->lists["/api/dids"] = Json::array();
        QVERIFY(showHome());
        QCOMPARE(h->textOf(QStringLiteral("extensionsTileSubtitle")), QStringLiteral("1 extension"));
        QCOMPARE(h->textOf(QStringLiteral("numbersTileSubtitle")), QStringLiteral("0 numbers"));
        const int reads = f.service->countOf("GET", QStringLiteral("/api/extensions"));
        QVERIFY(waitForLayout(h->window.get()));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/extensions")), reads);
        // A pull runs the full refresh.
        QQuickItem* page = h->item(QStringLiteral("adminHubTab"));
        QVERIFY(QMetaObject::invokeMethod(qvariant_cast<QObject*>(page->property("home")), "refresh"));
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/extensions")) > reads);
        QTRY_VERIFY(!qvariant_cast<QObject*>(page->property("home"))->property("refreshing").toBool());
    }

    // Each tile and row selects its tab; the card selects the wallboard.
    void tilesAndRowsSelectTheirTabs_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("live calls") << "liveCallsCardTap" << 3 << "Live calls";
        QTest::newRow("extensions") << "extensionsTileTap" << 5 << "Extensions";
        QTest::newRow("numbers") << "numbersTileTap" << 9 << "Phone numbers";
        QTest::newRow("routing") << "routingTileTap" << 10 << "Call routing";
        QTest::newRow("queues") << "queuesTileTap" << 11 << "Queues & groups";
        QTest::newRow("reports") << "reportsRowTap" << 6 << "Reports";
        QTest::newRow("billing") << "billingRowTap" << 4 << "Billing";
        QTest::newRow("more") << "moreRowTap" << 12 << "More";
    }
    void tilesAndRowsSelectTheirTabs()
    {
        QFETCH(QString, control);
        QFETCH(int, tab);
        QFETCH(QString, title);
        QVERIFY(showHome());
        QVERIFY(click(control));
        QTRY_COMPARE(h->selectedTab(), tab);
        QTRY_COMPARE(h->pageTitle(), title);
        // A sub-page of "PBX": the back action returns home.
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(h->selectedTab(), 8);
    }

    // The home by the keyboard alone: the card, the tiles and the rows, in reading order.
    void keyboardReachesTheHome()
    {
        QVERIFY(showHome());
        QVERIFY(QTest::qWaitForWindowActive(h->window.get()));
        for (const char* name : {"liveCallsCardTap", "extensionsTileTap", "numbersTileTap", "routingTileTap",
                                 "queuesTileTap", "reportsRowTap", "billingRowTap", "moreRowTap"}) {
            QQuickItem* control = tabTo(h->window.get(), QString::fromLatin1(name));
            QVERIFY2(control, name);
            QVERIFY2(focusRingShown(control), name);
        }
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(h->selectedTab(), 12);
    }

    // A company administrator's More page offers the AI consoles, and the moderator and the
    // web dashboard among the system rows; the super administrator's also health and
    // companies.
    void moreRowsPerRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("company admin") << "tenant_admin" << false;
        QTest::newRow("super admin") << "super_admin" << true;
    }
    void moreRowsPerRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, superAdmin);
        QVERIFY(showMore(role));
        QCOMPARE(h->pageTitle(), QStringLiteral("More"));
        QVERIFY(h->shown(QStringLiteral("aiApprovalsRow")));
        QVERIFY(h->shown(QStringLiteral("aiAgentsRow")));
        QVERIFY(h->shown(QStringLiteral("aiOrderDeskRow")));
        QVERIFY(h->shown(QStringLiteral("moderatorRow")));
        QCOMPARE(h->shown(QStringLiteral("healthRow")), superAdmin);
        QCOMPARE(h->shown(QStringLiteral("addCompanyRow")), superAdmin);
        QVERIFY(h->shown(QStringLiteral("webDashboardRow")));
    }

    // Each row opens its console where it should start.
    void moreRowsOpenTheirConsoles_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("segment");
        QTest::newRow("AI approvals") << "aiApprovalsRow" << "aiControlSheet" << -1;
        QTest::newRow("AI agents") << "aiAgentsRow" << "advancedOpsSheet" << 1;
        QTest::newRow("moderator") << "moderatorRow" << "advancedOpsSheet" << 0;
        QTest::newRow("health") << "healthRow" << "advancedOpsSheet" << 2;
        QTest::newRow("AI order desk") << "aiOrderDeskRow" << "vendorAiStudioSheet" << -2;
        QTest::newRow("add company") << "addCompanyRow" << "createTenantSheet" << -2;
    }
    void moreRowsOpenTheirConsoles()
    {
        QFETCH(QString, row);
        QFETCH(QString, sheet);
        QFETCH(int, segment);
        QVERIFY(showMore(QStringLiteral("super_admin")));
        QVERIFY(click(row + QStringLiteral("Tap")));
        QTRY_VERIFY(popup(sheet));
        // -2: a sheet with no start of its own.
        if (segment >= 0)
            QCOMPARE(popup(sheet)->property("startSegment").toInt(), segment);
        else if (segment == -1)
            QCOMPARE(popup(sheet)->property("initialTab").toInt(), 0);
        QTRY_VERIFY(popup(sheet)->property("opened").toBool());
        closePopup(sheet);
    }

    // "Web dashboard" hands the service's web application to the system browser.
    void webDashboardOpensTheBrowser()
    {
        QVERIFY(showMore(QStringLiteral("tenant_admin")));
        UrlSink sink;
        const QString scheme = AppConfig::webAppUrl().scheme();
        QDesktopServices::setUrlHandler(scheme, &sink, "open");
        const bool clicked = click(QStringLiteral("webDashboardRowTap"));
        QDesktopServices::unsetUrlHandler(scheme);
        QVERIFY(clicked);
        QCOMPARE(sink.opened, QList<QUrl>{AppConfig::webAppUrl()});
    }
};

QUORVEX_TEST_MAIN(TestAdminHubTab)
#include "tst_admin_hub_tab.moc"
