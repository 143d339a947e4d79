/*
 * Works out the lock screen's texts from the controller at each read and runs its two actions,
 * unlocking and signing out. Only the message and the unlock action are kept here. The queued
 * start leads to the unlock, which checks that the lock screen is still up before prompting and
 * again when the answer arrives, because the lock can go in between.
 */
#include "main/biometric_lock_overlay_state.h"

#include "controller/api_service.h"
#include "main/root_phase.h"

#include <QTimer>

namespace quorvex {

BiometricLockOverlayState::BiometricLockOverlayState(QObject* parent)
    : ScreenState(parent)
{
    follow({ControllerArea::Session, ControllerArea::Startup, ControllerArea::Lock});
}

QString BiometricLockOverlayState::signedInAs() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    // The remembered address stands in only when there is no user. A user whose own address is
    // empty gets the general sentence, even if one is remembered.
    const QString email = c->user() ? c->user()->email : c->rememberedEmail();
    if (email.isEmpty())
        return QStringLiteral("Unlock your protected business phone workspace");
    return QStringLiteral("Signed in as ") + email;
}

QString BiometricLockOverlayState::logoUrl() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    // Unlike the e-mail, an empty logo of the signed-in user does fall back to the remembered one.
    if (c->user() && !c->user()->logoUrl.isEmpty())
        return c->user()->logoUrl;
    return c->rememberedLogoUrl();
}

QString BiometricLockOverlayState::logoLabel() const
{
    const QuorvexController* c = controller();
    if (c && c->user() && !c->user()->tenantName.isEmpty())
        return c->user()->tenantName;
    if (c && !c->rememberedCompany().isEmpty())
        return c->rememberedCompany();
    // Also reached without a controller, so the label is never empty.
    return QStringLiteral("Quorvex");
}

QString BiometricLockOverlayState::biometricLabel() const
{
    return controller() ? controller()->biometricLabel() : QString();
}

bool BiometricLockOverlayState::face() const { return controller() && controller()->biometricHasFace(); }

QString BiometricLockOverlayState::unlockText() const
{
    if (verifying())
        return QStringLiteral("Verifying…");
    return QStringLiteral("Unlock with ") + biometricLabel();
}

bool BiometricLockOverlayState::shown() const
{
    const QuorvexController* c = controller();
    return c && RootPhase::isLocked(c->booting(), c->user().has_value(), c->appLocked());
}

// A zero timer runs the unlock on a later turn of the event loop, and not at all if this object is
// destroyed first.
void BiometricLockOverlayState::start() { QTimer::singleShot(0, this, &BiometricLockOverlayState::unlock); }

void BiometricLockOverlayState::unlock()
{
    if (!shown())
        return;
    // Clears the previous attempt's message, so it does not stand beside a new prompt.
    m_message.clear();
    m_unlock.run([](QuorvexController& c) { return c.unlockWithBiometrics(); },
                 [this](bool unlocked) {
                     // The lock screen went meanwhile (unlocked, signed out): nothing to show any more.
                     if (!unlocked && shown())
                         m_message = QStringLiteral("Verification cancelled — tap Unlock to try ") + biometricLabel()
                             + QStringLiteral(" again.");
                 });
}

void BiometricLockOverlayState::signOut()
{
    // Sign-out is refused while a verification runs, so the two cannot overlap from here.
    if (verifying() || !controller())
        return;
    // Not awaited: the gate removes the lock screen as soon as no one is signed in.
    controller()->logout();
}

} // namespace quorvex
