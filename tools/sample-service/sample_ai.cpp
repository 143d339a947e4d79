// AI and operations data of the sample tenant: AI leads, hand-offs, tool approvals and
// readiness with the kill switch; live conference moderation, AI voice agents and their
// analytics, CRM and audit logs, NOC diagnostics and alerts; call summaries, the live
// coach, the vendor AI studio; country capabilities and the group-meeting configuration.

#include "sample-service/sample_service.h"

#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

// One instance is made in install and shared by the handlers through a shared pointer, so a change
// written by one route shows up in the next read of another. It lives in memory and is filled from
// ai.json at install; nothing here writes it back to disk.
struct AiArea {
    Json data; // ai.json, changed by the writes
};





// A read of one part of the sample data for any signed-in user.
void serve(testing::FakeService& service, SampleState& state, std::shared_ptr<AiArea> area, const QString& path,
           const char* key)
{
    // The handler looks the key up at request time, so the answer includes earlier writes. It
    // keeps the bare key pointer and a reference to the state: pass a string literal as key, and
    // keep the state alive as long as the service.
    service.on("GET", path, [&state, area, key](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return Reply::json(area->data[key]);
    });
}

// The reads here come from serve, and the handlers below change the same lists, so an accepted
// hand-off or a decided tool run appears in the matching GET without further work.
void installAiControl(testing::FakeService& service, SampleState& state, std::shared_ptr<AiArea> area)
{
    serve(service, state, area, QStringLiteral("/api/ai-studio/leads"), "leads");
    serve(service, state, area, QStringLiteral("/api/ai-control/handoffs"), "handoffs");
    serve(service, state, area, QStringLiteral("/api/ai-control/readiness"), "readiness");

    service.on("PUT", QStringLiteral("/api/ai-studio/leads/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        // findBy gives a pointer into the stored list, not a copy, so setting the status through
        // it changes what the leads route returns. A body without a status puts the lead back to
        // "new".
        Json* lead = findBy(area->data["leads"], "id", segmentAfter(r.path, QStringLiteral("/api/ai-studio/leads/")));
        if (!lead)
            return notFound("Lead not found.");
        (*lead)["status"] = r.json().value("status", Json("new"));
        return Reply::json(Json{{"ok", true}});
    });

    // One wildcard route serves both actions on a hand-off and splits the path itself. For
    // /api/ai-control/handoffs/h1/accept the id is "h1" and the rest is "/accept"; a known id with
    // another method or ending falls through to the last 404.
    service.on("*", QStringLiteral("/api/ai-control/handoffs/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString prefix = QStringLiteral("/api/ai-control/handoffs/");
        const QString id = segmentAfter(r.path, prefix);
        Json* handoff = findBy(area->data["handoffs"], "id", id);
        if (!handoff)
            return notFound("Hand-off not found.");
        const QString rest = r.path.mid(prefix.size() + id.size());
        if (r.method == "POST" && rest == QLatin1String("/accept")) {
            (*handoff)["state"] = "accepted";
            return Reply::json(Json{{"ok", true}});
        }
        if (r.method == "GET" && rest == QLatin1String("/packet")) {
            // Packets are kept apart from the hand-offs, in an object keyed by hand-off id. A
            // hand-off can therefore exist without a packet, which gives its own 404 text.
            const Json* packet = json::get(area->data["packets"], id.toStdString());
            if (!packet)
                return notFound("No hand-off packet yet.");
            return Reply::json(*packet);
        }
        return notFound("Not found");
    });

    service.on("GET", QStringLiteral("/api/ai-control/tool-executions"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString status = r.query.queryItemValue(QStringLiteral("status"));
        Json list = Json::array();
        // An absent or empty status in the query lists all runs; otherwise the text must match
        // exactly, as in status=pending_approval.
        for (const auto& item : area->data["tool_executions"])
            if (status.isEmpty() || _asStr(json::get(item, "status")) == status)
                list.push_back(item);
        return Reply::json(list);
    });

    service.on("POST", QStringLiteral("/api/ai-control/tool-executions/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString prefix = QStringLiteral("/api/ai-control/tool-executions/");
        const QString id = segmentAfter(r.path, prefix);
        Json* execution = findBy(area->data["tool_executions"], "id", id);
        if (!execution)
            return notFound("Tool run not found.");
        // A run can be decided once. The status leaves pending_approval below, so a repeated
        // request stops here with 409 and can neither reverse the decision nor lower the backlog
        // count a second time.
        if (_asStr(json::get(*execution, "status")) != QLatin1String("pending_approval"))
            return Reply::json(409, Json{{"error", "This tool run was already decided."}});
        // The extra 1 skips the slash after the id, so ".../t1/approve" leaves "approve".
        const QString decision = r.path.mid(prefix.size() + id.size() + 1);
        (*execution)["status"] = decision == QLatin1String("approve") ? "approved" : "denied";
        // The readiness data holds its own count of waiting runs, which has to be moved along with
        // the list. It stops at zero: 2 becomes 1, while 0 would give -1 and stays 0.
        area->data["readiness"]["tool_backlog"]["pending_approvals"] =
            std::max<qint64>(0, _asInt(json::get(area->data["readiness"]["tool_backlog"], "pending_approvals")) - 1);
        return Reply::json(Json{{"ok", true}});
    });

    // Being an administrator is not enough here: the role must be exactly super_admin. The flag is
    // stored inside the readiness data, so clients see the new position through the readiness
    // route.
    service.on("PUT", QStringLiteral("/api/ai-control/kill-switch"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        if (_asStr(json::get(*user, "role")) != QLatin1String("super_admin"))
            return Reply::json(403, Json{{"error", "Only the platform owner can use the kill switch."}});
        area->data["readiness"]["kill_switch"]["engaged"] = isTrue(json::get(r.json(), "engaged"));
        return Reply::json(Json{{"ok", true}});
    });
}

