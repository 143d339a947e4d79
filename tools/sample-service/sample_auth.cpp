// Sign-in (with the two-step code), token renewal, health, QR sign-in, company sign-up,
// password reset and sign-out for the sample tenant's users.

#include "sample-service/sample_service.h"
#include "sample-service/sample_totp.h"


#include <memory>
#include <set>

namespace quorvex::sample {

namespace {

// What only this area keeps: one-time QR codes, used backup codes, reset requests.
struct AuthArea {
    std::map<std::string, std::string> qrCodes; // code -> user id
    // Entries are added when a backup code is accepted and stay for the life of the area; the
    // user's own list of codes is not changed.
    std::set<std::string> usedBackupCodes;
    std::map<std::string, int> resetRequests;   // e-mail -> count
    // Numbers the sign-ups: the first gets usr_signup_1 and tnt_signup_1, the next the same with
    // 2.
    int nextUser = 1;
};

// Works on a copy, so the stored user keeps the fields needed for the next sign-in. Fields not
// erased here reach the client; a new private field needs its own line. Erasing a field the user
// lacks does nothing, as with signed-up users without two-step data.
Json publicUser(const Json& user)
{
    Json out = user;
    out.erase("password");
    out.erase("totp_secret");
    out.erase("backup_codes");
    out.erase("totp_pending");
    return out;
}

// Shared by password sign-in, renewal, QR sign-in and sign-up. The refresh token is recorded
// against the user id before it is returned, since renewal accepts only tokens found in that
// table. Earlier tokens of the user stay, so several sessions can exist side by side.
Json sessionAnswer(SampleState& state, const Json& user)
{
    const std::string id = _asStr(json::get(user, "id")).toStdString();
    const QString refresh = makeRefreshToken();
    state.refreshTokens[refresh.toStdString()] = id;
    Json answer = Json::object();
    answer["token"] = makeAccessToken(id, state.accessTokenSeconds).toStdString();
    answer["refresh_token"] = refresh.toStdString();
    answer["user"] = publicUser(user);
    return answer;
}

bool codeAccepted(AuthArea& area, const Json& user, const QString& code)
{
    // The length decides the kind of code: six characters are checked as a time-based code and
    // nothing else. Backup codes in the sample data must therefore have another length to be
    // reached at all.
    if (code.size() == 6)
        return totpMatches(_asStr(json::get(user, "totp_secret")), code);
    const std::string backup = code.toStdString();
    for (const auto& c : json::arrayAt(user, "backup_codes"))
        if (_asStr(c).toStdString() == backup && !area.usedBackupCodes.count(backup)) {
            // Marking the code as used is what makes it work once: a second try finds it in the
            // set, matches nothing and returns false.
            area.usedBackupCodes.insert(backup);
            return true;
        }
    return false;
}

// The pointer leads into state.users and may dangle once a sign-up adds a user, so use it at once
// and do not keep it. It is null when the id is unknown.
const Json* userById(const SampleState& state, const std::string& id)
{
    for (const auto& u : state.users)
        if (_asStr(json::get(u, "id")).toStdString() == id)
            return &u;
    return nullptr;
}

void install(testing::FakeService& service, SampleState& state)
{
    const Json seed = loadData(QStringLiteral("tenant.json"));
    state.tenant = json::objectAt(seed, "tenant");
    state.users = json::arrayAt(seed, "users");
    auto area = std::make_shared<AuthArea>();
    const Json qr = json::objectAt(seed, "qr_codes");
    // The codes are copied into the area's own map because QR sign-in removes them one by one.
    for (auto it = qr.begin(); it != qr.end(); ++it)
        area->qrCodes[it.key()] = _asStr(it.value()).toStdString();

    service.on("GET", QStringLiteral("/api/health"), testing::Reply::json(Json{{"status", "ok"}}));

    service.on("POST", QStringLiteral("/api/auth/login"), [&state, area](const testing::RecordedRequest& r) {
        const Json body = r.json();
        const QString email = _asStr(json::get(body, "email")).toLower();
        const QString password = json::textForm(body.value("password", Json("")));
        for (const auto& u : state.users) {
            if (_asStr(json::get(u, "email")).toLower() != email
                || json::textForm(u.value("password", Json(""))) != password)
                continue;
            // Two-step sign-in takes two calls to this route. The right password without a code
            // gets requires_2fa and no tokens; the client then repeats the request with totp_code
            // added. The password is checked first, so a wrong one never uses up a backup code.
            if (json::get(u, "totp_secret")) {
                const QString code = _asStr(json::get(body, "totp_code"));
                if (code.isEmpty())
                    return testing::Reply::json(Json{{"requires_2fa", true}});
                if (!codeAccepted(*area, u, code))
                    return testing::Reply::json(401, Json{{"error", "Invalid two-factor code."}});
            }
            return testing::Reply::json(sessionAnswer(state, u));
        }
        return testing::Reply::json(401, Json{{"error", "Invalid email or password."}});
    });

    service.on("POST", QStringLiteral("/api/auth/refresh"), [&state](const testing::RecordedRequest& r) {
        const std::string token = _asStr(json::get(r.json(), "refresh_token")).toStdString();
        auto it = state.refreshTokens.find(token);
        if (it == state.refreshTokens.end())
            return testing::Reply::json(401, Json{{"error", "Session expired."}});
        // The id is copied out because erasing the entry invalidates the iterator. The old token
        // is spent before a new one is issued: renewing with A returns B, and sending A again
        // gives 401.
        const std::string userId = it->second;
        state.refreshTokens.erase(it);
        if (const Json* u = userById(state, userId)) {
            Json answer = sessionAnswer(state, *u);
            // Renewal returns the two tokens alone; the client already has the user from signing
            // in.
            answer.erase("user");
            return testing::Reply::json(answer);
        }
        return testing::Reply::json(401, Json{{"error", "Session expired."}});
    });

    service.on("POST", QStringLiteral("/api/auth/qr-login"), [&state, area](const testing::RecordedRequest& r) {
        const std::string code = _asStr(json::get(r.json(), "token")).toStdString();
        auto it = area->qrCodes.find(code);
        if (it == area->qrCodes.end())
            return testing::Reply::json(410, Json{{"error", "This code has expired. Create a new one."}});
        // The id is saved before the entry goes. Unknown and already used codes get the same 410.
        const std::string userId = it->second;
        area->qrCodes.erase(it); // one use only
        if (const Json* u = userById(state, userId))
            return testing::Reply::json(sessionAnswer(state, *u));
        return testing::Reply::json(410, Json{{"error", "This code has expired. Create a new one."}});
    });

    service.on("POST", QStringLiteral("/api/tenants/register-with-series"),
               [&state, area](const testing::RecordedRequest& r) {
                   const Json body = r.json();
                   const QString company = _asStr(json::get(body, "company_name"));
                   const QString name = _asStr(json::get(body, "admin_name"));
                   const QString email = _asStr(json::get(body, "admin_email")).toLower();
                   const QString password = json::textForm(body.value("admin_password", Json("")));
                   // Ten characters are enough for the password, nine are refused. The address is
                   // merely checked for an @ sign.
                   if (company.isEmpty() || name.isEmpty() || !email.contains(QLatin1Char('@')) || password.size() < 10)
                       return testing::Reply::json(400, Json{{"error", "Company, name, e-mail and a password of 10 characters are needed."}});
                   for (const auto& u : state.users)
                       if (_asStr(json::get(u, "email")).toLower() == email)
                           return testing::Reply::json(409, Json{{"error", "An account with this email already exists."}});
                   // The number is taken after the checks, so a refused sign-up does not use one
                   // up.
                   const std::string n = std::to_string(area->nextUser++);
                   Json user = Json::object();
                   user["id"] = "usr_signup_" + n;
                   user["name"] = name.toStdString();
                   user["email"] = email.toStdString();
                   user["password"] = password.toStdString();
                   user["role"] = "tenant_admin";
                   user["tenant_name"] = company.toStdString();
                   user["tenant_id"] = "tnt_signup_" + n;
                   user["extension_number"] = std::to_string(_asInt(json::get(body, "series_start"), 1001));
                   // The token maker is used here just as a source of text for the password. Its
                   // result is not entered in refreshTokens, so it cannot renew a session.
                   user["sip_password"] = makeRefreshToken().left(16).toStdString();
                   user["logo_url"] = "";
                   user["theme_color"] = "#2563EB";
                   // Adding the user to the shared list lets later sign-ins and renewals find the
                   // account, and makes a second sign-up with the same address fail with 409.
                   state.users.push_back(user);
                   Json answer = sessionAnswer(state, user);
                   answer["message"] = "Company workspace ready.";
                   return testing::Reply::json(201, answer);
               });

    service.on("POST", QStringLiteral("/api/auth/forgot"), [area](const testing::RecordedRequest& r) {
        const std::string email = _asStr(json::get(r.json(), "email")).toLower().toStdString();
        // The count goes up before the test, so three requests per address are answered and the
        // fourth gets 429. It is not lowered again. The users are not consulted, so the reply is
        // the same for registered and unknown addresses.
        if (++area->resetRequests[email] > 3)
            return testing::Reply::json(429, Json{{"error", "Too many requests."}});
        return testing::Reply::json(Json{{"message", "If the address is registered, a reset link is on its way."}});
    });

    service.on("POST", QStringLiteral("/api/auth/logout"), [&state](const testing::RecordedRequest& r) {
        // Erasing by key does nothing for an unknown token, so signing out twice still answers ok.
        state.refreshTokens.erase(_asStr(json::get(r.json(), "refresh_token")).toStdString());
        return testing::Reply::json(Json{{"ok", true}});
    });

    service.on("DELETE", QStringLiteral("/api/mobile/push-token"),
               testing::Reply::json(Json{{"ok", true}}));
}

const bool registered = registerArea("auth", install);

} // namespace

} // namespace quorvex::sample
