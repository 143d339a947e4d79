// Account security of the sample tenant: two-step sign-in (status, setup, confirmation,
// turning it off), signed-in devices (list, revoke one, revoke the others) and the
// password change.

#include "sample-service/sample_service.h"
#include "sample-service/sample_totp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

// When each refresh token was first seen, for the device list.
struct SecurityArea {
    // Seconds since the epoch by refresh token. The sessions route fills it in when it first lists
    // a token, so that moment, not the sign-in, becomes the device's creation time.
    std::map<std::string, qint64> seenAt;
};

// userForRequest hands out a const pointer to an element of `state.users`. This finds the same
// element by its address in the writable list, so the caller can change the stored user. The
// pointer holds until that list gains or loses an element.
Json* mutableUser(SampleState& state, const RecordedRequest& request)
{
    const Json* user = userForRequest(state, request);
    if (!user)
        return nullptr;
    for (auto& u : state.users)
        if (&u == user)
            return &u;
    return nullptr;
}

std::string idOf(const Json& user) { return _asStr(json::get(user, "id")).toStdString(); }

Reply notSignedIn() { return Reply::json(401, Json{{"error", "Sign in again."}}); }

// A session's public id: never the refresh token itself.
QString sessionId(const std::string& refreshToken)
{
    // The first 16 of the digest's 64 hex digits. The same token gives the same id each time, so
    // the DELETE route can hash the stored tokens again and compare, with no table of ids to keep.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(refreshToken), QCryptographicHash::Sha256).toHex().left(16));
}

// UTC in whole seconds: 0 gives "1970-01-01T00:00:00Z".
QString isoTime(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate); }

// Drops whatever isn't a digit, so a code typed as "123 456" or "123-456" is compared as "123456".
QString digitsOf(const Json& body, const char* key)
{
    QString out;
    for (const QChar c : _asStr(json::get(body, key)))
        if (c.isDigit())
            out.append(c);
    return out;
}

// Eight codes from 1000000000 to 1999999999. Adding the billion makes each one ten digits long
// without padding, and the sum still fits 32 bits unsigned.
Json newBackupCodes()
{
    Json codes = Json::array();
    for (int i = 0; i < 8; ++i)
        codes.push_back(QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000000u) + 1000000000u)
                            .toStdString());
    return codes;
}

// Letters and digits must be ASCII to count for the rule, while other characters count only
// towards the length. "abcdefghi1" passes with exactly 10; "abcdefghij" fails for want of a digit.
bool strongPassword(const QString& password)
{
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        letter = letter || (c.unicode() < 128 && c.isLetter());
        digit = digit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    }
    return password.size() >= 10 && letter && digit;
}

