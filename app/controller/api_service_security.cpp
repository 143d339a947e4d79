// Two-step sign-in, signed-in devices, password change, account deletion and the
// biometric confirmation of sensitive actions.

#include "controller/api_service.h"

#include "services/rest_path.h"
#include "services/secure_store.h"

#include <utility>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// These answers, when not empty, must be JSON objects; an empty one reads as {}. With
// `Body::RefusalObjectOrEmpty` only a refusal's body is read.
rest::WriteRule objectWrite(QString refused, QString unreachable, bool only200 = false,
                            rest::WriteRule::Body body = rest::WriteRule::Body::ObjectOrEmpty)
{
    rest::WriteRule rule;
    rule.refused = std::move(refused);
    rule.unreachable = std::move(unreachable);
    rule.only200 = only200;
    rule.body = body;
    return rule;
}

} // namespace

// QCoro runs a task at once up to its first suspension and lets it finish after the Task object is
// dropped. The caller therefore goes on without waiting, and the answer arrives through
// `m_security` and its notification.
void QuorvexController::startTwoFactorStatusRead() { fetch2faStatus(); }

// Returns the last known flag when nobody is signed in or when the answer cannot be read, so a
// failed read does not switch the displayed state off.
QCoro::Task<bool> QuorvexController::fetch2faStatus()
{
    if (!m_session.user)
        co_return m_security.twoFactorEnabled;
    const rest::Operation operation = op("fetch2faStatus", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(QStringLiteral("/api/auth/2fa/status")),
                                                  operation);
    const std::optional<Json> answer = rest::readObject(reply, operation);
    // Tested before the unreadable case: a dropped reply returns a constant and touches no member.
    if (reply.dropped)
        co_return false;
    if (!answer)
        co_return m_security.twoFactorEnabled;
    m_security.twoFactorEnabled = isTrue(json::get(*answer, "enabled"));
    notify(Area::Security);
    co_return m_security.twoFactorEnabled;
}

// Only starts the enrolment. `twoFactorEnabled` is left alone here and turns true once `verify2fa`
// has had a code accepted.
QCoro::Task<TwoFactorSetupResult> QuorvexController::setup2fa()
{
    TwoFactorSetupResult result;
    const rest::Operation operation = op("setup2fa", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/auth/2fa/setup")),
                                                  operation);
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        objectWrite(QStringLiteral("Could not start 2FA setup."), QStringLiteral("Unable to reach 2FA setup service."), true));
    result.error = outcome.error;
    // The body is dereferenced only after `done()`. The error above is copied whatever the
    // outcome.
    if (outcome.done())
        result.data = TotpSetupData::fromJson(*outcome.body);
    co_return result;
}

// Returns nothing on success and a text to show otherwise. The backup codes are not returned; they
// wait in `m_security` for `takeBackupCodes`.
QCoro::Task<std::optional<QString>> QuorvexController::verify2fa(QString code)
{
    // The length test and the request use the same reduced string, so what was typed is never sent
    // in its raw form.
    const QString digits = rest::digitsOnly(code);
    if (digits.size() != 6)
        co_return QStringLiteral("Enter a 6-digit authenticator code.");
    Json body = Json::object();
    body["code"] = json::str(digits);
    const rest::Operation operation = op("verify2fa", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/auth/2fa/verify")),
                                                  operation, json::dump(body));
    // Accepted by its status: two-step sign-in is on, even when the codes cannot be read.
    const bool accepted = reply.reached() && reply.response.status == 200;
    // Set before the body is examined, because the two can disagree: a 200 with an unreadable body
    // leaves the flag true, keeps the earlier `backupCodes`, notifies and still returns an error
    // text.
    if (accepted)
        m_security.twoFactorEnabled = true;
    // An empty success body is an empty object, as for setup.
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        objectWrite(QStringLiteral("Invalid 6-digit code."), QStringLiteral("Could not verify 2FA code right now."), true));
    if (!outcome.done()) {
        if (accepted)
            notify(Area::Security);
        co_return outcome.error;
    }
    // Cleared first, so the list holds this answer's codes alone and not those of an earlier
    // enrolment.
    m_security.backupCodes.clear();
    for (const auto& item : json::arrayAt(*outcome.body, "backup_codes"))
        m_security.backupCodes.append(json::textForm(item));
    notify(Area::Security);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> QuorvexController::disable2fa(QString code)
{
    const QString digits = rest::digitsOnly(code);
    if (digits.size() != 6)
        co_return QStringLiteral("Enter your current 6-digit code.");
    Json body = Json::object();
    body["code"] = json::str(digits);
    const rest::Operation operation = op("disable2fa", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/auth/2fa/disable")),
                                                  operation, json::dump(body));
    // With `RefusalObjectOrEmpty` the body of a success is not read, so its content cannot turn an
    // accepted request into an error.
    const rest::WriteOutcome outcome = rest::write(
        reply, operation,
        objectWrite(QStringLiteral("Could not disable 2FA."), QStringLiteral("Could not disable 2FA right now."), true,
                    rest::WriteRule::Body::RefusalObjectOrEmpty));
    if (!outcome.done())
        co_return outcome.error;
    // Lowered only after the server has accepted the code; a refused or unreachable request leaves
    // the flag as it was.
    m_security.twoFactorEnabled = false;
    notify(Area::Security);
    co_return std::nullopt;
}

