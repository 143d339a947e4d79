// Sign-in, sign-out, company sign-up, password reset and the restore of a saved session.

#include "controller/api_service.h"

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"

#include "services/rest_path.h"
#include "services/preferences.h"
#include "services/realtime_socket_io.h"
#include "services/secure_store.h"
#include "services/session_client.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// The sign-in answer's "error", as the reply path shows a service's text; empty when none.
QString signInErrorText(const Json& answer, int status)
{
    const Json* error = json::get(answer, "error");
    // An explicit JSON null counts as no error, so the callers fall back on their own wording.
    return error && !error->is_null() ? rest::errorTextOf(*error, status) : QString();
}

const QString kUserKey = QStringLiteral("quorvex_user");
// The password change and account deletion spell this key out as a literal, so a new value has to
// be applied there too.
const QString kBiometricCredsKey = QStringLiteral("quorvex_biometric_creds");
const QString kOffline = QStringLiteral("Could not reach the server. Check your connection.");
const QString kNoSession = QStringLiteral("The server did not return a session. Please try again.");

// The signed-in user of a sign-in answer: its "user" object (or the whole answer), live,
// with the answer's tokens. Nothing when the answer carries no access token.
std::optional<AuthUser> sessionUserFrom(const Json& answer)
{
    const QString token = textAt(answer, "token");
    if (token.isEmpty())
        return std::nullopt;
    const Json* userObject = json::get(answer, "user");
    // Only the profile fields come from the nested object. Both tokens are read from the top level
    // of the answer, even when "user" is present.
    const Json& source = (userObject && userObject->is_object()) ? *userObject : answer;
    return AuthUser::fromJson(source, true, token, textAt(answer, "refresh_token"));
}

} // namespace

// Relies on a flag in memory, not on the store. `loginWithBiometrics` clears the flag when it
// finds the entry gone, which withdraws the offer.
bool QuorvexController::canOfferBiometricSignIn() const
{
    return m_session.hasSavedBiometricLogin && m_biometricAuth.available();
}

// The caller notifies: this touches the session, core, sip and startup areas.
void QuorvexController::establishSession(const AuthUser& user)
{
    // Comes first, so work begun for the previous session finds a different generation before the
    // new user is in place. Nothing here suspends, so no other code on this thread sees a
    // half-made session.
    startSessionGeneration();
    m_session.user = user;
    m_core.gatewayHealthy = true;
    m_sip.registeredExtension = user.extensionNumber;
    m_startup.selectedTab = 0;
}

void QuorvexController::forgetPending2faCredentials() { m_session.pending2faCredentials.reset(); }

// Changes the copy in memory and the stored one together; `forgetRemembered` must cover the same
// three values.
void QuorvexController::remember(const QString& email, const QString& logoUrl, const QString& company)
{
    m_session.rememberedEmail = email;
    m_session.rememberedLogoUrl = logoUrl;
    m_session.rememberedCompany = company;
    QSettings& prefs = Preferences::store();
    prefs.setValue(QStringLiteral("quorvex_remembered_email"), email);
    prefs.setValue(QStringLiteral("quorvex_remembered_logo_url"), logoUrl);
    prefs.setValue(QStringLiteral("quorvex_remembered_company"), company);
    Preferences::sync();
}

void QuorvexController::forgetRemembered()
{
    m_session.rememberedEmail.clear();
    m_session.rememberedLogoUrl.clear();
    m_session.rememberedCompany.clear();
    QSettings& prefs = Preferences::store();
    prefs.remove(QStringLiteral("quorvex_remembered_email"));
    prefs.remove(QStringLiteral("quorvex_remembered_logo_url"));
    prefs.remove(QStringLiteral("quorvex_remembered_company"));
    Preferences::sync();
}

void QuorvexController::rememberSignedInUser()
{
    // As a password sign-in remembers (its typed e-mail aside), without saving a password.
    if (!m_session.user)
        return;
    // With the choice off this is not a plain skip: it erases what an earlier sign-in left, which
    // may belong to another account.
    if (m_session.keepSignedIn)
        remember(m_session.user->email, m_session.user->logoUrl, m_session.user->tenantName);
    else
        forgetRemembered();
}

