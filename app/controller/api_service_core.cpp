// REST conventions, the session's tokens, the health check and the shared request operations.

#include "controller/api_service.h"

#include "controller/admin_area.h"
#include "controller/ai_area.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"

#include "config/timing.h"
#include "services/realtime_socket_io.h"
#include "services/rest_path.h"
#include "services/secure_store.h"
#include "services/session_client.h"

#include <QLoggingCategory>

#include <coroutine>

// Carries out the session's REST requests and keeps its tokens usable. Session operations wrap the
// shared client, their headers and a guard on the session generation into a RestSession, hand it
// to rest::send and turn the reply into state or a result. A 401 reported by the client reaches
// _handleUnauthorized, which awaits a renewal shared through m_core.refreshFlight and logs out if
// it fails. Raising the generation cuts requests and renewals of the old session off from the next
// one. The health check stands outside the generation and runs its own retry timer.
Q_LOGGING_CATEGORY(lcController, "quorvex.controller")

namespace quorvex {

using namespace std::chrono_literals;

// One token renewal, shared by everyone who asks while it runs.
struct RefreshFlight {
    bool done = false;
    bool result = false;
    std::vector<std::coroutine_handle<>> waiters;

    struct Awaiter {
        std::shared_ptr<RefreshFlight> flight;
        // A renewal can finish without ever suspending, for example when there is no refresh
        // token. Its caller then awaits a flight that is already done and must not suspend,
        // because finish() has run and nothing would resume it.
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> h) { flight->waiters.push_back(h); }
        bool await_resume() const noexcept { return flight->result; }
    };

    void finish(bool ok)
    {
        // Both fields are set before anyone is resumed, since a resumed waiter reads the result at
        // once.
        done = true;
        result = ok;
        // The loop walks a local list, so nothing a resumed coroutine does can disturb the
        // iteration.
        const auto ready = std::move(waiters);
        waiters.clear();
        for (auto h : ready)
            h.resume();
    }
};

void QuorvexController::notify(std::initializer_list<Area> areas)
{
    for (const Area area : areas) {
        switch (area) {
        case Area::Core: Q_EMIT coreChanged(); break;
        case Area::Startup: Q_EMIT startupChanged(); break;
        case Area::Session: Q_EMIT sessionChanged(); break;
        case Area::Security: Q_EMIT securityChanged(); break;
        case Area::Lock: Q_EMIT lockChanged(); break;
        case Area::Sip: Q_EMIT sipChanged(); break;
        case Area::Calls: break; // through `call`
        case Area::CallOps: Q_EMIT callOpsChanged(); break;
        case Area::Network: Q_EMIT networkChanged(); break;
        case Area::Dialling: Q_EMIT diallingChanged(); break;
        case Area::Realtime: Q_EMIT realtimeChanged(); break;
        case Area::Admin: Q_EMIT m_admin->changed(); break;
        case Area::LiveOps: Q_EMIT m_liveOps->changed(); break;
        case Area::Directory: Q_EMIT directoryChanged(); break;
        case Area::Billing: m_billing->emitChanged(); break;
        case Area::Ai: Q_EMIT m_ai->changed(); break;
        }
    }
    // Sent once per call, after the signals of the single areas, however many areas were named.
    Q_EMIT changed();
}

void QuorvexController::notifyEveryArea()
{
    // The list is kept by hand: a new Area value has to be added here as well as to the switch in
    // notify().
    notify({Area::Core, Area::Startup, Area::Session, Area::Security, Area::Lock, Area::Sip, Area::Calls,
             Area::CallOps, Area::Network, Area::Dialling, Area::Realtime, Area::Admin, Area::LiveOps,
             Area::Directory, Area::Billing, Area::Ai});
}

void QuorvexController::setLastActionError(std::optional<QString> text) { m_startup.lastActionError = std::move(text); }

void QuorvexController::markGatewayHealthy() { m_core.gatewayHealthy = true; }

SessionClient* QuorvexController::_api()
{
    if (!m_core.api) {
        QPointer<QuorvexController> self(this);
        // The client is made at first use. Its handler receives the session number of the request
        // that failed, not the current one, so a late 401 can be told apart from one of the
        // present session. The QPointer covers a callback that comes after the controller is gone.
        m_core.api = new SessionClient(
            [self](const QUrl&, quint64 requestSession) {
                if (self)
                    self->_handleUnauthorized(requestSession);
            },
            this);
    }
    return m_core.api;
}

QString QuorvexController::serviceHost() const { return QUrl(m_core.baseUrl).host(); }

quint64 QuorvexController::startSessionGeneration()
{
    // A renewal of the old session must not be shared with the new one.
    m_core.refreshFlight.reset();
    return ++m_core.sessionGeneration;
}

RestSession QuorvexController::restSession() { return restSession(_headers()); }

RestSession QuorvexController::restSession(HttpHeaders headers)
{
    // The guard gets the counter's address, which ties the request to the generation that
    // startSessionGeneration() raises.
    return RestSession{_api(), std::move(headers), SessionGuard(this, &m_core.sessionGeneration)};
}

