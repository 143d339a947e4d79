// The service's side of a call in progress: the switch's call control for the user's own
// extension, the CRM caller lookup (seeded from data/callops.json) and the call-quality
// telemetry, whose answer recommends the relay when the MOS is poor.

#include "sample-service/sample_service.h"

#include "services/rest_path.h"

#include <memory>
#include <set>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

// The switch's calls, as far as the sample knows them: which extensions record and which
// park slot each parked call took.
struct SwitchState {
    // Extensions that are recording now. As a set it takes a repeated start or stop without harm.
    std::set<std::string> recording;
    // Counts the calls parked so far; control turns it into a slot with a modulo.
    int nextSlot = 0;
};

// Checks the request from the outside in: a JSON object, then the user's own extension, then the
// action. Bad requests get a 400 or 403 with "error", while an action that is understood but
// cannot be done answers with "ok" false and a "message".
Reply control(const Json& seed, SwitchState& calls, const RecordedRequest& r, const Json& user)
{
    const std::optional<Json> body = json::parseObject(r.body);
    if (!body)
        return Reply::json(400, Json{{"ok", false}, {"error", "Send the action as a JSON object."}});
    const QString extension = textAt(*body, "extension_number");
    const QString action = textAt(*body, "action");
    // An empty extension is refused on its own, because it would otherwise equal that of a user
    // whose extension is empty too.
    if (extension.isEmpty() || extension != textAt(user, "extension_number"))
        return Reply::json(403, Json{{"ok", false}, {"error", "That extension is not yours."}});
    const std::string ext = extension.toStdString();
    if (action == QLatin1String("warm_transfer")) {
        const QString target = textAt(*body, "target");
        if (target.isEmpty())
            return Reply::json(Json{{"ok", false}, {"message", "Nobody to transfer the caller to."}});
        return Reply::json(Json{{"ok", true}, {"message", ("Caller handed to " + target).toStdString()}});
    }
    if (action == QLatin1String("conference_merge"))
        return Reply::json(Json{{"ok", true}, {"message", "Three-way conference started"}});
    if (action == QLatin1String("record_start")) {
        calls.recording.insert(ext);
        return Reply::json(Json{{"ok", true}, {"message", "Recording started"}});
    }
    if (action == QLatin1String("record_stop")) {
        calls.recording.erase(ext);
        return Reply::json(Json{{"ok", true}, {"message", "Recording stopped"}});
    }
    if (action == QLatin1String("park")) {
        const Json* parking = json::get(seed, "park_slots");
        if (!parking || !parking->is_array() || parking->empty())
            return Reply::json(Json{{"ok", false}, {"message", "No park slot is free."}});
        // Slots are handed out in turn. With three slots the calls take index 0, 1, 2 and then 0
        // again. The empty check above also keeps the modulo from dividing by zero.
        const Json& slot = (*parking)[size_t(calls.nextSlot++) % parking->size()];
        return Reply::json(Json{{"ok", true}, {"message", "Parked on " + slot.get<std::string>()}});
    }
    if (action == QLatin1String("flip"))
        return Reply::json(Json{{"ok", true}, {"message", "Ringing your other devices"}});
    // Reached when no branch above returned, so a new action needs its own branch before this
    // line.
    return Reply::json(400, Json{{"ok", false}, {"error", ("Unknown action " + action).toStdString()}});
}

Reply lookup(const Json& seed, const RecordedRequest& r)
{
    const QString number = r.query.queryItemValue(QStringLiteral("number"), QUrl::FullyDecoded).trimmed();
    // Numbers as a caller-id shows them vary in spaces, dashes and the leading "+".
    const QString key = rest::digitsOnly(number);
    // A number without digits gives an empty key, which would match a contact whose number has
    // none either, so the search is skipped. Otherwise the first contact with the same digits
    // wins.
    if (const Json* contacts = json::get(seed, "crm_contacts"); contacts && contacts->is_array() && !key.isEmpty())
        for (const Json& contact : *contacts)
            if (rest::digitsOnly(textAt(contact, "number")) == key) {
                // A copy, so that the "matched" mark goes into the answer and not into the shared
                // seed.
                Json answer = contact;
                answer["matched"] = true;
                return Reply::json(answer);
            }
    // A miss is a normal answer, not an error: it has the number as it was asked for and an empty
    // notes array.
    return Reply::json(Json{{"number", number.toStdString()}, {"matched", false}, {"notes", Json::array()}});
}

Reply telemetry(const RecordedRequest& r)
{
    const std::optional<Json> body = json::parseObject(r.body);
    const Json* mos = body ? json::get(*body, "mos") : nullptr;
    // A missing body, a missing score or one that is not a number counts as not poor. The limit
    // itself is not poor either: 3.4 recommends the relay, 3.5 does not.
    const bool poor = mos && mos->is_number() && mos->get<double>() < 3.5;
    return Reply::json(Json{{"ok", true}, {"recommend_turn_relay", poor}});
}

void install(testing::FakeService& service, SampleState& state)
{
    auto seed = std::make_shared<Json>(loadData(QStringLiteral("callops.json")));
    // Held by the handler through a shared pointer, so the recording set and slot counter last
    // from one request to the next.
    auto calls = std::make_shared<SwitchState>();
    service.on("POST", QStringLiteral("/api/mobile/calls/control"),
               signedIn(state, [seed, calls](const RecordedRequest& r, const Json& user) { return control(*seed, *calls, r, user); }));
    service.on("GET", QStringLiteral("/api/mobile/crm/lookup"),
               signedIn(state, [seed](const RecordedRequest& r, const Json&) { return lookup(*seed, r); }));
    service.on("POST", QStringLiteral("/api/reports/quality/client-telemetry"),
               signedIn(state, [](const RecordedRequest& r, const Json&) { return telemetry(r); }));
}

// Registers the installer by name during start-up, before main runs.
const bool registered = registerArea("callops", install);

} // namespace

} // namespace quorvex::sample