// Tidies the input, fills in held credentials for a code round and leaves the request to
// `loginRequest`. No text in return does not by itself mean signed in; see there.
QCoro::Task<std::optional<QString>> QuorvexController::login(QString email, QString password, bool keepSignedIn,
                                                                  std::optional<QString> totpCode)
{
    email = email.trimmed().toLower();
    // The password is sent exactly as typed: an edge space is part of it.
    const QString code = rest::digitsOnly(totpCode.value_or(QString()));
    // The empty password marks this case: after a biometric sign-in that asked for a code, the
    // screen has only the code to give. A typed password takes precedence over the held one.
    if (m_session.pending2fa && m_session.pending2faCredentials && password.isEmpty() && !code.isEmpty()) {
        // The code round of a biometric sign-in: the saved credentials were never on screen.
        email = m_session.pending2faCredentials->first;
        password = m_session.pending2faCredentials->second;
    }
    // The trimmed copy serves this test alone. A password of three spaces is rejected here, while
    // " abc " goes out with both of its spaces.
    if (email.isEmpty() || password.trimmed().isEmpty())
        co_return QStringLiteral("Please enter both email and password.");
    auto result = co_await loginRequest(email, password, keepSignedIn, code);
    co_return result;
}

// An empty result has three meanings: signed in, a code is wanted (`pending2fa` is set), or the
// reply was dropped. A caller has to look at the session state to tell them apart.
QCoro::Task<std::optional<QString>> QuorvexController::loginRequest(QString email, QString password,
                                                                     bool keepSignedIn, QString totpCode)
{
    QPointer<QuorvexController> self(this);
    // Stored before the request, so the choice stays changed even when the sign-in fails.
    m_session.keepSignedIn = keepSignedIn;

    Json body = Json::object();
    body["email"] = json::str(email);
    body["password"] = json::str(password);
    if (!totpCode.isEmpty())
        body["totp_code"] = json::str(totpCode);
    // Built by hand instead of with `_headers()`, because a sign-in does not depend on a current
    // session's access token.
    const HttpHeaders headers{{"Content-Type", "application/json"}, {"X-Quorvex-Client", "mobile"}};
    const rest::Operation operation = op("login", 6s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST", serviceUrl(QStringLiteral("/api/auth/login")),
                                                  operation, json::dump(body));
    if (reply.dropped)
        co_return std::nullopt;

    const HttpResponse& response = reply.response;
    const auto answer = json::parseObject(response.body);
    if (!rest::readSucceeded(response))
        rest::logFailure(operation, response);
    // `ok()` means here that an answer arrived, not that it was favourable: a 401 passes and is
    // handled below. A 200 whose body is not an object stops here, whereas an unreadable 401 goes
    // on and gets the built-in text.
    if (!response.ok() || (response.status == 200 && !answer)) {
        m_core.gatewayHealthy = false;
        notify(Area::Core);
        // A service that answered was reached: what it sent could not be read.
        if (response.ok())
            co_return QStringLiteral("The service at ") + m_core.baseUrl
                + QStringLiteral(" answered with something unreadable. Check gateway URL.");
        co_return QStringLiteral("Unable to reach ") + m_core.baseUrl + QStringLiteral(". Check gateway URL or network.");
    }
    if (response.status == 401) {
        const QString error = answer ? signInErrorText(*answer, response.status) : QString();
        if (!error.isEmpty())
            co_return error;
        co_return QStringLiteral("Invalid email or password on ") + serviceHost() + QStringLiteral(".");
    }
    // The service's own text wins; the status is shown only when it sent none. A 503 without an
    // error text gives "Authentication error (503) from" and the base URL.
    if (response.status != 200) {
        const QString error = answer ? signInErrorText(*answer, response.status) : QString();
        if (!error.isEmpty())
            co_return error;
        co_return QStringLiteral("Authentication error (") + QString::number(response.status) + QStringLiteral(") from ")
            + m_core.baseUrl + QStringLiteral(".");
    }

    // `answer` holds a value here, since a 200 without one has returned above. No session is set
    // up at this point: the caller asks for the code and calls `login` again with it.
    if (isTrue(json::get(*answer, "requires_2fa"))) {
        m_session.pending2fa = true;
        notify(Area::Session);
        co_return std::nullopt;
    }
    const auto signedIn = sessionUserFrom(*answer);
    if (!signedIn)
        co_return kNoSession;

    // Reached only with a usable session. A refused code returns earlier and leaves the flag and
    // any held credentials in place, so the next code can be tried without starting over.
    m_session.pending2fa = false;
    forgetPending2faCredentials();
    establishSession(*signedIn);
    m_lock.appLocked = false;
    // Read after `establishSession`, so it names this sign-in's own session and not the one before
    // it.
    const quint64 generation = m_core.sessionGeneration;

    Preferences::store().setValue(QStringLiteral("quorvex_keep_signed_in"), m_session.keepSignedIn);
    if (m_session.keepSignedIn) {
        // The address as typed and normalised is remembered, not the one in the answer. The saved
        // credentials below use the same form.
        remember(email, signedIn->logoUrl, signedIn->tenantName);
        co_await _persistUser(*signedIn);
        if (!self)
            co_return std::nullopt;
        Json creds = Json::object();
        creds["email"] = json::str(email);
        creds["password"] = json::str(password);
        co_await SecureStore::write(kBiometricCredsKey, QString::fromUtf8(json::dump(creds)));
        if (!self)
            co_return std::nullopt;
        // Raised only after the credentials have been through the store, so the biometric offer
        // does not come before the entry it needs.
        m_session.hasSavedBiometricLogin = true;
    } else {
        // Choosing not to stay signed in also removes what an earlier sign-in stored: the
        // remembered texts, the user and the biometric credentials.
        forgetRemembered();
        co_await SecureStore::remove(kUserKey);
        if (!self)
            co_return std::nullopt;
        co_await SecureStore::remove(kBiometricCredsKey);
        if (!self)
            co_return std::nullopt;
        m_session.hasSavedBiometricLogin = false;
    }

    // A sign-out or another sign-in may have happened during the store work above. The generation
    // then differs, and neither read is started on behalf of a session that is over.
    if (generation == m_core.sessionGeneration) {
        refreshAllData();
        startTwoFactorStatusRead();
    }
    // One notification for the whole switch: the first four areas are those `establishSession`
    // touched, and the lock area is for `appLocked`.
    notify({Area::Session, Area::Core, Area::Sip, Area::Startup, Area::Lock});
    co_return std::nullopt;
}

