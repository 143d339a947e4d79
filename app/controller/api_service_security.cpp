// Two-step sign-in, signed-in devices, password change, account deletion and the
// biometric confirmation of sensitive actions.

#include "controller/api_service.h"

#include "config/timing.h"
#include "services/preferences.h"
#include "services/rest_path.h"
#include "services/secure_store.h"
#include "services/session_client.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// An empty body reads as an empty object; anything else must be an object.
std::optional<Json> objectOrEmpty(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return Json::object();
    return json::parseObject(body);
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

} // namespace

void QuorvexController::_startTwoFactorStatusRead() { fetch2faStatus(); }

QCoro::Task<bool> QuorvexController::fetch2faStatus()
{
    if (!m_session.user)
        co_return m_security.twoFactorEnabled;
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_core.sessionGeneration;
    const auto response = co_await _api()->get(_url(QStringLiteral("/api/auth/2fa/status")), _headers(),
                                               Timing::scaled(5s));
    if (!self)
        co_return false;
    if (generation != m_core.sessionGeneration || !response.ok() || response.status != 200)
        co_return m_security.twoFactorEnabled;
    const auto answer = json::parseObject(response.body);
    if (!answer)
        co_return m_security.twoFactorEnabled;
    m_security.twoFactorEnabled = _isTrue(json::get(*answer, "enabled"));
    _notify(Area::Security);
    co_return m_security.twoFactorEnabled;
}

QCoro::Task<TwoFactorSetupResult> QuorvexController::setup2fa()
{
    TwoFactorSetupResult result;
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/2fa/setup")), _headers(), QByteArray(),
                                                Timing::scaled(6s));
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer) {
        result.error = QStringLiteral("Unable to reach 2FA setup service.");
        co_return result;
    }
    if (response.status == 200) {
        result.data = TotpSetupData::fromJson(*answer);
        co_return result;
    }
    const QString error = _textAt(*answer, "error");
    result.error = json::pick(*answer, {"error"}) ? error : QStringLiteral("Could not start 2FA setup.");
    co_return result;
}

QCoro::Task<std::optional<QString>> QuorvexController::verify2fa(QString code)
{
    const QString digits = rest::digitsOnly(code);
    if (digits.size() != 6)
        co_return QStringLiteral("Enter a 6-digit authenticator code.");
    QPointer<QuorvexController> self(this);
    Json body = Json::object();
    body["code"] = json::str(digits);
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/2fa/verify")), _headers(),
                                                json::dump(body), Timing::scaled(6s));
    if (!self)
        co_return std::nullopt;
    // An empty success body is an empty object, as for setup.
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer)
        co_return QStringLiteral("Could not verify 2FA code right now.");
    if (response.status != 200) {
        const Json* error = json::pick(*answer, {"error"});
        if (error)
            co_return json::textForm(*error);
        co_return QStringLiteral("Invalid 6-digit code.");
    }
    m_security.twoFactorEnabled = true;
    m_security.backupCodes.clear();
    for (const auto& item : json::arrayAt(*answer, "backup_codes"))
        m_security.backupCodes.append(json::textForm(item));
    _notify(Area::Security);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> QuorvexController::disable2fa(QString code)
{
    const QString digits = rest::digitsOnly(code);
    if (digits.size() != 6)
        co_return QStringLiteral("Enter your current 6-digit code.");
    QPointer<QuorvexController> self(this);
    Json body = Json::object();
    body["code"] = json::str(digits);
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/2fa/disable")), _headers(),
                                                json::dump(body), Timing::scaled(6s));
    if (!self)
        co_return std::nullopt;
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer)
        co_return QStringLiteral("Could not disable 2FA right now.");
    if (response.status != 200) {
        const Json* error = json::pick(*answer, {"error"});
        if (error)
            co_return json::textForm(*error);
        co_return QStringLiteral("Could not disable 2FA.");
    }
    m_security.twoFactorEnabled = false;
    _notify(Area::Security);
    co_return std::nullopt;
}

void QuorvexController::clearPending2fa()
{
    m_session.pending2fa = false;
    _forgetPending2faCredentials();
    _notify(Area::Session);
}

QCoro::Task<QList<ActiveDeviceSession>> QuorvexController::fetchActiveSessions()
{
    QList<ActiveDeviceSession> sessions;
    HttpHeaders headers = _headers();
    if (m_session.user && !m_session.user->refreshToken.isEmpty())
        headers.append(qMakePair(QByteArray("X-Refresh-Token"), m_session.user->refreshToken.toUtf8()));
    const auto response = co_await _api()->get(_url(QStringLiteral("/api/auth/sessions")), headers,
                                               Timing::scaled(6s));
    if (!response.ok() || response.status != 200)
        co_return sessions;
    const auto answer = json::parseObject(response.body);
    if (!answer)
        co_return sessions;
    const Json* list = json::get(*answer, "sessions");
    if (!list || !list->is_array())
        co_return sessions;
    for (const auto& item : *list)
        if (item.is_object())
            sessions.append(ActiveDeviceSession::fromJson(item));
    co_return sessions;
}

QCoro::Task<std::optional<QString>> QuorvexController::revokeDeviceSession(QString id)
{
    // One path segment, whatever the id holds.
    const QString path = QStringLiteral("/api/auth/sessions/") + rest::pathSegment(id);
    const auto response = co_await _api()->del(_url(path), _headers(), QByteArray(), Timing::scaled(6s));
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer)
        co_return QStringLiteral("Unable to reach session service.");
    if (isSuccess(response.status))
        co_return std::nullopt;
    const Json* error = json::pick(*answer, {"error"});
    if (error)
        co_return json::textForm(*error);
    co_return QStringLiteral("Could not revoke device.");
}