QCoro::Task<void> QuorvexController::_persistUser(AuthUser user)
{
    co_await SecureStore::write(QStringLiteral("quorvex_user"), QString::fromUtf8(json::dump(user.toJson())));
}

// Looks for the exp claim in the middle part of a three-part token. Whatever cannot be read, such
// as a token of another shape, bad base64 or a missing exp, counts as not expired.
bool QuorvexController::_isJwtExpired(const QString& token)
{
    const QStringList pieces = token.split(QLatin1Char('.'));
    if (pieces.size() != 3)
        return false;
    QByteArray middle = pieces[1].toLatin1();
    // JWT parts come without base64 padding, so it is put back up to a multiple of four: 22
    // characters gain two '=' and become 24.
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const auto payload = json::parseObject(*decoded);
    if (!payload)
        return false;
    const Json* exp = json::get(*payload, "exp");
    if (!exp || exp->is_null())
        return false;
    bool ok = false;
    const qint64 expiry = json::textForm(*exp).toLongLong(&ok);
    if (!ok)
        return false;
    // Counts as expired 30 seconds early, so a token does not run out on its way to the server:
    // with exp at 1000 the answer is true from 970 on.
    return QDateTime::currentSecsSinceEpoch() >= expiry - 30;
}

QCoro::Task<bool> QuorvexController::_refreshSession()
{
    std::shared_ptr<RefreshFlight> flight = m_core.refreshFlight;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        // Stored before the renewal starts, because that may finish at once and clear the field.
        // Stored afterwards, a finished flight would stay here and hand its old result to every
        // later caller.
        m_core.refreshFlight = flight;
        runRefreshFlight(flight);
    }
    RefreshFlight::Awaiter awaiter{flight};
    const bool renewed = co_await awaiter;
    co_return renewed;
}

QCoro::Task<void> QuorvexController::runRefreshFlight(std::shared_ptr<RefreshFlight> flight)
{
    QPointer<QuorvexController> self(this);
    const bool ok = co_await _doRefreshSession();
    // A new session may have dropped this flight and begun its own, which must stay. The field is
    // cleared before finish(), so a resumed waiter that asks again starts a fresh renewal.
    if (self && m_core.refreshFlight == flight)
        m_core.refreshFlight.reset();
    // Runs even when the controller is gone: the waiters must be resumed to reach their end.
    flight->finish(ok);
}

QCoro::Task<bool> QuorvexController::_doRefreshSession()
{
    if (!m_session.user || m_session.user->refreshToken.isEmpty())
        co_return false;
    // A copy, because m_session.user can change or vanish while the request is under way.
    const AuthUser held = *m_session.user;

    Json body = Json::object();
    body["refresh_token"] = json::str(held.refreshToken);
    const HttpHeaders headers{{"Content-Type", "application/json"}};
    const rest::Operation operation = op("_doRefreshSession", 8s);
    const rest::Reply reply = co_await rest::send(restSession(headers), "POST", serviceUrl(QStringLiteral("/api/auth/refresh")),
                                                  operation, json::dump(body));
    // Dropped when the session this renewal belonged to has ended: store nothing, sign
    // nobody back in.
    const std::optional<Json> answer = rest::readObject(reply, operation);
    if (!answer)
        co_return false;
    const QString token = textAt(*answer, "token");
    if (token.isEmpty())
        co_return false;
    std::optional<QString> refreshToken;
    const Json* newRefresh = json::get(*answer, "refresh_token");
    if (newRefresh && !newRefresh->is_null())
        refreshToken = json::textForm(*newRefresh);
    const AuthUser renewed = held.copyWithTokens(token, refreshToken);
    // The new tokens are in use and announced before the write to the store, so requests made
    // meanwhile already carry them.
    takeNewTokens(renewed);
    notify(Area::Session);
    co_await _persistUser(renewed);
    co_return true;
}

void QuorvexController::takeNewTokens(const AuthUser& user)
{
    // Has to be worked out before the next line overwrites the old token.
    const bool tokenChanged = !m_session.user || m_session.user->token != user.token;
    m_session.user = user;
    // The socket's own reconnects reuse its URL, which carries the old token.
    if (tokenChanged && m_realtimeSocket->url())
        _connectRealtimeSocket();
}

QCoro::Task<void> QuorvexController::_handleUnauthorized(quint64 requestSession)
{
    // A 401 of a request from an ended session belongs to nobody now.
    if (!m_session.user || requestSession != m_core.sessionGeneration)
        co_return;
    QPointer<QuorvexController> self(this);
    const quint64 generation = requestSession;
    // Several requests that meet a 401 together wait here for the same renewal. After a success
    // nothing more happens: the failed request is not sent again from here.
    const bool renewed = co_await _refreshSession();
    if (!self || renewed)
        co_return;
    // Only the session that met the 401 is ended; a newer one is left alone.
    if (m_session.user && generation == m_core.sessionGeneration)
        co_await logout(QStringLiteral("Your session expired. Please sign in again."));
}