// Most of the reads are plain serve routes. The conference, alert and alert test routes need their
// own handlers because they look at the path, the method or the body.
void installAdvancedOps(testing::FakeService& service, SampleState& state, std::shared_ptr<AiArea> area)
{
    serve(service, state, area, QStringLiteral("/api/ai-agents"), "ai_agents");
    serve(service, state, area, QStringLiteral("/api/ai-agents/analytics"), "ai_analytics");
    serve(service, state, area, QStringLiteral("/api/ai-studio/crm-logs"), "crm_logs");
    serve(service, state, area, QStringLiteral("/api/audit-logs"), "audit_logs");
    serve(service, state, area, QStringLiteral("/api/noc/diagnostics"), "noc_diagnostics");

    // GET and POST only: the room writes of the administration lists share the prefix.
    const testing::Handler room = [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString prefix = QStringLiteral("/api/conferences/");
        const QString id = segmentAfter(r.path, prefix);
        const QString rest = r.path.mid(prefix.size() + id.size());
        // Existence is tested with json::get first, because indexing a JSON object with an unknown
        // id would add an empty room to the data. After the test, live refers to the stored room,
        // so the actions below change it in place.
        Json& rooms = area->data["conference_live"];
        if (!json::get(rooms, id.toStdString()))
            return notFound("Conference not running.");
        Json& live = rooms[id.toStdString()];
        if (r.method == "GET" && rest == QLatin1String("/live"))
            return Reply::json(live);
        if (r.method == "POST" && rest == QLatin1String("/control")) {
            const Json body = r.json();
            const QString action = _asStr(json::get(body, "action"));
            const QString member = _asStr(json::get(body, "member"));
            // Locking concerns the room as a whole and ignores the member. The comparison gives
            // the new value directly: true for lock, false for unlock.
            if (action == QLatin1String("lock") || action == QLatin1String("unlock"))
                live["locked"] = action == QLatin1String("lock");
            // The member "all" selects everyone in the room, otherwise the id has to match. The
            // loop runs for each action but changes something for mute and unmute alone.
            for (auto& m : live["members"])
                if (member == QLatin1String("all") || _asStr(json::get(m, "id")) == member) {
                    if (action == QLatin1String("mute") || action == QLatin1String("unmute"))
                        m["muted"] = action == QLatin1String("mute");
                }
            if (action == QLatin1String("kick")) {
                // The members who stay are copied to a new array, which avoids erasing from the
                // list while walking it. With members 1, 2 and 3, kicking 2 stores 1 and 3; an
                // unknown id leaves the list as it was.
                Json kept = Json::array();
                for (const auto& m : live["members"])
                    if (_asStr(json::get(m, "id")) != member)
                        kept.push_back(m);
                live["members"] = kept;
            }
            return Reply::json(Json{{"ok", true}, {"message", ("Conference " + action + " done.").toStdString()}});
        }
        return notFound("Not found");
    };
    // Both methods share one handler, which tells them apart itself: the live view answers to GET
    // and the control action to POST, and a mismatch ends in its 404.
    service.on("GET", QStringLiteral("/api/conferences/*"), room);
    service.on("POST", QStringLiteral("/api/conferences/*"), room);

    // PUT changes the settings and needs an administrator; any other method returns them to
    // whoever is signed in. The role is tested before the body is read, so a refused request
    // changes nothing.
    service.on("*", QStringLiteral("/api/noc/alerts-config"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        Json& config = area->data["noc_alerts"];
        if (r.method == "PUT") {
            if (!isAdminRole(*user))
                return Reply::json(403, Json{{"error", "Administrators only."}});
            const Json body = r.json();
            config["enabled"] = isTrue(json::get(body, "enabled"));
            config["webhook_url"] = body.value("webhook_url", Json(""));
            // The secret itself is not stored, just the fact that one was given. An empty or
            // missing secret keeps the flag as it is, so a client can save the other fields
            // without sending the secret again. A missing webhook_url, in contrast, clears the
            // address.
            if (!_asStr(json::get(body, "webhook_secret")).isEmpty())
                config["has_webhook_secret"] = true;
            return Reply::json(Json{{"ok", true}});
        }
        return Reply::json(config);
    });

    service.on("POST", QStringLiteral("/api/noc/alerts/test"), [&state](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        if (!_asStr(json::get(r.json(), "webhook_url")).startsWith(QLatin1String("https://")))
            return Reply::json(400, Json{{"error", "The webhook address must start with https://"}});
        return Reply::json(Json{{"message", "Test NOC alert delivered to your webhook."}});
    });
}