// Accepts a URL with the scheme quorvex and the host qr, whose query carries the one-time token as
// `t` and the server's host as `h`. All checks come before the request, so a code that fails them
// is never sent.
QCoro::Task<std::optional<QString>> QuorvexController::loginWithQr(QString text)
{
    // Strict mode makes malformed text an invalid URL instead of repairing it. A token of 19
    // characters is refused below, one of 20 passes.
    const QUrl uri(text.trimmed(), QUrl::StrictMode);
    const QUrlQuery query(uri);
    const QString oneTimeToken = query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded);
    if (!uri.isValid() || uri.scheme() != QLatin1String("quorvex") || uri.host() != QLatin1String("qr")
        || oneTimeToken.size() < 20)
        co_return QStringLiteral("That is not a Quorvex sign-in code.");
    // Both sides are lowered, so letter case does not matter. A missing `h` reads as an empty
    // string and does not match a named host.
    const QString host = query.queryItemValue(QStringLiteral("h"), QUrl::FullyDecoded).toLower();
    if (host != serviceHost().toLower())
        co_return QStringLiteral("This code is for a different Quorvex server.");

    QPointer<QuorvexController> self(this);
    Json body = Json::object();
    body["token"] = json::str(oneTimeToken);
    const HttpHeaders headers{{"Content-Type", "application/json"}};
    const rest::Operation operation = op("loginWithQr", 10s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST", serviceUrl(QStringLiteral("/api/auth/qr-login")),
                                                  operation, json::dump(body));
    rest::WriteRule rule;
    rule.refused = QStringLiteral("This code has expired. Create a new one.");
    rule.unreachable = kOffline;
    rule.only200 = true;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    if (!outcome.done())
        co_return outcome.error;
    // This rule does not set a body mode, so `done()` is not taken as a promise that there is a
    // body to dereference.
    if (!outcome.body)
        co_return kOffline;
    const auto signedIn = sessionUserFrom(*outcome.body);
    if (!signedIn)
        co_return kNoSession;

    establishSession(*signedIn);
    // Has to follow `establishSession`, because it reads the user from the session. A code carries
    // no keep-signed-in choice, so the one already held decides.
    rememberSignedInUser();
    const quint64 generation = m_core.sessionGeneration;
    co_await _persistUser(*signedIn);
    if (!self)
        co_return std::nullopt;
    if (generation == m_core.sessionGeneration)
        refreshAllData();
    notify({Area::Session, Area::Core, Area::Sip, Area::Startup});
    co_return std::nullopt;
}

