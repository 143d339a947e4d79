// The navigation table's rules: titles, who may open which tab, the fallback, sub-pages
// and their parent, the highlighted item, the back action, the pages' inputs; and the app
// bar's rules for the avatar letter and the phone status line.

#include "screens/shell/workspace_shell_state.h"
#include "screens/shell/workspace_tabs.h"
#include "support/test_main.h"
#include "widgets/icon_catalog.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace quorvex;

// Each test slot calls static functions of WorkspaceTabs or WorkspaceShellState and compares the
// results with literal values, so these literals are a second copy of the rules and must change
// along with them. Qt Test runs a slot that has a "_data" twin once per row of that twin, and the
// other slots once. A tab number usually goes through effectiveTab first, and the tab that comes
// out is what the sub-page, highlight and back rules are asked about. One test looks up page files
// in the Qt resources, so the QML module has to be linked into the test program. The slots share
// no state and don't depend on their order.
class TestWorkspaceTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsByRole()
    {
        // Reduces the items to their tab numbers, so that one comparison checks both which items
        // are present and their order.
        const auto tabsOf = [](bool admin) {
            QList<int> tabs;
            for (const WorkspaceNavItem& item : WorkspaceTabs::items(admin))
                tabs << item.tab;
            return tabs;
        };
        // Order counts here: 8 comes before 7. Positions therefore differ by role, as tab 7 is at
        // index 4 for administrators and at index 3 for everyone else.
        QCOMPARE(tabsOf(true), (QList<int>{0, 1, 2, 8, 7}));
        QCOMPARE(tabsOf(false), (QList<int>{0, 1, 2, 7}));
        // Every item has both of its icons in the kit's table, and its label is the tab's title.
        for (bool admin : {true, false}) {
            for (const WorkspaceNavItem& item : WorkspaceTabs::items(admin)) {
                QVERIFY2(!IconCatalog::path(item.icon).isEmpty(), qPrintable(item.icon));
                QVERIFY2(!IconCatalog::path(item.selectedIcon).isEmpty(), qPrintable(item.selectedIcon));
                // The plain icon must be an unfilled one and the selected icon a filled one, so an
                // item with its two icons swapped fails here.
                QVERIFY(!IconCatalog::filled(item.icon));
                QVERIFY(IconCatalog::filled(item.selectedIcon));
                QCOMPARE(item.label, WorkspaceTabs::title(item.tab, admin));
            }
        }
    }

    // One row per tab (and two outside the table): the title, whether each role may open it,
    // whether it is a sub-page, the highlighted item's tab and where the back action goes.
    void table_data()
    {
        // The values in each row below are matched to these columns by position, and the QFETCH
        // calls in table() find them by name and type. Adding or moving a column means changing
        // all the rows as well.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("adminTitle");
        QTest::addColumn<QString>("agentTitle");
        QTest::addColumn<bool>("adminMay");
        QTest::addColumn<bool>("agentMay");
        QTest::addColumn<bool>("adminSubPage");
        QTest::addColumn<int>("adminHighlight"); // the tab of the highlighted item
        QTest::addColumn<int>("adminBack");      // -1: may leave the screen
        QTest::newRow("0") << 0 << "Home" << "Home" << true << true << false << 0 << -1;
        QTest::newRow("1") << 1 << "Calls" << "Calls" << true << true << false << 1 << 0;
        QTest::newRow("2") << 2 << "Voicemail" << "Voicemail" << true << true << false << 2 << 0;
        QTest::newRow("3") << 3 << "Live calls" << "Live calls" << true << false << true << 8 << 8;
        QTest::newRow("4") << 4 << "Billing" << "Billing" << true << false << true << 8 << 8;
        QTest::newRow("5") << 5 << "Extensions" << "Extensions" << true << false << true << 8 << 8;
        // The only row whose title depends on the role, and the only sub-page that both roles may
        // open.
        QTest::newRow("6") << 6 << "Reports" << "My activity" << true << true << true << 8 << 8;
        QTest::newRow("7") << 7 << "Me" << "Me" << true << true << false << 7 << 0;
        QTest::newRow("8") << 8 << "PBX" << "PBX" << true << false << false << 8 << 0;
        QTest::newRow("9") << 9 << "Phone numbers" << "Phone numbers" << true << false << true << 8 << 8;
        QTest::newRow("10") << 10 << "Call routing" << "Call routing" << true << false << true << 8 << 8;
        QTest::newRow("11") << 11 << "Queues & groups" << "Queues & groups" << true << false << true << 8 << 8;
        QTest::newRow("12") << 12 << "More" << "More" << true << false << true << 8 << 8;
        // 13 is one past the highest tab listed and -1 is below the lowest. Neither may be opened,
        // so the last three columns describe Home, the tab that is shown instead.
        QTest::newRow("13") << 13 << "Home" << "Home" << false << false << false << 0 << -1;
        QTest::newRow("-1") << -1 << "Home" << "Home" << false << false << false << 0 << -1;
    }
    void table()
    {
        QFETCH(int, tab);
        QFETCH(QString, adminTitle);
        QFETCH(QString, agentTitle);
        QFETCH(bool, adminMay);
        QFETCH(bool, agentMay);
        QFETCH(bool, adminSubPage);
        QFETCH(int, adminHighlight);
        QFETCH(int, adminBack);
        QCOMPARE(WorkspaceTabs::title(tab, true), adminTitle);
        QCOMPARE(WorkspaceTabs::title(tab, false), agentTitle);
        QCOMPARE(WorkspaceTabs::isAllowed(tab, true), adminMay);
        QCOMPARE(WorkspaceTabs::isAllowed(tab, false), agentMay);
        // A tab the role may not open resolves to 0. Tab 3 stays 3 for an administrator but
        // becomes 0 for anyone else.
        QCOMPARE(WorkspaceTabs::effectiveTab(tab, true), adminMay ? tab : 0);
        QCOMPARE(WorkspaceTabs::effectiveTab(tab, false), agentMay ? tab : 0);

        // The checks below use the resolved tab, not the raw one. For row 13 they ask about tab 0,
        // which is why that row expects highlight 0 and back target -1.
        const int adminShown = WorkspaceTabs::effectiveTab(tab, true);
        QCOMPARE(WorkspaceTabs::isSubPage(adminShown, true), adminSubPage);
        const QList<WorkspaceNavItem> adminItems = WorkspaceTabs::items(true);
        // navIndexFor gives a position in the item list, not a tab number, so the item is looked
        // up before comparing. For tab 9 the position is 3, and the item there has tab 8.
        QCOMPARE(adminItems.at(WorkspaceTabs::navIndexFor(adminShown, true)).tab, adminHighlight);
        QCOMPARE(WorkspaceTabs::backTarget(adminShown, true), adminBack);

        // Users who are not administrators: "My activity" is their one sub-page, under Home.
        const int agentShown = WorkspaceTabs::effectiveTab(tab, false);
        QCOMPARE(WorkspaceTabs::isSubPage(agentShown, false), agentShown == 6);
        const QList<WorkspaceNavItem> agentItems = WorkspaceTabs::items(false);
        const int agentHighlight = agentItems.at(WorkspaceTabs::navIndexFor(agentShown, false)).tab;
        // Row 6 highlights Home because this role has no item for tab 6. Row 7 highlights itself,
        // and row 3 has already fallen back to 0.
        QCOMPARE(agentHighlight, agentShown == 6 ? 0 : agentShown);
        // Only Home gives -1. From 1, 2, 6 or 7 the back action goes to Home first.
        QCOMPARE(WorkspaceTabs::backTarget(agentShown, false), agentShown == 0 ? -1 : 0);
    }

    void parents()
    {
        // Tab 8 can be the parent only for administrators, since the other role has no such item;
        // its sub-page hangs under 0.
        QCOMPARE(WorkspaceTabs::parentTab(true), 8);
        QCOMPARE(WorkspaceTabs::parentTab(false), 0);
    }

    void pagesAndTheirInputs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("inputs");
        QTest::addColumn<QStringList>("actions");
        const QVariantMap none;
        // Wraps a list of section ids in a map with the single key "sections", so {"did"} becomes
        // sections = ["did"]. The ids are compared in order.
        const auto sections = [](QStringList ids) { return QVariantMap{{QStringLiteral("sections"), ids}}; };
        // The two inputs are tab numbers of this same table, 1 for Calls and 6 for Reports, so
        // renumbering those tabs must change them too.
        QTest::newRow("home") << 0 << true << "DashboardTab"
                              << QVariantMap{{"dialerTabIndex", 1}, {"reportsTabIndex", 6}} << QStringList{"onForward"};
        QTest::newRow("calls") << 1 << false << "DialerTab" << none << QStringList{};
        QTest::newRow("voicemail") << 2 << false << "VoicemailTab" << none << QStringList{};
        QTest::newRow("live calls") << 3 << true << "LiveOpsTab" << none << QStringList{};
        QTest::newRow("billing") << 4 << true << "BillingTab" << none << QStringList{};
        // Tabs 5, 9, 10 and 11 share one page type, and only the section ids tell them apart.
        QTest::newRow("extensions") << 5 << true << "PbxHubTab" << sections({"ext"}) << QStringList{};
        QTest::newRow("reports") << 6 << false << "ReportsTab" << none << QStringList{};
        QTest::newRow("me, admin") << 7 << true << "SettingsTab" << none << QStringList{"openForwarding"};
        // Both roles get the same page, but users who are not administrators get one more action.
        QTest::newRow("me, agent") << 7 << false << "SettingsTab" << none << QStringList{"openForwarding", "openActivity"};
        QTest::newRow("pbx") << 8 << true << "AdminHubTab" << none << QStringList{"onSelectTab"};
        QTest::newRow("phone numbers") << 9 << true << "PbxHubTab" << sections({"did"}) << QStringList{};
        QTest::newRow("call routing") << 10 << true << "PbxHubTab" << sections({"ivr", "tc", "out", "bl", "rec", "tr"})
                                      << QStringList{};
        QTest::newRow("queues") << 11 << true << "PbxHubTab" << sections({"q", "rg", "conf"}) << QStringList{};
        QTest::newRow("more") << 12 << true << "PbxMoreTab" << none << QStringList{};
        // page() applies the fallback itself: tab 40 gives Home's page with Home's inputs and
        // action.
        QTest::newRow("outside") << 40 << true << "DashboardTab"
                                 << QVariantMap{{"dialerTabIndex", 1}, {"reportsTabIndex", 6}} << QStringList{"onForward"};
    }
    void pagesAndTheirInputs()
    {
        QFETCH(int, tab);
        QFETCH(bool, admin);
        QFETCH(QString, type);
        QFETCH(QVariantMap, inputs);
        QFETCH(QStringList, actions);
        const WorkspacePage page = WorkspaceTabs::page(tab, admin);
        QCOMPARE(page.type, type);
        QCOMPARE(page.inputs, inputs);
        QCOMPARE(page.actions, actions);
        // The slash in front makes this match the whole file name; a file called MyDialerTab.qml
        // would not pass for DialerTab.
        QVERIFY(page.file.endsWith(QLatin1Char('/') + type + QStringLiteral(".qml")));
    }

    // Every page and slot the table names is in the module; every tab page in the module
    // is one the table names, so none is left unreachable by a misplaced file.
    void pagesLoadFromTheModule()
    {
        // Sources handed to QML use the "qrc:/" URL form, while QFile and QDirIterator below need
        // the ":/" path form of the same resource.
        QCOMPARE(WorkspaceTabs::pageSource(0, true), QStringLiteral("qrc:/Quorvex/screens/ops/DashboardTab.qml"));
        QCOMPARE(WorkspaceTabs::slotSource(QStringLiteral("nothing")), QString());
        for (const char* slot : {"incomingCallBanner", "minimizedCallBar", "activeCallOverlay"}) {
            const QString file = WorkspaceTabs::slotFile(QString::fromLatin1(slot));
            QVERIFY2(QFile::exists(QStringLiteral(":/Quorvex/") + file), slot);
        }

        // A set, because several tabs share one page file and both roles often get the same one.
        QSet<QString> named;
        for (int tab = 0; tab < WorkspaceTabs::count(); ++tab) {
            for (bool admin : {true, false}) {
                const QString file = WorkspaceTabs::page(tab, admin).file;
                QVERIFY2(QFile::exists(QStringLiteral(":/Quorvex/") + file), qPrintable(file));
                named << file;
            }
        }
        // The search goes into subfolders and matches by the name ending, so a new page called
        // SomethingTab.qml anywhere under screens must also be named in the table.
        QDirIterator it(QStringLiteral(":/Quorvex/screens"), {QStringLiteral("*Tab.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts off the resource prefix to get the form the table uses:
            // ":/Quorvex/screens/ops/DashboardTab.qml" becomes "screens/ops/DashboardTab.qml".
            const QString file = it.next().mid(QStringLiteral(":/Quorvex/").size());
            QVERIFY2(named.contains(file), qPrintable(file + QStringLiteral(" is no page of the navigation table")));
        }
    }

    void layoutThresholds()
    {
        // Both thresholds are inclusive. The 1179.5 below shows that fractional widths are not
        // rounded, as rounding up would give 1180 and the extended rail.
        QVERIFY(!WorkspaceTabs::isWide(839));
        QVERIFY(WorkspaceTabs::isWide(840));
        QVERIFY(!WorkspaceTabs::isExtendedRail(1179.5));
        QVERIFY(WorkspaceTabs::isExtendedRail(1180));
    }

    void avatarLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        // The letter is the first one after any leading white space, in upper case; a name with
        // nothing else in it gives "?".
        QTest::newRow("two words") << "Sam Agent" << "S";
        QTest::newRow("leading spaces, lower case") << "   avery admin" << "A";
        QTest::newRow("tabs and new lines") << "\t\n riley root" << "R";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("only spaces") << "    " << "?";
        QTest::newRow("accented") << "élodie" << "É";
        // A letter outside the basic plane stays whole: Deseret small long I to its capital.
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00010428x y") << QString::fromUcs4(U"\U00010400");
    }
    void avatarLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        // The Deseret letter takes two UTF-16 units, so code that took just the first QChar would
        // return half a character and fail that row.
        QCOMPARE(WorkspaceShellState::avatarLetterOf(name), letter);
    }

    void phoneStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("line");
        // "failed" and "unregistered" have different words, "Not connected" and "Offline", so the
        // two states must stay distinct.
        QTest::newRow("failed with an extension") << "failed" << "1001" << "Ext 1001 · Not connected";
        QTest::newRow("registered") << "registered" << "1002" << "Ext 1002 · Online";
        QTest::newRow("connecting") << "connecting" << "1002" << "Ext 1002 · Connecting…";
        QTest::newRow("unregistered, no extension") << "unregistered" << "" << "Offline";
        QTest::newRow("registered, no extension") << "registered" << "" << "Online";
    }
    void phoneStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, extension);
        QFETCH(QString, line);
        // Two steps are checked together: the status becomes a word, then the word is joined to
        // the extension. "failed" gives "Not connected", and with 1001 the line is "Ext 1001 · Not
        // connected". With an empty extension the word stands alone, without "Ext" or the dot.
        QCOMPARE(WorkspaceShellState::phoneStatusLineOf(extension, WorkspaceShellState::phoneStatusWordOf(status)), line);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QUORVEX_TEST_MAIN(TestWorkspaceTabs)
#include "tst_workspace_tabs.moc"
