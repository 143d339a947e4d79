/*
 * Changes state first and emits `changed()` after it, so QML bindings read the new value; an
 * unlock stays pending until the test answers it.
 */
#include "support/fake_workspace_controller.h"

#include <QCoroSignal>

namespace quorvex::testing {

void FakeWorkspaceController::set(const char* field, const QVariant& value)
{
    // A declared property emits `changed()` itself when the value differs; a misspelt name would
    // only create a dynamic property.
    setProperty(field, value);
}

void FakeWorkspaceController::signIn(const QString& name, const QString& email)
{
    AuthUser u;
    u.name = name;
    u.email = email;
    u.tenantName = QStringLiteral("Acme Telecom");
    user = QVariant::fromValue(u);
    Q_EMIT changed();
}

void FakeWorkspaceController::handleDeepLink(const QString& link) { deepLinks << link; }

QCoro::QmlTask FakeWorkspaceController::unlockWithBiometricsForQml()
{
    ++unlockCalls;
    return waitForUnlock();
}

QCoro::Task<bool> FakeWorkspaceController::waitForUnlock()
{
    // The task must already be waiting when `answerUnlock` emits, as the signal is not kept. A
    // refusal leaves `appLocked` as it was.
    const bool ok = co_await qCoro(this, &FakeWorkspaceController::unlockAnswered);
    if (ok) {
        appLocked = false;
        Q_EMIT changed();
    }
    co_return ok;
}

void FakeWorkspaceController::logoutForQml()
{
    ++logoutCalls;
    user = QVariant();
    Q_EMIT changed();
}

void FakeWorkspaceController::setSelectedTab(int tab)
{
    selectedTab = tab;
    Q_EMIT changed();
}

} // namespace quorvex::testing