// Reads the value before resetting it, so a scanned code is handed out once. It sends no
// notification.
QVariant QuorvexController::takePendingQr()
{
    const QVariant value = pendingQrValue();
    m_session.pendingQr.reset();
    return value;
}

QCoro::Task<std::optional<QString>> QuorvexController::loginWithBiometrics()
{
    QPointer<QuorvexController> self(this);
    const auto saved = co_await SecureStore::read(kBiometricCredsKey);
    if (!self)
        co_return std::nullopt;
    // The store has the last word over the flag. Lowering it here makes `canOfferBiometricSignIn`
    // false from now on, and no prompt is shown when there is nothing to sign in with.
    if (!saved || saved->isEmpty()) {
        m_session.hasSavedBiometricLogin = false;
        notify(Area::Session);
        co_return QStringLiteral("No saved login found — sign in once with \"Keep me signed in\" checked.");
    }
    const QString label = m_biometricAuth.friendlyLabel();
    const bool passed = co_await m_biometricAuth.authenticate(QStringLiteral("Sign in to Quorvex with ") + label);
    // The prompt can stay open for long, so the controller is tested again before the label is
    // read from it.
    if (!self)
        co_return std::nullopt;
    if (!passed)
        co_return m_biometricAuth.friendlyLabel() + QStringLiteral(" verification was cancelled.");

    const auto creds = json::parseObject(saved->toUtf8());
    if (!creds)
        co_return QStringLiteral("Could not read saved login. Please sign in with email and password.");
    const QString email = textAt(*creds, "email");
    const QString password = textAt(*creds, "password");
    if (email.isEmpty() || password.isEmpty())
        co_return QStringLiteral("Saved credentials incomplete. Please sign in with email and password.");

    // Goes through the normal password path with the keep choice on, so a full sign-in also
    // rewrites the saved entry.
    const auto result = co_await login(email, password, true);
    if (!self)
        co_return result;
    // No error together with `pending2fa` means that a code is wanted. The pair is held in memory
    // so that `login` can be called with an empty password and the code; the e-mail is normalised
    // the way `login` does it.
    if (!result && m_session.pending2fa)
        m_session.pending2faCredentials = std::make_pair(email.trimmed().toLower(), password);
    co_return result;
}

