// The softphone's own requests: the user's SIP credentials and the ICE servers (both
// pointing at the sample PBX when it runs), the push device and its heartbeat.

#include "sample-service/sample_service.h"

namespace quorvex::sample {

namespace {

// Calls in this file find this function before the shared one of the same name, so the SIP routes
// answer "Unauthorized" where other areas say "Sign in again."
testing::Reply unauthorized() { return testing::Reply::json(401, Json{{"error", "Unauthorized"}}); }

void install(testing::FakeService& service, SampleState& state)
{
    const Json seed = loadData(QStringLiteral("sip.json"));
    // Taken out as a string because the routes capture it by value; `seed` is gone once install
    // returns.
    const std::string domain = textAt(seed, "domain").toStdString();

    service.on("GET", QStringLiteral("/api/mobile/me/sip-credentials"), [&state, domain](const testing::RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        // A signed-in user without an extension gets 404 rather than 401, as signing in again
        // wouldn't help.
        const QString extension = textAt(*user, "extension_number");
        if (extension.isEmpty())
            return testing::Reply::json(404, Json{{"error", "No extension is assigned to you yet."}});
        Json sip = Json::object();
        sip["extension"] = extension.toStdString();
        sip["password"] = textAt(*user, "sip_password").toStdString();
        sip["domain"] = domain;
        Json answer = Json::object();
        answer["sip"] = sip;
        // The answer has this array even when no PBX runs; it is then empty, and the credentials
        // are still given.
        answer["wss_urls"] = Json::array();
        // Looked up on each request, not once in install, so the address appears as soon as the
        // PBX has been announced.
        const Json server = sipServerOf(state);
        if (const QString url = textAt(server, "wss_url"); !url.isEmpty())
            answer["wss_urls"].push_back(url.toStdString());
        return testing::Reply::json(answer);
    });

    service.on("GET", QStringLiteral("/api/webrtc/ice-config"), [&state](const testing::RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        Json servers = Json::array();
        const Json server = sipServerOf(state);
        // Without a STUN address the list stays empty, and the request still succeeds.
        if (const QString stun = textAt(server, "stun_url"); !stun.isEmpty())
            servers.push_back(Json{{"urls", Json::array({stun.toStdString()})}});
        return testing::Reply::json(Json{{"iceServers", servers}});
    });

    // Desktops have no push tokens: the device is noted, nothing can wake it.
    service.on("POST", QStringLiteral("/api/mobile/push-token"), [&state](const testing::RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return testing::Reply::json(Json{{"ok", true}});
    });
    service.on("POST", QStringLiteral("/api/mobile/push/heartbeat"), [&state](const testing::RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return testing::Reply::json(
            Json{{"ok", true}, {"apns_configured", false}, {"fcm_configured", false}, {"has_wakeable_device", false}});
    });
}

const bool registered = registerArea("sip", install);

} // namespace

} // namespace quorvex::sample
