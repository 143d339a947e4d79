// Sign-in and token renewal for the sample tenant's users.

#include "sample_service.h"

namespace quorvex::sample {

namespace {

Json publicUser(const Json& user)
{
    Json out = user;
    out.erase("password");
    return out;
}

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

void install(testing::FakeService& service, SampleState& state)
{
    const Json seed = loadData(QStringLiteral("tenant.json"));
    state.tenant = json::objectAt(seed, "tenant");
    state.users = json::arrayAt(seed, "users");

    service.on("POST", QStringLiteral("/api/auth/login"), [&state](const testing::RecordedRequest& r) {
        const Json body = r.json();
        const QString email = _asStr(json::get(body, "email")).toLower();
        const QString password = json::textForm(body.value("password", Json("")));
        for (const auto& u : state.users) {
            if (_asStr(json::get(u, "email")).toLower() == email
                && json::textForm(u.value("password", Json(""))) == password)
                return testing::Reply::json(sessionAnswer(state, u));
        }
        return testing::Reply::json(401, Json{{"error", "Invalid email or password."}});
    });

    service.on("POST", QStringLiteral("/api/auth/refresh"), [&state](const testing::RecordedRequest& r) {
        const std::string token = _asStr(json::get(r.json(), "refresh_token")).toStdString();
        auto it = state.refreshTokens.find(token);
        if (it == state.refreshTokens.end())
            return testing::Reply::json(401, Json{{"error", "Session expired."}});
        const std::string userId = it->second;
        state.refreshTokens.erase(it);
        for (const auto& u : state.users)
            if (_asStr(json::get(u, "id")).toStdString() == userId) {
                Json answer = sessionAnswer(state, u);
                answer.erase("user");
                return testing::Reply::json(answer);
            }
        return testing::Reply::json(401, Json{{"error", "Session expired."}});
    });
}

const bool registered = registerArea("auth", install);

} // namespace

} // namespace quorvex::sample
