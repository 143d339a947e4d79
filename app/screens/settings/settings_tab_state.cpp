/*
 * Builds the settings page's values from the controller and the billing area, and passes the
 * page's actions on to them. The getters keep no copies: they read the present state on each call
 * and fall back to a neutral value when there is no controller, user or plan. Changing the
 * password and deleting the account both start with a sensitive-action check, and only a pass
 * emits the signal that lets the page go on. Deletion then runs from `startDelete` through
 * `deletePermanently` to `deleteDialogClosed`, tied together by `m_deleteDialogOpen`.
 */
#include "screens/settings/settings_tab_state.h"

#include "config/app_config.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "screens/auth/auth_screen_state.h"
#include "screens/settings/settings_rules.h"

#include <QDesktopServices>

namespace quorvex {

SettingsTabState::SettingsTabState(QObject* parent)
    : ScreenState(parent)
{
    // Who is signed in, the phone, do not disturb and forwarding, the unread counts, the
    // package, the app lock and two-step sign-in.
    follow({ControllerArea::Session, ControllerArea::Sip, ControllerArea::Directory, ControllerArea::Realtime,
            ControllerArea::Lock, ControllerArea::Security});
    // The package getters read the billing area instead of the controller, so the plan is followed
    // separately.
    follow({BillingPart::Plan});
}

namespace {

// Folds "no controller" and "no one signed in" into one empty result, so the getters need a single
// test.
std::optional<AuthUser> userOf(const QuorvexController* c)
{
    if (!c)
        return std::nullopt;
    return c->user();
}

// The same folding for the plan: no billing area and no plan yet look alike to the package
// getters.
std::optional<PlanUsage> planOf(const BillingArea* billing)
{
    if (!billing)
        return std::nullopt;
    return billing->planUsage();
}

} // namespace

QString SettingsTabState::avatarLetter() const
{
    const auto user = userOf(controller());
    // Without a user the empty name makes the rules answer "?".
    return SettingsRules::avatarLetter(user ? user->name : QString());
}

QString SettingsTabState::userName() const
{
    const auto user = userOf(controller());
    return user ? user->name : QString();
}

QString SettingsTabState::roleLine() const
{
    const auto user = userOf(controller());
    // Leaving early matters: an empty role would otherwise be labelled "Agent".
    if (!user)
        return {};
    return SettingsRules::roleLabel(user->role) + QStringLiteral(" · ") + user->tenantName;
}

bool SettingsTabState::isAdmin() const { return controller() && controller()->isAdminUser(); }

bool SettingsTabState::registered() const
{
    return controller() && controller()->sipStatus() == SipRegStatus::registered;
}

QString SettingsTabState::phoneStatusText() const
{
    return SettingsRules::phoneStatusText(controller() ? controller()->registeredExtension() : QString(), registered());
}

QString SettingsTabState::footerText() const
{
    const auto user = userOf(controller());
    return QStringLiteral("Signed in as ") + (user ? user->email : QString()) + QStringLiteral("\nQuorvex ")
        + AppConfig::appVersion();
}

bool SettingsTabState::dndEnabled() const { return controller() && controller()->dndEnabled(); }

QString SettingsTabState::dndSubtitle() const
{
    return dndEnabled() ? QStringLiteral("Callers go to voicemail") : QStringLiteral("You are available for calls");
}

QString SettingsTabState::forwardingSubtitle() const
{
    return SettingsRules::forwardingSubtitle(controller() ? controller()->forwardTo() : QString());
}

QString SettingsTabState::reconnectSubtitle() const
{
    const auto cause = controller() ? controller()->sipStatusCause() : std::nullopt;
    // The known cause is shown as it is; the general sentence stands in when there is none.
    return cause.value_or(QStringLiteral("Your extension is not connected"));
}

int SettingsTabState::teamUnread() const { return controller() ? controller()->teamUnreadTotal() : 0; }

int SettingsTabState::unreadMessages() const
{
    return controller() ? controller()->unreadMessagesCount() : 0;
}

// Both halves are needed: the other package getters return blanks or zero without a plan, and the
// section is meant for administrators.
bool SettingsTabState::packageShown() const { return isAdmin() && planOf(billing()).has_value(); }

QString SettingsTabState::packageTitle() const
{
    const auto plan = planOf(billing());
    return QStringLiteral("Package: ") + (plan ? plan->packageName : QString());
}

bool SettingsTabState::packageCanChange() const
{
    const auto plan = planOf(billing());
    return plan && plan->canChange;
}

bool SettingsTabState::packageHasLimit() const
{
    const auto plan = planOf(billing());
    return plan && plan->maxExtensions.has_value();
}

double SettingsTabState::packageFraction() const
{
    const auto plan = planOf(billing());
    return plan ? plan->usedFraction() : 0.0;
}

// The limit is inclusive: 0.9 is critical, 0.89 is not, and a missing plan counts as 0.0. The
// upgrade sentence in `packageLine` follows the plan's own `nearLimit()`, so changing this number
// does not move it.
bool SettingsTabState::packageCritical() const { return packageFraction() >= 0.9; }

QString SettingsTabState::packageLine() const
{
    const auto plan = planOf(billing());
    if (!plan)
        return {};
    return SettingsRules::packageLine(plan->extensionsUsed, plan->maxExtensionsValue(), plan->nearLimit());
}

QString SettingsTabState::packageBarLabel() const
{
    const auto plan = planOf(billing());
    if (!plan)
        return {};
    return SettingsRules::packageBarLabel(plan->extensionsUsed, plan->maxExtensionsValue());
}

bool SettingsTabState::appLockAvailable() const
{
    return controller() && controller()->biometricAuth().available();
}

QString SettingsTabState::appLockSubtitle() const
{
    if (!appLockAvailable())
        return QStringLiteral("Not available on this computer");
    // No controller test is needed here, since `appLockAvailable()` is true only when there is
    // one.
    return QStringLiteral("Unlock with ") + controller()->biometricLabel();
}

QString SettingsTabState::twoFactorSubtitle() const
{
    if (controller() && controller()->twoFactorEnabled())
        return QStringLiteral("On, with an authenticator app");
    return QStringLiteral("Add a code from an authenticator app");
}

void SettingsTabState::toggleDnd()
{
    if (controller())
        controller()->toggleDnd(); // not awaited: the switch follows `dndEnabled`
}

void SettingsTabState::reconnectPhone()
{
    // This asks for a refresh of all the controller's data, not for a call limited to the phone.
    if (controller())
        controller()->refreshAllData();
}

void SettingsTabState::setBiometricUnlock(bool on)
{
    // The answer holds a reason only when there is something to tell the user; an empty one passes
    // without a notice.
    m_biometricUnlock.run([on](QuorvexController& c) { return c.setBiometricUnlock(on); },
                          [this](const std::optional<QString>& reason) {
                              if (reason)
                                  Q_EMIT notice(*reason);
                          });
}

void SettingsTabState::setKeepSignedIn(bool on)
{
    if (controller())
        controller()->setKeepSignedIn(on);
}

void SettingsTabState::openChangePassword()
{
    // A refused check ends here without a signal, so the sheet stays closed.
    m_passwordCheck.run(
        [](QuorvexController& c) { return c.verifySensitiveAction(QStringLiteral("Authenticate to change your Quorvex password")); },
        [this](bool allowed) {
            if (allowed)
                Q_EMIT changePasswordAllowed();
        });
}

void SettingsTabState::signOut()
{
    // Not awaited: the root leaves the workspace as soon as no one is signed in.
    if (controller())
        controller()->logout();
}

void SettingsTabState::startDelete()
{
    // With the dialog already up, a second tap must not ask for authentication again.
    if (m_deleteDialogOpen)
        return;
    m_deleteCheck.run(
        [](QuorvexController& c) {
            return c.verifySensitiveAction(QStringLiteral("Authenticate to permanently delete your Quorvex account"));
        },
        [this](bool allowed) {
            // The answer comes later than the tap, so the state is tested again: by now the dialog
            // may be open or the controller gone.
            if (!allowed || m_deleteDialogOpen || !controller())
                return;
            const auto user = controller()->user();
            m_deleteDialogOpen = true;
            // The role is kept from the moment of opening, so the company warning for
            // "tenant_admin" does not change under the open dialog if the signed-in user does.
            m_deleteRole = user ? user->role : QString();
            m_deleteError.clear();
            // The role and the emptied error are announced before the request, so the dialog opens
            // on fresh values.
            Q_EMIT changed();
            Q_EMIT deleteDialogRequested();
        });
}

void SettingsTabState::deletePermanently(const QString& password)
{
    // A password is accepted only while the dialog is open.
    if (!m_deleteDialogOpen)
        return;
    m_deleteError.clear();
    m_delete.run([password](QuorvexController& c) { return c.deleteAccount(password); },
                 [this](const std::optional<QString>& error) {
                     if (error) {
                         // On failure the dialog flag stays set, so the user can read the error
                         // and try again.
                         m_deleteError = *error;
                         return;
                     }
                     // Success does not reset the flag either. The page has to call
                     // `deleteDialogClosed` however the dialog ends, or `startDelete` will keep
                     // returning at once.
                     Q_EMIT deleteDialogFinished();
                 });
}

void SettingsTabState::deleteDialogClosed()
{
    // An answer still out has nothing to show.
    m_delete.drop();
    m_deleteDialogOpen = false;
    m_deleteError.clear();
    // An empty role also switches `deleteWarnsCompany` off until the next opening.
    m_deleteRole.clear();
    Q_EMIT changed();
}

void SettingsTabState::openLink(const QString& which)
{
    // Only "package" is handled here; any other word is passed on unchanged.
    if (which == QLatin1String("package"))
        QDesktopServices::openUrl(AppConfig::webAppUrl());
    else
        AuthScreenState::openLink(which); // the help addresses, shared with the sign-in screen
}

} // namespace quorvex
