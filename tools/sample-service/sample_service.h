#pragma once

// The sample service: the fake service with a seeded sample tenant, for a newcomer's
// first run. Each area's routes live in their own file and register themselves here.

#include "fake-service/fake_service.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorvex::sample {

// Shared state of the sample tenant (users, issued tokens ...), grown by each area.
struct SampleState {
    Json tenant = Json::object();
    Json users = Json::array();           // each with "password" kept only here
    std::map<std::string, std::string> refreshTokens; // refresh token -> user id
    // An hour, as services commonly give: every expiry makes the first request after it meet
    // a 401 (which the client answers by renewing), and with the wallboard reading every few
    // seconds five minutes made that a refused read in the log every five minutes.
    int accessTokenSeconds = 3600;
    // The sample PBX ({"wss_url", "stun_url"}): given here, or read from the file its
    // helper writes once the SIP server accepts. Empty while none runs.
    Json sipServer = Json::object();
    QString sipServerFile;
};

using AreaInstaller = std::function<void(testing::FakeService&, SampleState&)>;

// Registers an area's routes at program start: `static const bool r = registerArea(...)`.
bool registerArea(const char* name, AreaInstaller installer);
const std::vector<std::pair<const char*, AreaInstaller>>& areas();

// Where the sample PBX runs ({"wss_url", "stun_url", "rpc_url"}); empty while none does.
Json sipServerOf(const SampleState& state);

// Loads a JSON file from the sample data folder (tenant seed data).
Json loadData(const QString& fileName);
// A JWT-shaped access token for `userId` that expires in `seconds` (unsigned: the client only reads "exp").
QString makeAccessToken(const std::string& userId, int seconds);
QString makeRefreshToken();
// The user behind a "Bearer" header, or nullptr.
const Json* userForRequest(const SampleState& state, const testing::RecordedRequest& request);

// A route for signed-in users, called as `route(request, user)`; a request without a valid
// access token gets 401 {"error": "Sign in again."}.
template <class Route>
testing::Handler signedIn(const SampleState& state, Route route)
{
    return [&state, route](const testing::RecordedRequest& request) {
        const Json* user = userForRequest(state, request);
        if (!user)
            return testing::Reply::json(401, Json{{"error", "Sign in again."}});
        return route(request, *user);
    };
}
// What the areas share to read requests and answer them.
testing::Reply unauthorized(); // 401: sign in again
testing::Reply notFound(const char* error);
bool isAdminRole(const Json& user); // super, company or reseller administrator
// The path's segment right after `prefix` ("/api/voicemails/" in "/api/voicemails/v1/audio" gives "v1").
QString segmentAfter(const QString& path, const QString& prefix);
// The first element of `list` whose `key` reads as `value`, or nullptr.
Json* findBy(Json& list, const char* key, const QString& value);

} // namespace quorvex::sample