QCoro::Task<QString> QuorvexController::revokeOtherDeviceSessions()
{
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_core.sessionGeneration;
    const QString refresh = m_session.user ? m_session.user->refreshToken : QString();
    HttpHeaders headers = _headers();
    headers.append(qMakePair(QByteArray("X-Quorvex-Client"), QByteArray("mobile")));
    Json body = Json::object();
    if (!refresh.isEmpty()) {
        headers.append(qMakePair(QByteArray("X-Refresh-Token"), refresh.toUtf8()));
        body["current_refresh_token"] = json::str(refresh);
    }
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/sessions/revoke-others")), headers,
                                                json::dump(body), Timing::scaled(6s));
    if (!self)
        co_return QString();
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer)
        co_return QStringLiteral("Unable to sign out other devices right now.");
    if (!isSuccess(response.status)) {
        const Json* error = json::pick(*answer, {"error"});
        if (error)
            co_return json::textForm(*error);
        co_return QStringLiteral("Could not sign out other devices.");
    }
    const QString token = _textAt(*answer, "token");
    if (!token.isEmpty() && m_session.user && generation == m_core.sessionGeneration) {
        const AuthUser renewed = m_session.user->copyWithTokens(token);
        m_session.user = renewed;
        _notify(Area::Session);
        co_await _persistUser(renewed);
        if (!self)
            co_return QString();
    }
    const Json* message = json::pick(*answer, {"message"});
    if (message)
        co_return json::textForm(*message);
    co_return QStringLiteral("Signed out all other devices.");
}

QCoro::Task<std::optional<QString>> QuorvexController::changePassword(QString current, QString next)
{
    bool letter = false;
    bool digit = false;
    for (const QChar c : next) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letter = true;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
    }
    if (next.size() < 10 || !letter || !digit)
        co_return QStringLiteral("Password must be at least 10 characters with letters and numbers.");
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_core.sessionGeneration;
    Json body = Json::object();
    body["current_password"] = json::str(current);
    body["new_password"] = json::str(next);
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/change-password")), _headers(),
                                                json::dump(body), Timing::scaled(8s));
    if (!self)
        co_return std::nullopt;
    const auto answer = objectOrEmpty(response.body);
    if (!response.ok() || !answer)
        co_return QStringLiteral("Unable to reach password service right now.");
    if (!isSuccess(response.status)) {
        const Json* error = json::pick(*answer, {"error"});
        if (error)
            co_return json::textForm(*error);
        co_return QStringLiteral("Could not update password.");
    }
    if (generation != m_core.sessionGeneration || !m_session.user)
        co_return std::nullopt;
    const QString token = _textAt(*answer, "token");
    if (!token.isEmpty()) {
        const AuthUser renewed = m_session.user->copyWithTokens(token);
        m_session.user = renewed;
        co_await _persistUser(renewed);
        if (!self)
            co_return std::nullopt;
    }
    // Saved biometric credentials follow the new password, with or without a new token.
    const auto saved = co_await SecureStore::read(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return std::nullopt;
    if (saved && !saved->isEmpty() && m_session.user) {
        Json creds = Json::object();
        creds["email"] = json::str(m_session.user->email);
        creds["password"] = json::str(next);
        co_await SecureStore::write(QStringLiteral("quorvex_biometric_creds"), QString::fromUtf8(json::dump(creds)));
        if (!self)
            co_return std::nullopt;
    }
    _notify(Area::Session);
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
    const auto response = co_await _api()->post(_url(QStringLiteral("/api/auth/delete-account")), _headers(),
                                                json::dump(body), Timing::scaled(15s));
    if (!self)
        co_return std::nullopt;
    if (!response.ok())
        co_return QStringLiteral("Could not reach the server. Check your connection.");
    if (response.status == 401 || response.status == 403)
        co_return _extractErrorMessage(response, QStringLiteral("Password is incorrect."));
    if (!isSuccess(response.status))
        co_return _extractErrorMessage(response, QStringLiteral("Could not delete the account (")
                                                     + QString::number(response.status) + QStringLiteral(")."));
    QString notice = QStringLiteral("Your account was deleted.");
    const auto answer = json::parseObject(response.body);
    if (answer) {
        const Json* message = json::pick(*answer, {"message"});
        if (message)
            notice = json::textForm(*message);
    }
    co_await logout(notice);
    if (!self)
        co_return std::nullopt;
    // A deleted account leaves neither its password nor its remembered texts behind.
    co_await SecureStore::remove(QStringLiteral("quorvex_biometric_creds"));
    if (!self)
        co_return std::nullopt;
    QSettings& prefs = Preferences::store();
    prefs.remove(QStringLiteral("quorvex_remembered_email"));
    prefs.remove(QStringLiteral("quorvex_remembered_logo_url"));
    prefs.remove(QStringLiteral("quorvex_remembered_company"));
    Preferences::sync();
    m_session.rememberedEmail.clear();
    m_session.rememberedLogoUrl.clear();
    m_session.rememberedCompany.clear();
    m_session.hasSavedBiometricLogin = false;
    _notify(Area::Session);
    co_return std::nullopt;
}

QCoro::Task<bool> QuorvexController::verifySensitiveAction(QString reason)
{
    if (!m_lock.biometricSensitiveActions || !m_biometricAuth.available())
        co_return true;
    const bool passed = co_await m_biometricAuth.authenticate(reason);
    co_return passed;
}

} // namespace quorvex
