// The QML forms of the asynchronous operations: each resolves with a plain value
// (undefined for "none") and never fails.

#include "controller/api_service.h"

namespace quorvex {

namespace {

// The task is taken by value so that it lives in this coroutine's frame: the callers below pass
// temporaries, and a reference would dangle once the first co_await suspends.
QCoro::Task<QVariant> optionalText(QCoro::Task<std::optional<QString>> task)
{
    const std::optional<QString> result = co_await task;
    // Presence decides, not content: an optional holding "" gives QML an empty string, while
    // nullopt gives undefined. A script that tests only for truthiness can't tell the two apart.
    if (result)
        co_return QVariant(*result);
    co_return QVariant();
}

QCoro::Task<QVariant> flag(QCoro::Task<bool> task)
{
    const bool result = co_await task;
    co_return QVariant(result);
}

// Awaiting the void task first makes the promise resolve when the work has ended, not when it has
// started.
QCoro::Task<QVariant> nothing(QCoro::Task<void> task)
{
    co_await task;
    co_return QVariant();
}

// The status travels beside the body and is not judged here, so a response with status 404
// resolves just like one with 200 and the script must look at the status itself.
QCoro::Task<QVariant> teamResponse(QCoro::Task<TeamResponse> task)
{
    const TeamResponse result = co_await task;
    QVariantMap map;
    map.insert(QStringLiteral("body"), json::toVariant(result.body));
    map.insert(QStringLiteral("status"), result.status);
    co_return QVariant(map);
}

// The error and message are wrapped independently, so either, both or neither may be undefined.
// signedIn is a plain boolean in each case.
QCoro::Task<QVariant> signUp(QCoro::Task<SignUpResult> task)
{
    const SignUpResult result = co_await task;
    QVariantMap map;
    map.insert(QStringLiteral("error"), result.error ? QVariant(*result.error) : QVariant());
    map.insert(QStringLiteral("message"), result.message ? QVariant(*result.message) : QVariant());
    map.insert(QStringLiteral("signedIn"), result.signedIn);
    co_return QVariant(map);
}

QCoro::Task<QVariant> text(QCoro::Task<QString> task)
{
    const QString result = co_await task;
    co_return QVariant(result);
}

QCoro::Task<QVariant> twoFactorSetup(QCoro::Task<TwoFactorSetupResult> task)
{
    const TwoFactorSetupResult result = co_await task;
    QVariantMap map;
    // fromValue wraps the payload under its own type, so QML receives the object itself and not a
    // text form of it.
    map.insert(QStringLiteral("data"), result.data ? QVariant::fromValue(*result.data) : QVariant());
    map.insert(QStringLiteral("error"), result.error ? QVariant(*result.error) : QVariant());
    co_return QVariant(map);
}

// Sessions keep the order of the awaited list. No sessions gives an empty array, not undefined, so
// a script can read its length without a check.
QCoro::Task<QVariant> deviceSessions(QCoro::Task<QList<ActiveDeviceSession>> task)
{
    const QList<ActiveDeviceSession> result = co_await task;
    QVariantList list;
    for (const auto& session : result)
        list.append(QVariant::fromValue(session));
    co_return QVariant(list);
}

// Maps a script's undefined (an invalid variant) and null (a null variant) both to nullopt. Other
// values go through toString, so the number 123456 becomes "123456"; digits with leading zeros
// must come as a string, since a number has already lost them.
std::optional<QString> optionalFrom(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The pattern for the methods below: the Async counterpart is called at once, its task goes to the
// adapter matching its result type, and the adapter's Task<QVariant> converts implicitly to the
// QmlTask that QML can chain with then().
QCoro::QmlTask QuorvexController::initialize() { return nothing(initializeAsync()); }

QCoro::QmlTask QuorvexController::refreshAllData() { return nothing(refreshAllDataAsync()); }

QCoro::QmlTask QuorvexController::checkGatewayHealth() { return flag(checkGatewayHealthAsync()); }

QCoro::QmlTask QuorvexController::teamRequest(const QString& method, const QString& path, const QVariant& body)
{
    // Stays empty when the script passes undefined or null, which keeps "no body" distinct from a
    // body that is JSON null.
    std::optional<Json> json;
    if (body.isValid() && !body.isNull())
        json = json::fromVariant(body);
    return teamResponse(teamRequestAsync(method, path, std::move(json)));
}

// totpCode is a QVariant, not a QString, so that a script can pass null or undefined for "no code"
// and have it arrive as nullopt.
QCoro::QmlTask QuorvexController::login(const QString& email, const QString& password, bool keepSignedIn,
                                        const QVariant& totpCode)
{
    return optionalText(loginAsync(email, password, keepSignedIn, optionalFrom(totpCode)));
}

QCoro::QmlTask QuorvexController::loginWithQr(const QString& text) { return optionalText(loginWithQrAsync(text)); }

QCoro::QmlTask QuorvexController::loginWithBiometrics() { return optionalText(loginWithBiometricsAsync()); }

QCoro::QmlTask QuorvexController::registerCompanyWithPlan(const QString& adminName, const QString& companyName,
                                                          const QString& targetCountry, const QString& adminEmail,
                                                          int extensions, const QString& password,
                                                          const QString& planPackage)
{
    return signUp(registerCompanyWithPlanAsync(adminName, companyName, targetCountry, adminEmail, extensions,
                                               password, planPackage));
}

QCoro::QmlTask QuorvexController::requestPasswordReset(const QString& email)
{
    return optionalText(requestPasswordResetAsync(email));
}

QCoro::QmlTask QuorvexController::logout(const QVariant& reason) { return nothing(logoutAsync(optionalFrom(reason))); }

QCoro::QmlTask QuorvexController::setKeepSignedIn(bool on) { return nothing(setKeepSignedInAsync(on)); }

QCoro::QmlTask QuorvexController::fetchTeamUnread() { return nothing(fetchTeamUnreadAsync()); }

QCoro::QmlTask QuorvexController::fetch2faStatus() { return flag(fetch2faStatusAsync()); }

QCoro::QmlTask QuorvexController::setup2fa() { return twoFactorSetup(setup2faAsync()); }

QCoro::QmlTask QuorvexController::verify2fa(const QString& code) { return optionalText(verify2faAsync(code)); }

QCoro::QmlTask QuorvexController::disable2fa(const QString& code) { return optionalText(disable2faAsync(code)); }

QCoro::QmlTask QuorvexController::fetchActiveSessions() { return deviceSessions(fetchActiveSessionsAsync()); }

QCoro::QmlTask QuorvexController::revokeDeviceSession(const QString& id)
{
    return optionalText(revokeDeviceSessionAsync(id));
}

// Uses text, not optionalText, because the operation yields a plain string: the script gets a
// string even when it is empty.
QCoro::QmlTask QuorvexController::revokeOtherDeviceSessions() { return text(revokeOtherDeviceSessionsAsync()); }

QCoro::QmlTask QuorvexController::changePassword(const QString& current, const QString& next)
{
    return optionalText(changePasswordAsync(current, next));
}

QCoro::QmlTask QuorvexController::deleteAccount(const QString& password)
{
    return optionalText(deleteAccountAsync(password));
}

QCoro::QmlTask QuorvexController::verifySensitiveAction(const QString& reason)
{
    return flag(verifySensitiveActionAsync(reason));
}

QCoro::QmlTask QuorvexController::setBiometricUnlock(bool on) { return optionalText(setBiometricUnlockAsync(on)); }

QCoro::QmlTask QuorvexController::unlockWithBiometrics() { return flag(unlockWithBiometricsAsync()); }

// An unrecognised name still runs the handler, with inactive, so the promise resolves for it as
// for a known state.
QCoro::QmlTask QuorvexController::handleLifecycle(const QString& state)
{
    // An unknown state is one the controller does not react to, like inactive.
    const auto parsed = appLifecycleStateFromName(state);
    return nothing(handleAppLifecycleStateAsync(parsed.value_or(AppLifecycleState::inactive)));
}

} // namespace quorvex