// Hands the codes over once. The exchange empties the stored list, so a second call returns an
// empty list and sends no notification.
QStringList QuorvexController::takeBackupCodes()
{
    const QStringList codes = std::exchange(m_security.backupCodes, {});
    if (!codes.isEmpty())
        notify(Area::Security);
    return codes;
}

// The flag and the credentials go together: `login` falls back on the held credentials only while
// both are present, so dropping them ends the code round of a biometric sign-in.
void QuorvexController::clearPending2fa()
{
    m_session.pending2fa = false;
    forgetPending2faCredentials();
    notify(Area::Session);
}

// Drops the `failed` mark, so an empty list may mean no sessions or a failed read. Use
// `readActiveSessions` where the difference matters.
QCoro::Task<QList<ActiveDeviceSession>> QuorvexController::fetchActiveSessions()
{
    const ActiveSessionsRead read = co_await readActiveSessions();
    co_return read.sessions;
}

QCoro::Task<ActiveSessionsRead> QuorvexController::readActiveSessions()
{
    ActiveSessionsRead read;
    // The refresh token travels as an extra header on top of the usual ones, and the header is
    // left out when there is no user or no token.
    HttpHeaders headers = _headers();
    if (m_session.user && !m_session.user->refreshToken.isEmpty())
        headers.append(qMakePair(QByteArray("X-Refresh-Token"), m_session.user->refreshToken.toUtf8()));
    const rest::Operation operation = op("fetchActiveSessions", 6s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "GET", serviceUrl(QStringLiteral("/api/auth/sessions")),
                                                  operation);
    const std::optional<Json> answer = rest::readObject(reply, operation);
    // `failed` covers only an answer that could not be read as an object. An object whose
    // "sessions" is missing or is not an array yields an empty list without that mark.
    if (!answer) {
        read.failed = true;
        co_return read;
    }
    const Json* list = json::get(*answer, "sessions");
    if (!list || !list->is_array())
        co_return read;
    // Entries that are not objects are skipped, so the result can be shorter than the array
    // received.
    for (const auto& item : *list)
        if (item.is_object())
            read.sessions.append(ActiveDeviceSession::fromJson(item));
    co_return read;
}

// Returns the error text, if any. The list of sessions is not read again here, so a caller showing
// it has to refresh it.
QCoro::Task<std::optional<QString>> QuorvexController::revokeDeviceSession(QString id)
{
    // A session without an id would make the path the list of every session.
    if (id.isEmpty())
        co_return QStringLiteral("Could not revoke device.");
    // One path segment, whatever the id holds.
    const QString path = QStringLiteral("/api/auth/sessions/") + rest::pathSegment(id);
    const rest::Operation operation = op("revokeDeviceSession", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "DELETE", serviceUrl(path), operation);
    co_return rest::write(reply, operation,
                          objectWrite(QStringLiteral("Could not revoke device."),
                                      QStringLiteral("Unable to reach session service."), false,
                                      rest::WriteRule::Body::RefusalObjectOrEmpty))
        .error;
}

// Success and failure both come back as text to show, so the caller cannot tell them apart by
// type. An empty string means the reply was dropped or the controller went away.
QCoro::Task<QString> QuorvexController::revokeOtherDeviceSessions()
{
    QPointer<QuorvexController> self(this);
    // Copied before the request, since the session can change while it runs. When it is empty,
    // both the header and the body field are omitted and the body stays an empty object.
    const QString refresh = m_session.user ? m_session.user->refreshToken : QString();
    HttpHeaders headers = _headers();
    headers.append(qMakePair(QByteArray("X-Quorvex-Client"), QByteArray("mobile")));
    Json body = Json::object();
    if (!refresh.isEmpty()) {
        headers.append(qMakePair(QByteArray("X-Refresh-Token"), refresh.toUtf8()));
        body["current_refresh_token"] = json::str(refresh);
    }
    const rest::Operation operation = op("revokeOtherDeviceSessions", 6s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST",
                                                  serviceUrl(QStringLiteral("/api/auth/sessions/revoke-others")), operation,
                                                  json::dump(body));
    const rest::WriteOutcome outcome = rest::write(reply, operation,
                                                   objectWrite(QStringLiteral("Could not sign out other devices."),
                                                               QStringLiteral("Unable to sign out other devices right now.")));
    // This order matters: dropped first, then the error, and only then is the body dereferenced.
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    const Json answer = *outcome.body;
    const QString token = textAt(answer, "token");
    // The user is tested again because the session may have ended during the request; a new token
    // then has nobody to belong to and is ignored.
    if (!token.isEmpty() && m_session.user) {
        const AuthUser renewed = m_session.user->copyWithTokens(token);
        takeNewTokens(renewed);
        notify(Area::Session);
        co_await _persistUser(renewed);
        // The coroutine can outlive the controller. The QPointer becomes null when the controller
        // is destroyed, and members must not be touched after that.
        if (!self)
            co_return QString();
    }
    const Json* message = json::pick(answer, {"message"});
    if (message)
        co_return json::textForm(*message);
    co_return QStringLiteral("Signed out all other devices.");
}