void install(testing::FakeService& service, SampleState& state)
{
    // Only the sessions route captures the area, and its copy of the pointer keeps it alive after
    // install returns. The handlers hold `state` by reference, so it must outlive the service.
    auto area = std::make_shared<SecurityArea>();

    service.on("GET", QStringLiteral("/api/auth/2fa/status"), [&state](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return notSignedIn();
        // "totp_secret" alone decides this. A setup that was begun but not confirmed leaves just
        // "totp_pending" and still reads as off.
        return Reply::json(Json{{"enabled", json::get(*user, "totp_secret") != nullptr}});
    });

    service.on("POST", QStringLiteral("/api/auth/2fa/setup"), [&state](const RecordedRequest& r) {
        Json* user = mutableUser(state, r);
        if (!user)
            return notSignedIn();
        if (json::get(*user, "totp_secret"))
            return Reply::json(409, Json{{"error", "Two-step sign-in is already on."}});
        // The new secret waits under "totp_pending" until the verify route has seen a matching
        // code, so an abandoned setup doesn't turn two-step sign-in on. Running setup again
        // replaces it, and verify then checks against the newer one.
        const QString secret = newTotpSecret();
        (*user)["totp_pending"] = secret.toStdString();
        // The colon between issuer and account and the "@" stay literal in the label; other
        // reserved characters are percent-encoded, a space as %20.
        const QString label = QStringLiteral("Quorvex:") + _asStr(json::get(*user, "email"));
        const QString url = QStringLiteral("otpauth://totp/") + QString::fromLatin1(QUrl::toPercentEncoding(label, ":@"))
            + QStringLiteral("?secret=") + secret + QStringLiteral("&issuer=Quorvex");
        return Reply::json(Json{{"secret", secret.toStdString()}, {"otpauth_url", url.toStdString()}, {"issuer", "Quorvex"}});
    });

    service.on("POST", QStringLiteral("/api/auth/2fa/verify"), [&state](const RecordedRequest& r) {
        Json* user = mutableUser(state, r);
        if (!user)
            return notSignedIn();
        const QString pending = _asStr(json::get(*user, "totp_pending"));
        if (pending.isEmpty())
            return Reply::json(400, Json{{"error", "Start the two-step setup first."}});
        // A wrong code leaves the pending secret in place, so the user can try again without a new
        // setup.
        if (!totpMatches(pending, digitsOf(r.json(), "code")))
            return Reply::json(400, Json{{"error", "Invalid 6-digit code."}});
        // The pending secret becomes the active one. `pending` is a copy, so erasing its key
        // afterwards is fine. No other answer in this area carries the backup codes.
        const Json codes = newBackupCodes();
        (*user)["totp_secret"] = pending.toStdString();
        (*user)["backup_codes"] = codes;
        user->erase("totp_pending");
        return Reply::json(Json{{"ok", true}, {"backup_codes", codes}});
    });

    service.on("POST", QStringLiteral("/api/auth/2fa/disable"), [&state](const RecordedRequest& r) {
        Json* user = mutableUser(state, r);
        if (!user)
            return notSignedIn();
        if (!json::get(*user, "totp_secret"))
            return Reply::json(400, Json{{"error", "Two-step sign-in is not on."}});
        // Turning it off takes a current code from the active secret, not just a signed-in
        // request.
        if (!totpMatches(_asStr(json::get(*user, "totp_secret")), digitsOf(r.json(), "code")))
            return Reply::json(400, Json{{"error", "Invalid 6-digit code."}});
        // The backup codes go together with the secret they belong to. With "totp_secret" gone,
        // setup is accepted again.
        user->erase("totp_secret");
        user->erase("backup_codes");
        return Reply::json(Json{{"ok", true}});
    });

    service.on("GET", QStringLiteral("/api/auth/sessions"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return notSignedIn();
        const std::string current = r.header("x-refresh-token").toStdString();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        Json sessions = Json::array();
        for (const auto& [token, owner] : state.refreshTokens) {
            if (owner != idOf(*user))
                continue;
            // try_emplace keeps an existing entry and returns it, so `seen` stays at the first
            // listing. A token listed at 1000 and again at 1600 has seen = 1000 and expires_at =
            // 2593000 (30 days are 2592000 seconds); last_used_at is 1600 for the current device
            // and 1000 for another.
            const qint64 seen = area->seenAt.try_emplace(token, now).first->second;
            const bool isCurrent = token == current;
            sessions.push_back(Json{{"id", sessionId(token).toStdString()},
                                    {"device", isCurrent ? "This device" : "Quorvex App"},
                                    {"platform", "Desktop"},
                                    {"created_at", isoTime(seen).toStdString()},
                                    {"last_used_at", isoTime(isCurrent ? now : seen).toStdString()},
                                    {"expires_at", isoTime(seen + 30 * 24 * 3600).toStdString()},
                                    {"is_current", isCurrent}});
        }
        return Reply::json(Json{{"sessions", sessions}});
    });

    service.on("DELETE", QStringLiteral("/api/auth/sessions/*"), [&state](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return notSignedIn();
        const QString id = r.path.mid(QStringLiteral("/api/auth/sessions/").size());
        for (auto it = state.refreshTokens.begin(); it != state.refreshTokens.end(); ++it) {
            // The owner is compared as well as the id, so a user can end only their own sessions;
            // someone else's id gets the same 404 as an unknown one.
            if (it->second == idOf(*user) && sessionId(it->first) == id) {
                // Erasing invalidates `it`, so the handler returns at once instead of going on
                // with the loop.
                state.refreshTokens.erase(it);
                return Reply::json(Json{{"ok", true}});
            }
        }
        return Reply::json(404, Json{{"error", "That device is no longer signed in."}});
    });

    service.on("POST", QStringLiteral("/api/auth/sessions/revoke-others"), [&state](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return notSignedIn();
        // The token to spare comes from the body, or else from the header. When both are empty no
        // stored token is spared, and the caller's own session is revoked with the rest.
        std::string current = _asStr(json::get(r.json(), "current_refresh_token")).toStdString();
        if (current.empty())
            current = r.header("x-refresh-token").toStdString();
        int revoked = 0;
        for (auto it = state.refreshTokens.begin(); it != state.refreshTokens.end();) {
            if (it->second == idOf(*user) && it->first != current) {
                // erase returns the next entry, so the iterator moves on by itself here and is
                // stepped by hand only in the other branch.
                it = state.refreshTokens.erase(it);
                ++revoked;
            } else {
                ++it;
            }
        }
        const QString message = revoked == 1 ? QStringLiteral("Signed out 1 other device.")
                                             : QStringLiteral("Signed out %1 other devices.").arg(revoked);
        return Reply::json(Json{{"message", message.toStdString()},
                                {"token", makeAccessToken(idOf(*user), state.accessTokenSeconds).toStdString()}});
    });

    service.on("POST", QStringLiteral("/api/auth/change-password"), [&state](const RecordedRequest& r) {
        Json* user = mutableUser(state, r);
        if (!user)
            return notSignedIn();
        const Json body = r.json();
        const QString current = json::textForm(body.value("current_password", Json("")));
        const QString next = json::textForm(body.value("new_password", Json("")));
        // Not 401: a wrong password is not an expired session.
        if (current != json::textForm(user->value("password", Json(""))))
            return Reply::json(400, Json{{"error", "Current password is incorrect."}});
        // Checked after the current password, so a request that gets both wrong hears about the
        // current password first.
        if (!strongPassword(next))
            return Reply::json(400, Json{{"error", "Password must be at least 10 characters with letters and numbers."}});
        (*user)["password"] = next.toStdString();
        return Reply::json(Json{{"ok", true},
                                {"token", makeAccessToken(idOf(*user), state.accessTokenSeconds).toStdString()}});
    });

    // The account goes with its sessions; its password must be given again.
    service.on("POST", QStringLiteral("/api/auth/delete-account"), [&state](const RecordedRequest& r) {
        Json* user = mutableUser(state, r);
        if (!user)
            return notSignedIn();
        const QString password = json::textForm(r.json().value("password", Json("")));
        if (password != json::textForm(user->value("password", Json(""))))
            return Reply::json(403, Json{{"error", "Password is incorrect."}});
        // Copied before anything is erased: `user` points into `state.users`, and the erase below
        // shifts or removes what it points at.
        const std::string id = idOf(*user);
        for (auto it = state.refreshTokens.begin(); it != state.refreshTokens.end();)
            it = it->second == id ? state.refreshTokens.erase(it) : std::next(it);
        for (auto it = state.users.begin(); it != state.users.end(); ++it) {
            if (idOf(*it) == id) {
                // The iterator is invalid after this, so the loop has to stop here.
                state.users.erase(it);
                break;
            }
        }
        return Reply::json(Json{{"message", "Your account was deleted."}});
    });
}

const bool registered = registerArea("security", install);

} // namespace

} // namespace quorvex::sample