// Ends in one of three ways: an error, an account that cannot be signed in yet (a message without
// `signedIn`), or a live session with `signedIn` set.
QCoro::Task<SignUpResult> QuorvexController::registerCompanyWithPlan(QString adminName, QString companyName,
                                                                          QString targetCountry, QString adminEmail,
                                                                          int extensions, QString password,
                                                                          QString planPackage)
{
    QPointer<QuorvexController> self(this);
    SignUpResult result;
    Json body = Json::object();
    body["company_name"] = json::str(companyName.trimmed());
    body["admin_name"] = json::str(adminName.trimmed());
    body["admin_email"] = json::str(adminEmail.trimmed().toLower());
    // Sent as typed, like every password.
    body["admin_password"] = json::str(password);
    body["plan_package"] = json::str(planPackage);
    body["target_country"] = json::str(targetCountry);
    body["billing_type"] = "prepaid";
    body["series_start"] = 1001;
    // The range starts at 1001 and includes its end: 5 extensions give 1001 to 1005. The clamp
    // turns 0 into 1, ending at 1001, and 500 into 100, ending at 1100.
    body["series_end"] = 1000 + std::clamp(extensions, 1, 100);
    const HttpHeaders headers{{"Content-Type", "application/json"}};
    const rest::Operation operation = op("registerCompanyWithPlan", 12s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST",
                                                  serviceUrl(QStringLiteral("/api/tenants/register-with-series")), operation,
                                                  json::dump(body));
    rest::WriteRule rule;
    rule.refused = QStringLiteral("Signup failed (%1).").arg(reply.response.status);
    rule.unreachable = QStringLiteral("Unable to reach ") + m_core.baseUrl + QStringLiteral(" for signup.");
    // Stricter than the other sign-in calls: an object is asked for, which is what lets the body
    // be dereferenced after `done()`.
    rule.body = rest::WriteRule::Body::Object;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    if (!outcome.done()) {
        result.error = outcome.error;
        co_return result;
    }
    const Json& answer = *outcome.body;
    // Points into the body held by `outcome`. That lives as long as this coroutine, so the text
    // can still be read after the await further down.
    const Json* message = json::pick(answer, {"message"});
    const QString token = textAt(answer, "token");
    const Json* userObject = json::get(answer, "user");
    // Any one of these rules out a session: verification still to come, no access token, or no
    // user object. The account exists all the same, so this is reported as a message and not as an
    // error.
    if (isTrue(json::get(answer, "verification_required")) || token.isEmpty() || !userObject
        || !userObject->is_object()) {
        if (message)
            result.message = json::textForm(*message);
        else
            result.message = QStringLiteral("Account created! Check email to verify then sign in.");
        co_return result;
    }

    // The refresh token may come at the top level or inside the user object.
    const Json* refresh = json::pick(answer, {"refresh_token"});
    QString refreshToken;
    if (refresh)
        refreshToken = json::textForm(*refresh);
    else
        refreshToken = textAt(*userObject, "refresh_token");
    const AuthUser signedIn = AuthUser::fromJson(*userObject, true, token, refreshToken);
    // The same order as for a code sign-in: session first, then the remembered texts that read
    // from it, then the generation that guards the refresh after the await.
    establishSession(signedIn);
    rememberSignedInUser();
    const quint64 generation = m_core.sessionGeneration;
    co_await _persistUser(signedIn);
    if (!self)
        co_return result;
    if (generation == m_core.sessionGeneration)
        refreshAllData();
    notify({Area::Session, Area::Core, Area::Sip, Area::Startup});
    if (message)
        result.message = json::textForm(*message);
    else
        result.message = QStringLiteral("Company workspace ready.");
    result.signedIn = true;
    co_return result;
}

// Other refusals, such as a 404, return nothing just as a success does; only 429 and the 5xx range
// produce a text of their own.
QCoro::Task<std::optional<QString>> QuorvexController::requestPasswordReset(QString email)
{
    email = email.trimmed().toLower();
    // Asks for one @ with text on both sides, a dot with text around it after the @, and no white
    // space. It tests the shape only. Being static, it is built once, on the first valid use of
    // this function.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!pattern.match(email).hasMatch())
        co_return QStringLiteral("Enter the email address you sign in with.");
    Json body = Json::object();
    body["email"] = json::str(email);
    const HttpHeaders headers{{"Content-Type", "application/json"}};
    const rest::Operation operation = op("requestPasswordReset", 10s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST", serviceUrl(QStringLiteral("/api/auth/forgot")),
                                                  operation, json::dump(body));
    if (reply.dropped)
        co_return std::nullopt;
    const HttpResponse& response = reply.response;
    if (!rest::writeSucceeded(response))
        rest::logFailure(operation, response);
    if (!response.ok())
        co_return kOffline;
    if (response.status == 429)
        co_return QStringLiteral("Too many requests. Please wait a few minutes and try again.");
    if (response.status >= 500)
        co_return QStringLiteral("The server could not send the email right now. Try again later.");
    co_return std::nullopt;
}