QCoro::Task<bool> QuorvexController::checkGatewayHealth()
{
    // The service's health is no session's: its answer counts while the controller lives.
    RestSession session{_api(), HttpHeaders{{"Accept", "application/json"}}, SessionGuard(this)};
    const rest::Operation operation = op("checkGatewayHealth", 6s);
    const rest::Reply reply = co_await rest::send(std::move(session), "GET", serviceUrl(QStringLiteral("/api/health")),
                                                  operation);
    if (reply.dropped)
        co_return false;
    const HttpResponse& response = reply.response;
    // Redirects count as healthy too: 302 passes, 404 does not.
    m_core.gatewayHealthy = response.ok() && response.status >= 200 && response.status <= 399;
    if (!m_core.gatewayHealthy)
        rest::logFailure(operation, response);
    if (m_core.gatewayHealthy)
        stopHealthRetry();
    else
        startHealthRetry();
    notify(Area::Core);
    co_return m_core.gatewayHealthy;
}

void QuorvexController::startHealthRetry()
{
    // A retry already running keeps its rhythm; repeated failures do not restart the interval.
    if (m_core.healthRetryTimer)
        return;
    m_core.healthRetryTimer = new QTimer(this);
    connect(m_core.healthRetryTimer, &QTimer::timeout, this, [this] { checkGatewayHealth(); });
    m_core.healthRetryTimer->start(Timing::of(Delay::GatewayRecheck));
}

void QuorvexController::stopHealthRetry()
{
    if (!m_core.healthRetryTimer)
        return;
    m_core.healthRetryTimer->stop();
    // Deletion is deferred because this can be reached from a check started by the timer's own
    // timeout. The pointer is nulled so that the next failure makes a new timer.
    m_core.healthRetryTimer->deleteLater();
    m_core.healthRetryTimer = nullptr;
}

QCoro::Task<TeamResponse> QuorvexController::teamRequest(QString method, QString path,
                                                              std::optional<Json> body)
{
    TeamResponse result;
    if (!m_session.user) {
        result.body = Json{{"error", "Staff chat needs a connection to your company server."}};
        co_return result;
    }
    // Any method other than POST, PATCH or DELETE goes out as GET, and only POST and PATCH carry
    // the body. Without one they send an empty JSON object.
    QByteArray verb = "GET";
    QByteArray payload;
    if (method == QLatin1String("POST") || method == QLatin1String("PATCH")) {
        verb = method.toLatin1();
        payload = body ? json::dump(*body) : QByteArray("{}");
    } else if (method == QLatin1String("DELETE")) {
        verb = "DELETE";
    }
    const rest::Operation operation = op("teamRequest", 12s);
    const rest::Reply reply = co_await rest::send(restSession(), verb, serviceUrl(path), operation, payload);
    if (reply.dropped)
        co_return result;
    const HttpResponse& response = reply.response;
    if (!response.ok()) {
        rest::logFailure(operation, response);
        result.body = Json{{"error", "Could not reach the server. Check your connection."}};
        co_return result;
    }
    // The status is passed on unjudged, for the caller to interpret. A reply that is not a JSON
    // object leaves the body at its default.
    result.status = response.status;
    const auto decoded = json::parseObject(response.body);
    if (decoded)
        result.body = *decoded;
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::_postCallControl(QString action, std::optional<Json> extra)
{
    Json body = Json::object();
    body["action"] = json::str(action);
    body["extension_number"] = json::str(m_sip.registeredExtension);
    // Merged last, so an extra "extension_number" replaces the registered one set above. An extra
    // that is not an object is ignored.
    if (extra && extra->is_object())
        for (auto it = extra->begin(); it != extra->end(); ++it)
            body[it.key()] = it.value();
    const rest::Operation operation = op("_postCallControl", 7s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/mobile/calls/control")),
                                                  operation, json::dump(body));
    rest::WriteRule rule;
    rule.unreachable = QStringLiteral("Switch call-control unreachable");
    rule.body = rest::WriteRule::Body::Object;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    CallControlResult result;
    if (outcome.dropped)
        co_return result;
    if (!outcome.body) {
        result.message = rule.unreachable;
        co_return result;
    }
    const Json& answer = *outcome.body;
    // Success needs both: no error from rest::write and a true "ok" in the answer itself.
    result.ok = !outcome.error && isTrue(json::get(answer, "ok"));
    const Json* text = json::pick(answer, {"message", "error"});
    if (text)
        result.message = rest::errorTextOf(*text, reply.response.status);
    else if (result.ok)
        result.message = QStringLiteral("Action ") + action + QStringLiteral(" done");
    else
        result.message = QStringLiteral("Action ") + action + QStringLiteral(" failed");
    co_return result;
}

std::unique_ptr<AudioBytesPlayer> QuorvexController::makeAudioBytesPlayer() const
{
    // Null when no factory is set, so callers have to check; otherwise the caller owns the player.
    return m_audioPlayerFactory ? m_audioPlayerFactory() : nullptr;
}

} // namespace quorvex
