#pragma once

// The workspace's navigation table: the thirteen tabs, the page each one shows, who may
// open which, the navigation items and the layout thresholds. Fixed rules, no state; the
// shell's state object and QML read them, and so do the tests.
//
// Adding a page: its QML file goes where its row's `pageFile` says (or the row says where
// it went), with a root that declares the inputs of its row as required properties. Until
// the file is in the module, the shell shows the tab's title on an empty page.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace quorvex {

// The index of the page the shell shows, as `QuorvexController::selectedTab` holds it.
enum class WorkspaceTab : int {
    home = 0,
    calls = 1,
    voicemail = 2,
    liveCalls = 3,
    billing = 4,
    extensions = 5,
    reports = 6,
    me = 7,
    pbx = 8,
    phoneNumbers = 9,
    callRouting = 10,
    queuesAndGroups = 11,
    more = 12,
};

// One navigation destination: the tab it selects, its outlined and selected icons, and its
// label (also the bottom bar's tooltip).
class WorkspaceNavItem {
    Q_GADGET
    QML_VALUE_TYPE(workspaceNavItem)
    Q_PROPERTY(int tab MEMBER tab CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString selectedIcon MEMBER selectedIcon CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    int tab = 0;
    QString icon;
    QString selectedIcon;
    QString label;

    bool operator==(const WorkspaceNavItem&) const = default;
};

// What the shell loads for a tab: the page's type, its file in the module (a resource path
// under qrc:/Quorvex/) and what it is created with besides the controller: plain values
// (`inputs`) and the shell's actions, by the property name the page declares (`actions`:
// "onForward" opens the call-handling sheet, "onSelectTab" selects the tab it is given,
// the Me tab's "openActivity" selects tab 6).
struct WorkspacePage {
    QString type;
    QString file;
    QVariantMap inputs;
    QStringList actions;
};

class WorkspaceTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int wideBreakpoint READ wideBreakpoint CONSTANT)
    Q_PROPERTY(int extendedRailBreakpoint READ extendedRailBreakpoint CONSTANT)

public:
    using QObject::QObject;

    static int count() { return 13; }
    // The side rail from this window width up, the bottom bar below it.
    static int wideBreakpoint() { return 840; }
    // The rail shows its labels beside the icons from this width up.
    static int extendedRailBreakpoint() { return 1180; }
    Q_INVOKABLE static bool isWide(qreal width) { return width >= wideBreakpoint(); }
    Q_INVOKABLE static bool isExtendedRail(qreal width) { return width >= extendedRailBreakpoint(); }

    // The navigation items in their order: Home, Calls, Voicemail, PBX (administrators
    // only), Me last.
    static QList<WorkspaceNavItem> items(bool isAdmin);
    // The tabs administrators reach from the PBX hub.
    static bool isAdminSubPage(int tab);

    // The table's title ("Reports" is "My activity" for users who are not administrators);
    // Home's for an index outside the table.
    Q_INVOKABLE static QString title(int tab, bool isAdmin);
    Q_INVOKABLE static bool isAllowed(int tab, bool isAdmin);
    // The tab shown for the stored one: itself when allowed, else Home. The stored value
    // is never changed for it.
    Q_INVOKABLE static int effectiveTab(int selected, bool isAdmin);
    Q_INVOKABLE static bool isSubPage(int tab, bool isAdmin);
    // Where the back bar and the back action of a sub-page go: PBX or Home.
    Q_INVOKABLE static int parentTab(bool isAdmin);
    // The highlighted navigation item: the one of the tab; PBX for an administrator's
    // sub-page; else the first.
    Q_INVOKABLE static int navIndexFor(int tab, bool isAdmin);
    // The tab the back action selects, or -1 when it may leave the screen (on Home).
    Q_INVOKABLE static int backTarget(int effective, bool isAdmin);

    // The page of a tab (Home's for an index outside the table).
    static WorkspacePage page(int tab, bool isAdmin);
    // The page's resource path ("qrc:/Quorvex/screens/...").
    Q_INVOKABLE static QString pageSource(int tab, bool isAdmin);
    Q_INVOKABLE static QVariantMap pageInputs(int tab, bool isAdmin) { return page(tab, isAdmin).inputs; }
    Q_INVOKABLE static QStringList pageActions(int tab, bool isAdmin) { return page(tab, isAdmin).actions; }

    // The components of other screens the shell places in its slots, by slot name
    // ("incomingCallBanner", "minimizedCallBar", "activeCallOverlay"): their resource path,
    // empty for another name.
    Q_INVOKABLE static QString slotSource(const QString& slot);
    static QString slotFile(const QString& slot);

    // "qrc:/Quorvex/<file>"; empty for no file.
    static QString moduleSource(const QString& file);
};

} // namespace quorvex
