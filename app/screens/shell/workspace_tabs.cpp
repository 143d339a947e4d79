/*
 * Holds the navigation rules as pure functions of a tab number and the admin flag, with no state.
 * A constant table gives each tab its title and page, while items() gives the main navigation for
 * a role. isAllowed(), isSubPage() and parentTab() build on these to decide what may show and
 * where back leads. page() adds the inputs and action names a page needs, and moduleSource() turns
 * its file into a resource address.
 */
#include "screens/shell/workspace_tabs.h"


#include <array>

namespace quorvex {

namespace {

// Four tabs share the PbxHubTab page and differ by title and by the sections that page() passes.
// Row order must follow the enum, because the tab number is the array index.
struct TabRow {
    const char* title;
    const char* pageType;
    const char* pageFile; // under qrc:/Quorvex/
};

// Indexed by WorkspaceTab.
constexpr std::array<TabRow, 13> kTabs{{
    {"Home", "DashboardTab", "screens/ops/DashboardTab.qml"},
    {"Calls", "DialerTab", "screens/dialer/DialerTab.qml"},
    {"Voicemail", "VoicemailTab", "screens/ops/VoicemailTab.qml"},
    {"Live calls", "LiveOpsTab", "screens/ops/LiveOpsTab.qml"},
    {"Billing", "BillingTab", "screens/ops/BillingTab.qml"},
    {"Extensions", "PbxHubTab", "screens/pbx/PbxHubTab.qml"},
    {"Reports", "ReportsTab", "screens/ops/ReportsTab.qml"},
    {"Me", "SettingsTab", "screens/settings/SettingsTab.qml"},
    {"PBX", "AdminHubTab", "screens/pbx/AdminHubTab.qml"},
    {"Phone numbers", "PbxHubTab", "screens/pbx/PbxHubTab.qml"},
    {"Call routing", "PbxHubTab", "screens/pbx/PbxHubTab.qml"},
    {"Queues & groups", "PbxHubTab", "screens/pbx/PbxHubTab.qml"},
    {"More", "PbxMoreTab", "screens/pbx/PbxMoreTab.qml"},
}};

constexpr int tabIndex(WorkspaceTab tab) { return int(tab); }

// Guards the array access: title() and page() replace a number that fails this with Home before
// they index the table.
bool inTable(int tab) { return tab >= 0 && tab < int(kTabs.size()); }

} // namespace

// The order here is the order of navigation positions. Home must stay first, since navIndexFor()
// falls back to 0. An admin gets five items, others four, with PBX inserted before Me.
QList<WorkspaceNavItem> WorkspaceTabs::items(bool isAdmin)
{
    QList<WorkspaceNavItem> out{
        {tabIndex(WorkspaceTab::home), QStringLiteral("dashboard"), QStringLiteral("dashboard_filled"), QStringLiteral("Home")},
        {tabIndex(WorkspaceTab::calls), QStringLiteral("dialpad"), QStringLiteral("dialpad_filled"), QStringLiteral("Calls")},
        {tabIndex(WorkspaceTab::voicemail), QStringLiteral("voicemail"), QStringLiteral("voicemail_filled"), QStringLiteral("Voicemail")},
    };
    if (isAdmin)
        out.append({tabIndex(WorkspaceTab::pbx), QStringLiteral("hub"), QStringLiteral("hub_filled"), QStringLiteral("PBX")});
    out.append({tabIndex(WorkspaceTab::me), QStringLiteral("person"), QStringLiteral("person_filled"), QStringLiteral("Me")});
    return out;
}

// These tabs have no navigation item of their own. A new admin page must be added here, or
// isAllowed() refuses it and effectiveTab() shows Home instead.
bool WorkspaceTabs::isAdminSubPage(int tab)
{
    switch (WorkspaceTab(tab)) {
    case WorkspaceTab::liveCalls:
    case WorkspaceTab::billing:
    case WorkspaceTab::extensions:
    case WorkspaceTab::reports:
    case WorkspaceTab::phoneNumbers:
    case WorkspaceTab::callRouting:
    case WorkspaceTab::queuesAndGroups:
    case WorkspaceTab::more:
        return inTable(tab);
    default:
        return false;
    }
}

QString WorkspaceTabs::title(int tab, bool isAdmin)
{
    if (!inTable(tab))
        tab = tabIndex(WorkspaceTab::home);
    // The same Reports tab is named differently for a non-admin, for whom it is the one sub-page.
    if (tab == tabIndex(WorkspaceTab::reports) && !isAdmin)
        return QStringLiteral("My activity");
    return QString::fromUtf8(kTabs[size_t(tab)].title);
}

// An admin may open the five navigation items and the eight sub-pages, which makes all 13 rows. A
// non-admin may open the four navigation items and Reports. Numbers outside the table match
// nothing and are refused.
bool WorkspaceTabs::isAllowed(int tab, bool isAdmin)
{
    for (const WorkspaceNavItem& item : items(isAdmin))
        if (item.tab == tab)
            return true;
    if (isAdmin)
        return isAdminSubPage(tab);
    return tab == tabIndex(WorkspaceTab::reports);
}

int WorkspaceTabs::effectiveTab(int selected, bool isAdmin)
{
    return isAllowed(selected, isAdmin) ? selected : tabIndex(WorkspaceTab::home);
}

bool WorkspaceTabs::isSubPage(int tab, bool isAdmin)
{
    return isAdmin ? isAdminSubPage(tab) : tab == tabIndex(WorkspaceTab::reports);
}

int WorkspaceTabs::parentTab(bool isAdmin)
{
    return tabIndex(isAdmin ? WorkspaceTab::pbx : WorkspaceTab::home);
}

// A sub-page highlights its parent's item: for an admin, Billing gives index 3, the place of PBX.
// A non-admin on Reports has no PBX item to find, so the result is 0, Home, which is also the
// parent in that case.
int WorkspaceTabs::navIndexFor(int tab, bool isAdmin)
{
    const QList<WorkspaceNavItem> list = items(isAdmin);
    for (int i = 0; i < list.size(); ++i)
        if (list[i].tab == tab)
            return i;
    if (isAdminSubPage(tab))
        for (int i = 0; i < list.size(); ++i)
            if (list[i].tab == tabIndex(WorkspaceTab::pbx))
                return i;
    return 0;
}

// Takes a tab already passed through effectiveTab(). The Home test comes first, because -1 is how
// the caller learns that there is nowhere further back.
int WorkspaceTabs::backTarget(int effective, bool isAdmin)
{
    if (effective == tabIndex(WorkspaceTab::home))
        return -1;
    if (isSubPage(effective, isAdmin))
        return parentTab(isAdmin);
    return tabIndex(WorkspaceTab::home);
}

// Does not check whether the role may open the tab, so callers should pass an effective one.
// Actions are names only; the inputs are values keyed by property name.
WorkspacePage WorkspaceTabs::page(int tab, bool isAdmin)
{
    if (!inTable(tab))
        tab = tabIndex(WorkspaceTab::home);
    const TabRow& row = kTabs[size_t(tab)];
    WorkspacePage page{QString::fromLatin1(row.pageType), QString::fromLatin1(row.pageFile), {}, {}};
    // Captures the page by reference, so each call writes straight into the result. The ids pick
    // what a shared hub page shows: Queues & groups passes "q", "rg" and "conf".
    const auto sections = [&page](std::initializer_list<const char*> ids) {
        QStringList list;
        for (const char* id : ids)
            list << QString::fromLatin1(id);
        page.inputs.insert(QStringLiteral("sections"), list);
    };
    switch (WorkspaceTab(tab)) {
    case WorkspaceTab::home:
        // Home receives the tab numbers as inputs, so they follow the enum if it is reordered.
        page.inputs.insert(QStringLiteral("dialerTabIndex"), tabIndex(WorkspaceTab::calls));
        page.inputs.insert(QStringLiteral("reportsTabIndex"), tabIndex(WorkspaceTab::reports));
        page.actions << QStringLiteral("onForward");
        break;
    case WorkspaceTab::me:
        // QML reserves "on..." names for handlers, so the Me tab's callbacks are "open...".
        page.actions << QStringLiteral("openForwarding");
        // An admin reaches Reports as a sub-page of PBX, so this extra action is given to
        // non-admins.
        if (!isAdmin)
            page.actions << QStringLiteral("openActivity");
        break;
    case WorkspaceTab::pbx:
        page.actions << QStringLiteral("onSelectTab");
        break;
    case WorkspaceTab::extensions:
        sections({"ext"});
        break;
    case WorkspaceTab::phoneNumbers:
        sections({"did"});
        break;
    case WorkspaceTab::callRouting:
        sections({"ivr", "tc", "out", "bl", "rec", "tr"});
        break;
    case WorkspaceTab::queuesAndGroups:
        sections({"q", "rg", "conf"});
        break;
    // The remaining tabs, such as Voicemail and Billing, take no inputs or actions.
    default:
        break;
    }
    return page;
}

QString WorkspaceTabs::pageSource(int tab, bool isAdmin)
{
    return moduleSource(page(tab, isAdmin).file);
}

// Slot names are matched exactly, including case; an unknown one gives an empty file and, through
// slotSource(), an empty address.
QString WorkspaceTabs::slotFile(const QString& slot)
{
    if (slot == QLatin1String("incomingCallBanner"))
        return QStringLiteral("screens/calling/IncomingCallBanner.qml");
    if (slot == QLatin1String("minimizedCallBar"))
        return QStringLiteral("screens/calling/MinimizedCallBar.qml");
    if (slot == QLatin1String("activeCallOverlay"))
        return QStringLiteral("screens/calling/ActiveCallOverlay.qml");
    return {};
}

QString WorkspaceTabs::slotSource(const QString& slot)
{
    return moduleSource(slotFile(slot));
}

QString WorkspaceTabs::moduleSource(const QString& file)
{
    // Without this check an empty file would become the bare prefix, which looks like an address
    // but names no page.
    if (file.isEmpty())
        return {};
    return QStringLiteral("qrc:/Quorvex/") + file;
}

} // namespace quorvex