// Everything up to the first await runs without suspending: calls and sockets are stopped, the
// state is cleared and every area is told. The stored copies are removed afterwards, so the screen
// does not wait for the store.
QCoro::Task<void> QuorvexController::logout(std::optional<QString> reason)
{
    QPointer<QuorvexController> self(this);
    cancelCallTimers();
    stopRinging();

    // The server is told only when there is a session to end; without a user the local clean-up
    // still runs. The body stays an empty object when there is no refresh token.
    if (m_session.user) {
        // Taken now, while they still carry the access token; neither answer is awaited.
        const HttpHeaders headers = _headers();
        Json body = Json::object();
        if (!m_session.user->refreshToken.isEmpty())
            body["refresh_token"] = json::str(m_session.user->refreshToken);
        _api()->del(serviceUrl(QStringLiteral("/api/mobile/push-token")), headers);
        _api()->post(serviceUrl(QStringLiteral("/api/auth/logout")), headers, json::dump(body));
    }

    resetNativeCalls();
    clearPendingSipWake();
    disconnectSip();
    m_realtimeSocket->disconnect();

    // A call still held or in progress ends with the session: the display may sleep again.
    if (m_call->activeCall() || m_call->heldCall())
        displayWakeLock().disable();
    _clearSessionState();
    // Set after the clearing, so the reset of `m_session` cannot wipe the reason before it is
    // shown.
    m_session.sessionNotice = reason;
    notifyEveryArea(); // every area's session fields were reset

    // Taken after `_clearSessionState`, which has itself started a new generation. A later
    // difference therefore points to something newer than this sign-out, such as a fresh sign-in.
    const quint64 generation = m_core.sessionGeneration;
    co_await SecureStore::remove(kUserKey);
    // A sign-in that came meanwhile keeps what it stored.
    if (!self || generation != m_core.sessionGeneration)
        co_return;
    // The generation is compared again after this removal too, so a sign-in arriving between the
    // two steps keeps its active profile choice.
    co_await SecureStore::remove(QStringLiteral("quorvex_sip_profiles"));
    if (!self || generation != m_core.sessionGeneration)
        co_return;
    Preferences::store().remove(QStringLiteral("quorvex_active_sip_profile_id"));
    Preferences::sync();
}


void QuorvexController::_clearSessionState()
{
    // Starts the new generation before any field is reset, so work still waiting on the old
    // session can recognise that it is out of date.
    startSessionGeneration();
    // Each area's state says what of it ends with the session.
    m_core.endSession();
    m_startup.endSession();
    m_session.endSession();
    m_security.endSession();
    m_lock.endSession();
    m_sip.endSession();
    m_call->endSession();
    m_calls.endSession();
    m_callOps.endSession();
    m_network.endSession();
    m_dialling.endSession();
    m_realtime.endSession();
    m_admin->endSession();
    m_liveOps->endSession();
    m_directory.endSession();
    // Has to follow `m_directory.endSession()`, since it passes on the features as that reset left
    // them.
    setOwnFeatures(m_directory.features); // the engine's call waiting follows
    m_billing->endSession();
    m_ai->endSession();
}

// Shows a notice once: the value is read first, then dropped, and a later call returns an empty
// QVariant.
QVariant QuorvexController::takeSessionNotice()
{
    const QVariant value = sessionNoticeValue();
    m_session.sessionNotice.reset();
    return value;
}