QCoro::Task<std::optional<QString>> QuorvexController::changePassword(QString current, QString next)
{
    bool letter = false;
    bool digit = false;
    // Only ASCII letters and digits count towards the two requirements. An accented letter adds to
    // the length but does not serve as the letter.
    for (const QChar c : next) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letter = true;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
    }
    // "abcdefghi1" has ten characters and passes; "password1" has nine and fails. `size()` counts
    // UTF-16 units, so a character outside the basic plane counts as two.
    if (next.size() < 10 || !letter || !digit)
        co_return QStringLiteral("Password must be at least 10 characters with letters and numbers.");
    QPointer<QuorvexController> self(this);
    Json body = Json::object();
    body["current_password"] = json::str(current);
    body["new_password"] = json::str(next);
    const rest::Operation operation = op("changePassword", 8s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/auth/change-password")),
                                                  operation, json::dump(body));
    const rest::WriteOutcome outcome = rest::write(reply, operation,
                                                   objectWrite(QStringLiteral("Could not update password."),
                                                               QStringLiteral("Unable to reach password service right now.")));
    // If the session ended while the request ran, there is no user whose tokens or saved
    // credentials could be updated.
    if (!outcome.done() || !m_session.user)
        co_return outcome.error;
    const QString token = textAt(*outcome.body, "token");
    if (!token.isEmpty()) {
        const AuthUser renewed = m_session.user->copyWithTokens(token);
        takeNewTokens(renewed);
        co_await _persistUser(renewed);
        if (!self)
            co_return std::nullopt;
    }
    // Saved biometric credentials follow the new password, with or without a new token.
    const auto saved = co_await SecureStore::read(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return std::nullopt;
    // Only an existing entry is rewritten, so changing the password never creates a saved login
    // where there was none. The user is tested again because the awaits above may have outlasted
    // the session.
    if (saved && !saved->isEmpty() && m_session.user) {
        Json creds = Json::object();
        creds["email"] = json::str(m_session.user->email);
        creds["password"] = json::str(next);
        co_await SecureStore::write(QStringLiteral("quorvex_biometric_creds"), QString::fromUtf8(json::dump(creds)));
        if (!self)
            co_return std::nullopt;
    }
    notify(Area::Session);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> QuorvexController::deleteAccount(QString password)
{
    if (!m_session.user)
        co_return QStringLiteral("You are not signed in.");
    if (password.isEmpty())
        co_return QStringLiteral("Enter your password to confirm.");
    QPointer<QuorvexController> self(this);
    Json body = Json::object();
    body["password"] = json::str(password);
    const rest::Operation operation = op("deleteAccount", 15s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/auth/delete-account")),
                                                  operation, json::dump(body));
    // Built after the reply because its text carries the status: a 500 gives "Could not delete the
    // account (500)." A 401 or 403 replaces that with the password message.
    rest::WriteRule rule;
    rule.unreachable = QStringLiteral("Could not reach the server. Check your connection.");
    rule.refused = QStringLiteral("Could not delete the account (%1).").arg(reply.response.status);
    if (reply.response.status == 401 || reply.response.status == 403)
        rule.refused = QStringLiteral("Password is incorrect.");
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    if (!outcome.done())
        co_return outcome.error;
    QString notice = QStringLiteral("Your account was deleted.");
    // The rule keeps its default body mode, so a body is not taken for granted and the built-in
    // notice remains when there is none.
    if (outcome.body) {
        const Json* message = json::pick(*outcome.body, {"message"});
        if (message)
            notice = json::textForm(*message);
    }
    // The deleted account is forgotten before the sign-in screen appears: neither its
    // remembered texts nor its saved sign-in stay behind.
    const quint64 generation = m_core.sessionGeneration;
    forgetRemembered();
    m_session.hasSavedBiometricLogin = false;
    co_await SecureStore::remove(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return std::nullopt;
    // A session that ended meanwhile was not this one's to end: whoever signed in since stays.
    if (generation != m_core.sessionGeneration)
        co_return std::nullopt;
    // Runs the ordinary sign-out and leaves the notice in `m_session.sessionNotice`, where
    // `takeSessionNotice` picks it up.
    co_await logout(notice);
    co_return std::nullopt;
}

// True means go ahead. That is also the answer, without a prompt, when the setting is off or
// biometrics are unavailable.
QCoro::Task<bool> QuorvexController::verifySensitiveAction(QString reason)
{
    if (!m_lock.biometricSensitiveActions || !m_biometricAuth.available())
        co_return true;
    // No member is used after this await, so no QPointer guard is needed here.
    const bool passed = co_await m_biometricAuth.authenticate(reason);
    co_return passed;
}

} // namespace quorvex
