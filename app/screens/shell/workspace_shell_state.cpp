/*
 * Turns the controller's state into the texts, colours, counts and indexes the shell shows, mostly
 * computed on each read. The constructor names the areas to follow, and controllerReplaced() wires
 * the role and the missed-call badge to the current controller. Which tab shows is the
 * controller's stored tab filtered through the navigation table by role. Errors take a separate
 * path: start() connects the listener, scheduleSurface() defers, and _surfaceErrors() takes the
 * text and emits it.
 */
#include "screens/shell/workspace_shell_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "theme/pbx_palette.h"

#include <QRegularExpression>

#include <algorithm>
#include <QTimer>

namespace quorvex {

namespace {

constexpr int kMeTab = int(WorkspaceTab::me);

} // namespace

WorkspaceShellState::WorkspaceShellState(QObject* parent)
    : ScreenState(parent)
{
    // Who is signed in, the tab, the phone's status, do not disturb, the unread counts of
    // messages and voicemail, and the network warning (which also follows the call's
    // quality samples: the network area notifies when the warning changes).
    follow({ControllerArea::Session, ControllerArea::Startup, ControllerArea::Sip, ControllerArea::Directory,
            ControllerArea::Realtime, ControllerArea::Network});
    follow({BillingPart::Voicemail});
}

// Ends the callbacks before this object's members go. Disconnecting a connection that was never
// made just returns false.
WorkspaceShellState::~WorkspaceShellState()
{
    QObject::disconnect(m_errorListener);
    QObject::disconnect(m_roleListener);
    QObject::disconnect(m_badgeListener);
}

// Old connections go first, so a previous controller that lives on can no longer reach this
// object. The error listener is dropped but not made again here: start() has to run after a
// replacement before errors surface.
void WorkspaceShellState::controllerReplaced()
{
    QObject::disconnect(m_errorListener);
    QObject::disconnect(m_roleListener);
    QObject::disconnect(m_badgeListener);
    m_surfacePending = false;
    if (QuorvexController* c = controller()) {
        m_roleListener = connect(c, &QuorvexController::sessionChanged, this, &WorkspaceShellState::checkRole);
        // The missed-call badge belongs to the call's own object.
        m_badgeListener = connect(c->call(), &CallState::missedCallBadgeChanged, this, &WorkspaceShellState::changed);
    }
    // Runs without a controller too, so losing it turns the role back to non-admin.
    checkRole();
}

// The role is cached in m_admin so that navItemsChanged is emitted when it flips, not on each
// session notification, and the navigation list is not rebuilt needlessly.
void WorkspaceShellState::checkRole()
{
    const bool admin = controller() && controller()->isAdminUser();
    if (admin == m_admin)
        return;
    m_admin = admin;
    Q_EMIT navItemsChanged();
}

bool WorkspaceShellState::hasUser() const { return controller() && controller()->user().has_value(); }

bool WorkspaceShellState::isAdmin() const { return m_admin; }

// The stored tab is left as it is; a tab the role may not open merely reads as Home. A non-admin
// whose stored tab is PBX therefore sees Home, and would see PBX on becoming an admin. Without a
// controller the result is 0, the Home row.
int WorkspaceShellState::effectiveTab() const
{
    return controller() ? WorkspaceTabs::effectiveTab(controller()->selectedTab(), m_admin) : 0;
}

int WorkspaceShellState::navIndex() const { return WorkspaceTabs::navIndexFor(effectiveTab(), m_admin); }

bool WorkspaceShellState::subPage() const { return WorkspaceTabs::isSubPage(effectiveTab(), m_admin); }

QString WorkspaceShellState::backParentLabel() const
{
    return subPage() ? WorkspaceTabs::title(WorkspaceTabs::parentTab(m_admin), m_admin) : QString();
}

QString WorkspaceShellState::backTitle() const
{
    return subPage() ? WorkspaceTabs::title(effectiveTab(), m_admin) : QString();
}

// The list has a slot for each tab in the table, not for each navigation item, so it must be
// indexed by tab and not by position. Tabs that are not set here stay at 0.
QList<int> WorkspaceShellState::badgeCounts() const
{
    QList<int> counts(WorkspaceTabs::count(), 0);
    const QuorvexController* c = controller();
    if (!c)
        return counts;
    counts[int(WorkspaceTab::calls)] = c->call()->missedCallBadge();
    counts[int(WorkspaceTab::voicemail)] = c->billing()->unreadVoicemailCount();
    // The Me tab carries two counts in one badge: 2 unread messages and 3 unread in the team chat
    // show 5.
    counts[kMeTab] = c->unreadMessagesCount() + c->teamUnreadTotal();
    return counts;
}

QString WorkspaceShellState::tenantLabel() const
{
    const QuorvexController* c = controller();
    if (!c || !c->user() || c->user()->tenantName.isEmpty())
        return QStringLiteral("Quorvex");
    return c->user()->tenantName;
}

QString WorkspaceShellState::logoUrl() const
{
    const QuorvexController* c = controller();
    return c && c->user() ? c->user()->logoUrl : QString();
}

QString WorkspaceShellState::avatarLetter() const
{
    const QuorvexController* c = controller();
    return avatarLetterOf(c && c->user() ? c->user()->name : QString());
}

// Skipping empty parts leaves no words for an empty or blank name, which gives "?". For "  ada
// lovelace" the first word is "ada" and the result "A".
QString WorkspaceShellState::avatarLetterOf(const QString& name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    // A whole character, also one outside the basic plane.
    const QString first = words.first();
    // A character outside the basic plane takes two QString units; cutting after the first would
    // leave half a surrogate pair.
    const int length = first.at(0).isHighSurrogate() && first.size() > 1 ? 2 : 1;
    return first.left(length).toUpper();
}

QString WorkspaceShellState::phoneStatusWordOf(const QString& sipStatus)
{
    if (sipStatus == QLatin1String("registered"))
        return QStringLiteral("Online");
    if (sipStatus == QLatin1String("connecting"))
        return QStringLiteral("Connecting…");
    if (sipStatus == QLatin1String("failed"))
        return QStringLiteral("Not connected");
    return QStringLiteral("Offline");
}

QString WorkspaceShellState::phoneStatusLineOf(const QString& extension, const QString& word)
{
    if (extension.isEmpty())
        return word;
    return QStringLiteral("Ext ") + extension + QStringLiteral(" · ") + word;
}

QString WorkspaceShellState::phoneStatusWord() const
{
    return phoneStatusWordOf(controller() ? controller()->sipStatusName() : QString());
}

QString WorkspaceShellState::phoneStatusLine() const
{
    return phoneStatusLineOf(controller() ? controller()->registeredExtension() : QString(), phoneStatusWord());
}

QString WorkspaceShellState::phoneStatusAccessibleName() const
{
    return QStringLiteral("Phone status: ") + phoneStatusWord();
}

// Uses the same status names as phoneStatusWordOf(), so the two must change together. Any other
// status returns an invalid colour, which phoneStatusMuted() reads as the sign to use muted text.
QColor WorkspaceShellState::phoneStatusTone() const
{
    const QString status = controller() ? controller()->sipStatusName() : QString();
    if (status == QLatin1String("registered"))
        return StatusTone::good();
    if (status == QLatin1String("connecting"))
        return StatusTone::warning();
    if (status == QLatin1String("failed"))
        return StatusTone::critical();
    return {};
}

bool WorkspaceShellState::phoneStatusMuted() const { return !phoneStatusTone().isValid(); }

bool WorkspaceShellState::dndEnabled() const { return controller() && controller()->dndEnabled(); }

QString WorkspaceShellState::dndLabel() const
{
    return dndEnabled() ? QStringLiteral("DND") : QStringLiteral("Available");
}

QString WorkspaceShellState::dndTooltip() const
{
    return dndEnabled() ? QStringLiteral("Do Not Disturb is on. Tap to go available.")
                        : QStringLiteral("Available. Tap for Do Not Disturb.");
}

QString WorkspaceShellState::dndAccessibleName() const
{
    return dndEnabled() ? QStringLiteral("Do not disturb is on") : QStringLiteral("Available for calls");
}

void WorkspaceShellState::toggleDnd()
{
    // Not awaited: the controller shows the change at once and takes it back when refused.
    if (controller())
        controller()->toggleDnd();
}

// Any level except "ok" shows the banner, including one this class has no special tone or icon
// for.
bool WorkspaceShellState::networkShown() const
{
    return controller() && controller()->networkWarning().level != QLatin1String("ok");
}

QString WorkspaceShellState::networkTitle() const
{
    return controller() ? controller()->networkWarning().title : QString();
}

QString WorkspaceShellState::networkDetail() const
{
    return controller() ? controller()->networkWarning().detail : QString();
}

// Clamped to 1 to 4, so a reported 0 still shows one bar; without a controller it reads as full.
int WorkspaceShellState::networkBars() const
{
    return controller() ? std::clamp(controller()->networkWarning().signalBars, 1, 4) : 4;
}

QColor WorkspaceShellState::networkToneOf(const QString& level)
{
    return level == QLatin1String("offline") ? StatusTone::critical() : StatusTone::warning();
}

// Without a controller the empty level gives the warning tone, which is not seen because
// networkShown() is false then.
QColor WorkspaceShellState::networkTone() const
{
    return networkToneOf(controller() ? controller()->networkWarning().level : QString());
}

QString WorkspaceShellState::networkIcon() const
{
    const bool offline = controller() && controller()->networkWarning().level == QLatin1String("offline");
    return offline ? QStringLiteral("wifi_off") : QStringLiteral("network_check");
}

// Dropping the earlier connection first means a second call does not leave two listeners on the
// same signal.
void WorkspaceShellState::start()
{
    QObject::disconnect(m_errorListener);
    if (controller())
        m_errorListener = connect(controller(), &QuorvexController::startupChanged, this, &WorkspaceShellState::scheduleSurface);
}

// Several notifications before the event loop turns share one timer. Since the timer is bound to
// this object, it does not fire after the object is destroyed.
void WorkspaceShellState::scheduleSurface()
{
    // Never during the controller's notification: a sheet that awaits an operation takes
    // its own failure first, when the operation returns.
    if (m_surfacePending)
        return;
    m_surfacePending = true;
    QTimer::singleShot(0, this, &WorkspaceShellState::_surfaceErrors);
}

void WorkspaceShellState::_surfaceErrors()
{
    // Cleared before the error is taken, so a notification arriving from here on can schedule
    // another pass.
    m_surfacePending = false;
    if (!controller())
        return;
    const QVariant text = controller()->takeLastActionError();
    if (text.isValid() && !text.isNull())
        Q_EMIT errorSurfaced(text.toString());
}

// The tab is stored without a role check; effectiveTab() applies that when the tab is read.
void WorkspaceShellState::selectTab(int tab)
{
    if (controller())
        controller()->setSelectedTab(tab);
}

// Positions follow the current role's list: index 3 is PBX for an admin and Me for anyone else.
void WorkspaceShellState::selectNavIndex(int index)
{
    const QList<WorkspaceNavItem> items = navItems();
    if (index >= 0 && index < items.size())
        selectTab(items[index].tab);
}

// Order matters: the overlay is handled before any tab change. After that, an admin on Billing
// goes to PBX, then to Home, and the next call returns false. The step starts from the effective
// tab, so a stored tab the role may not open counts as Home.
bool WorkspaceShellState::back()
{
    // The call overlay covers the page: back minimises it, never moves the page under it.
    if (QuorvexController* c = controller(); c && c->call()->activeCall() && c->call()->callOverlayExpanded()) {
        c->setCallOverlayExpanded(false);
        return true;
    }
    const int target = WorkspaceTabs::backTarget(effectiveTab(), m_admin);
    if (target < 0)
        return false;
    selectTab(target);
    return true;
}

} // namespace quorvex