// These routes answer with prepared data or fixed values and store nothing, so repeated calls give
// the same result for the same input.
void installAssistants(testing::FakeService& service, SampleState& state, std::shared_ptr<AiArea> area)
{
    service.on("POST", QStringLiteral("/api/ai-agents/summarize-cdr"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return Reply::json(area->data["summary"]);
    });

    service.on("POST", QStringLiteral("/api/ai-copilot/analyze"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        // The text has to be present, but its content does not influence the answer, which is the
        // same prepared analysis each time.
        if (_asStr(json::get(r.json(), "text")).isEmpty())
            return Reply::json(400, Json{{"error", "Nothing to analyse."}});
        return Reply::json(area->data["copilot"]);
    });

    service.on("GET", QStringLiteral("/api/ai-studio/vendor-templates"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        // The list is wrapped in an object under "templates", which is why this read does not go
        // through serve.
        return Reply::json(Json{{"templates", area->data["vendor_templates"]}});
    });

    service.on("POST", QStringLiteral("/api/ai-studio/vendor-provision"), [&state](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        if (!isAdminRole(*user))
            return Reply::json(403, Json{{"error", "Administrators only."}});
        const Json body = r.json();
        // The name is trimmed before the test, so one made of spaces counts as empty. The checks
        // run from sign-in to role to content, and the agent id returned is a constant.
        if (_asStr(json::get(body, "business_name")).trimmed().isEmpty())
            return Reply::json(400, Json{{"error", "Enter the business name."}});
        return Reply::json(Json{{"ok", true}, {"agent_id", "agent_vendor_1"}});
    });

    service.on("POST", QStringLiteral("/api/ai-studio/vendor-order-test"), [&state](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString url = _asStr(json::get(r.json(), "order_webhook_url"));
        // A wrong address is reported in the body, with ok set to false and a reason, whereas the
        // NOC alert test answers the same mistake with a 400.
        if (!url.startsWith(QLatin1String("https://")))
            return Reply::json(Json{{"ok", false}, {"reason", "The POS webhook must use https://"}});
        return Reply::json(Json{{"ok", true}, {"status", 200}, {"ref", "POS-48213"}});
    });
}

void installCapabilities(testing::FakeService& service, SampleState& state, std::shared_ptr<AiArea> area)
{
    serve(service, state, area, QStringLiteral("/api/mobile/capabilities"), "capabilities");

    // As with the alert settings, PUT is for administrators and other methods read the stored
    // configuration.
    service.on("*", QStringLiteral("/api/mobile/agora/config"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        Json& config = area->data["agora"];
        if (r.method == "PUT") {
            if (!isAdminRole(*user))
                return Reply::json(403, Json{{"error", "Administrators only."}});
            const Json body = r.json();
            const QString appId = _asStr(json::get(body, "app_id"));
            // Only the length is checked, and before anything is written: an id of 31 or 33
            // characters gives a 400 and leaves the old configuration whole.
            if (appId.size() != 32)
                return Reply::json(400, Json{{"error", "The App ID has 32 characters."}});
            config["app_id"] = appId.toStdString();
            config["enabled"] = isNotFalse(json::get(body, "enabled"));
            // The certificate is reduced to a flag, like the webhook secret, and leaving it out
            // keeps the flag already set.
            if (!_asStr(json::get(body, "app_certificate")).isEmpty())
                config["has_certificate"] = true;
            return Reply::json(Json{{"ok", true}});
        }
        return Reply::json(config);
    });
}

void install(testing::FakeService& service, SampleState& state)
{
    // The handlers run long after this function has returned, so they hold the data by shared
    // pointer. All four installers must receive this same object, or writes in one group would not
    // reach reads in another.
    auto area = std::make_shared<AiArea>();
    area->data = loadData(QStringLiteral("ai.json"));
    installAiControl(service, state, area);
    installAdvancedOps(service, state, area);
    installAssistants(service, state, area);
    installCapabilities(service, state, area);
}

// Initialising this constant makes the call to registerArea as the program starts, handing over
// install under the name "ai". The constant itself is not read here.
const bool registered = registerArea("ai", install);

} // namespace

} // namespace quorvex::sample