// Switching off leaves the current session running and removes only what would bring it back
// later. Switching on saves the user but no biometric credentials, because the password is not
// known here.
QCoro::Task<void> QuorvexController::setKeepSignedIn(bool on)
{
    QPointer<QuorvexController> self(this);
    m_session.keepSignedIn = on;
    notify(Area::Session);

    Preferences::store().setValue(QStringLiteral("quorvex_keep_signed_in"), on);
    // The user is copied before the await, so what is saved does not depend on later changes to
    // the session.
    if (on && m_session.user) {
        const AuthUser current = *m_session.user;
        rememberSignedInUser();
        co_await _persistUser(current);
        if (!self)
            co_return;
    } else if (!on) {
        forgetRemembered();
        co_await SecureStore::remove(kUserKey);
        if (!self)
            co_return;
        co_await SecureStore::remove(kBiometricCredsKey);
        if (!self)
            co_return;
        m_session.hasSavedBiometricLogin = false;
    } else {
        // On without a user: the other two branches sync through `remember` or `forgetRemembered`,
        // so the preference set above needs its own sync here.
        Preferences::sync();
    }
    notify(Area::Session);
}

// Leads to a restored session, with a renewal first if the access token has expired, or to a plain
// check of the gateway for the sign-in screen.
QCoro::Task<void> QuorvexController::restoreSession()
{
    QPointer<QuorvexController> self(this);
    _setStage(QStringLiteral("Restoring your session…"));

    std::optional<QString> stored;
    // With the choice off the stored user is not even read, and `stored` stays empty, which takes
    // the path below.
    if (m_session.keepSignedIn) {
        stored = co_await SecureStore::read(kUserKey);
        if (!self)
            co_return;
    }
    if (!stored || stored->isEmpty()) {
        _setStage(QStringLiteral("Connecting to Quorvex…"));
        co_await checkGatewayHealth();
        co_return;
    }
    const auto decoded = json::parseObject(stored->toUtf8());
    if (!decoded)
        co_return; // unreadable: the rest of start-up is skipped, the stored copy stays
    const AuthUser restored = AuthUser::fromStored(*decoded);

    // An unexpired token is used as it is. An expired or missing one still leaves a way back if
    // the stored user has a refresh token.
    bool usable = restored.isLiveServer && !restored.token.isEmpty() && !_isJwtExpired(restored.token);
    if (!usable && restored.isLiveServer && !restored.refreshToken.isEmpty()) {
        _setStage(QStringLiteral("Renewing secure session…"));
        startSessionGeneration();
        // The stored user is put in place before it is known to be valid, because
        // `_refreshSession` takes no argument and works on the current session. If the renewal
        // fails, the user is taken out again below.
        m_session.user = restored;
        usable = co_await _refreshSession();
        if (!self)
            co_return;
    } else if (usable) {
        startSessionGeneration();
        m_session.user = restored;
    }

    // The user is tested as well as the result, since the session may have ended while the renewal
    // was running.
    if (usable && m_session.user) {
        m_sip.registeredExtension = m_session.user->extensionNumber;
        // Locked before the notification goes out, so the restored session first appears behind
        // the lock. Without available biometrics the app is not locked here.
        if (m_lock.biometricUnlock && m_biometricAuth.available())
            m_lock.appLocked = true;
        startPendingSipWake();
        refreshAllData();
        notify({Area::Session, Area::Sip, Area::Lock});
        co_return;
    }

    // A user still present here comes from a failed renewal. The new generation makes anything
    // started for it stale before the user is removed.
    if (m_session.user)
        startSessionGeneration();
    m_session.user.reset();
    notify(Area::Session);
    // A stored user that cannot be used or renewed is deleted, so the next start goes straight to
    // the gateway check.
    co_await SecureStore::remove(kUserKey);
    if (!self)
        co_return;
    _setStage(QStringLiteral("Connecting to Quorvex…"));
    co_await checkGatewayHealth();
}

// ---- QML views ----

QVariant QuorvexController::userValue() const { return m_session.user ? QVariant::fromValue(*m_session.user) : QVariant(); }

// An empty QVariant reaches QML as undefined, so a view can tell no notice from an empty text.
QVariant QuorvexController::sessionNoticeValue() const
{
    return m_session.sessionNotice ? QVariant(*m_session.sessionNotice) : QVariant();
}

QVariant QuorvexController::pendingQrValue() const { return m_session.pendingQr ? QVariant(*m_session.pendingQr) : QVariant(); }

} // namespace quorvex
