// The sample tenant's phone system: the eleven administration lists (seeded from
// data/admin.json) with their create, update and delete routes, the extension features and
// the holiday switch, and company creation. Writes are kept in memory for the run.
//
// QUORVEX_SAMPLE_ADMIN_BULK="<extensions>,<each other kind>" grows the lists with generated
// rows to that size (the hub-load benchmark serves 5,000 extensions this way).

#include "sample-service/sample_service.h"

#include <QUrl>

#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

// Who may read or write a kind. The order carries no ranking; allowed names the roles for each
// level.
enum class Access { Everyone, Admin, SuperAdmin };

// One administration kind as the service keeps it.
struct Kind {
    const char* key;       // its list in admin.json
    const char* path;      // the collection; items are path/<id>
    const char* idPrefix;
    Access reads;
    Access writes;
    const char* required;  // a field a new row cannot do without
    const char* requiredText;
    const char* unique;    // a field no two rows share, or nullptr
    const char* uniqueLabel;
    const char* secret;    // a field never listed, or nullptr
};

// Each entry gives one list and its routes in install, with the rows seeded from the list of the
// same name in admin.json. Carrier trunks are the one kind with a secret field and the one closed
// to company administrators. Menus, recordings, opening hours and trunks have no unique field, so
// two of their rows may look alike.
const Kind kKinds[] = {
    {"extensions", "/api/extensions", "ext_", Access::Everyone, Access::Admin, "extension_number",
     "Enter an extension number.", "extension_number", "Extension", nullptr},
    {"queues", "/api/queues", "q_", Access::Admin, Access::Admin, "name", "Give the queue a name.",
     "queue_extension", "Number", nullptr},
    {"dids", "/api/dids", "did_", Access::Admin, Access::Admin, "phone_number", "Enter the phone number.",
     "phone_number", "Phone number", nullptr},
    {"ring_groups", "/api/ring-groups", "rg_", Access::Admin, Access::Admin, "name", "Give the ring group a name.",
     "group_extension", "Number", nullptr},
    {"ivrs", "/api/ivrs", "ivr_", Access::Admin, Access::Admin, "name", "Give the menu a name.", nullptr, nullptr,
     nullptr},
    {"conferences", "/api/conferences", "conf_", Access::Admin, Access::Admin, "name", "Give the room a name.",
     "room_number", "Room", nullptr},
    {"recordings", "/api/recordings", "rec_", Access::Admin, Access::Admin, "name", "Give the recording a name.",
     nullptr, nullptr, nullptr},
    {"time_conditions", "/api/time-conditions", "tc_", Access::Admin, Access::Admin, "name",
     "Give the opening hours a name.", nullptr, nullptr, nullptr},
    {"outbound_routes", "/api/outbound-routes", "or_", Access::Admin, Access::Admin, "dial_prefix",
     "Enter the dial prefix.", "dial_prefix", "Prefix", nullptr},
    {"blacklist", "/api/blacklist", "bl_", Access::Admin, Access::Admin, "number_or_prefix",
     "Enter a number or prefix to block.", "number_or_prefix", "Rule for", nullptr},
    {"carrier_trunks", "/api/carrier-trunks", "trunk_", Access::SuperAdmin, Access::SuperAdmin, "host",
     "Enter the carrier's SIP host.", nullptr, nullptr, "password"},
};

// One object is shared by the route handlers of all kinds, so a change made through one route
// shows in the next list.
struct AdminArea {
    std::map<std::string, Json> lists; // kind key -> array of rows
    Json tenants = Json::array();      // companies created during the run
    // Numbers new rows and new companies alike, so this counter does not give the same suffix
    // twice in a run, even across kinds.
    int nextId = 1;
};

QString roleOf(const Json& user) { return _asStr(json::get(user, "role")); }

// Compares exact role names. A role other than the three administrator roles passes for Everyone
// alone.
bool allowed(Access access, const Json& user)
{
    const QString role = roleOf(user);
    switch (access) {
    case Access::Everyone:
        return true;
    case Access::Admin:
        return role == QLatin1String("super_admin") || role == QLatin1String("tenant_admin")
            || role == QLatin1String("reseller_admin");
    case Access::SuperAdmin:
        return role == QLatin1String("super_admin");
    }
    return false;
}

Reply error(int status, const QString& text) { return Reply::json(status, Json{{"error", text.toStdString()}}); }

Reply forbidden(Access access)
{
    if (access == Access::SuperAdmin)
        return error(403, QStringLiteral("Only the platform administrator manages carrier trunks."));
    return error(403, QStringLiteral("Only company administrators manage the phone system."));
}

QString textOf(const Json& row, const char* key) { return _asStr(json::get(row, key)); }

// A row as lists show it: a trunk's password and, for users who are not administrators,
// other people's SIP passwords and voicemail PINs stay at the service.
Json shown(const Kind& kind, Json row, const Json& user)
{
    // The row was passed by value, so erasing here leaves the stored entry whole.
    if (kind.secret)
        row.erase(kind.secret);
    // A user with extension 2005 still gets the password and PIN of row 2005, but not those of
    // other rows.
    if (QLatin1String(kind.key) == QLatin1String("extensions") && !allowed(Access::Admin, user)
        && textOf(row, "extension_number") != textOf(user, "extension_number")) {
        row.erase("sip_password");
        row.erase("voicemail_pin");
    }
    return row;
}

// A company's administrators see its own rows and those of no company; the platform
// administrator sees every company's.
bool visibleTo(const Json& row, const Json& user)
{
    const QString tenant = textOf(row, "tenant_id");
    return tenant.isEmpty() || allowed(Access::SuperAdmin, user) || tenant == textOf(user, "tenant_id");
}

// A row the user may not see comes back as null, just like an unknown id, so a caller answers both
// with the same 404. The pointer leads into the list itself: writes through it are stored, and it
// must not be used after rows are added or removed.
Json* findRow(Json& list, const QString& id, const Json& user)
{
    for (auto& row : list)
        if (textOf(row, "id") == id)
            return visibleTo(row, user) ? &row : nullptr;
    return nullptr;
}

// Another row that already holds `value` in the kind's unique field.
bool taken(const Kind& kind, const Json& list, const QString& value, const QString& exceptId)
{
    // Empty values do not clash, so several queues may go without a number.
    if (!kind.unique || value.isEmpty())
        return false;
    // Looks at the rows of all companies, whether or not the user can see them. The row named by
    // exceptId is left out, so an entry does not clash with itself.
    for (const auto& row : list)
        if (textOf(row, kind.unique) == value && textOf(row, "id") != exceptId)
            return true;
    return false;
}

Reply takenReply(const Kind& kind, const QString& value)
{
    return error(409,
                 QLatin1String(kind.uniqueLabel) + QLatin1Char(' ') + value + QStringLiteral(" is already in use."));
}

// A reset SIP password reaches the user's own credentials too.
void syncUserSipPassword(SampleState& state, const Json& extension)
{
    const Json* password = json::get(extension, "sip_password");
    if (!password)
        return;
    // Users and extensions are matched by number. Without this copy the user's entry would keep
    // the old password after a reset.
    for (auto& user : state.users)
        if (textOf(user, "extension_number") == textOf(extension, "extension_number"))
            user["sip_password"] = *password;
}

Reply listRows(const Kind& kind, AdminArea& area, const Json& user)
{
    if (!allowed(kind.reads, user))
        return forbidden(kind.reads);
    const Json& list = area.lists[kind.key];
    // Rows go out as they are when nothing of them is hidden from this user.
    if (!kind.secret && allowed(Access::SuperAdmin, user))
        return Reply::json(list);
    // Trunks come this way even for the platform administrator, because shown has to take out
    // their password.
    Json out = Json::array();
    for (const auto& row : list)
        if (visibleTo(row, user))
            out.push_back(shown(kind, row, user));
    return Reply::json(out);
}

// The checks run from permission to body type, required field and clash, answering 403, 400, 422
// and 409. Nothing is stored until all have passed.
Reply createRow(const Kind& kind, AdminArea& area, const Json& user, const Json& body)
{
    if (!allowed(kind.writes, user))
        return forbidden(kind.writes);
    // A body that is not valid JSON arrives as null and is stopped here too.
    if (!body.is_object())
        return error(400, QStringLiteral("Send the new entry as a JSON object."));
    if (textOf(body, kind.required).isEmpty())
        return error(422, QString::fromUtf8(kind.requiredText));
    Json& list = area.lists[kind.key];
    const QString unique = kind.unique ? textOf(body, kind.unique) : QString();
    if (taken(kind, list, unique, QString()))
        return takenReply(kind, unique);
    Json row = Json::object();
    std::string id = kind.idPrefix + std::to_string(area.nextId++);
    // An extension's id follows its number, as in growLists: 2005 becomes ext_2005. The counter
    // has moved on all the same, so the suffixes of other kinds can have gaps.
    if (QLatin1String(kind.key) == QLatin1String("extensions"))
        id = kind.idPrefix + unique.toStdString();
    row["id"] = id;
    for (auto it = body.begin(); it != body.end(); ++it)
        row[it.key()] = it.value();
    // A row sent without a company joins the caller's. Trunks are left out, as their writes belong
    // to the platform administrator.
    if (!json::get(row, "tenant_id") && kind.writes != Access::SuperAdmin)
        row["tenant_id"] = textOf(user, "tenant_id").toStdString();
    if (!json::get(row, "status") && QLatin1String(kind.key) != QLatin1String("carrier_trunks"))
        row["status"] = "active";
    // A new extension signs in to its company's SIP domain, as the others of the company do.
    if (QLatin1String(kind.key) == QLatin1String("extensions"))
        for (const auto& other : list)
            if (textOf(other, "tenant_id") == textOf(row, "tenant_id")) {
                // Taken from the first row of the same company, and just for fields the body left
                // out. The new row is not in the list yet, so it cannot match itself.
                for (const char* key : {"domain", "company_name"})
                    if (!json::get(row, key) && json::get(other, key))
                        row[key] = *json::get(other, key);
                break;
            }
    // Only the platform administrator prices inbound minutes.
    if (QLatin1String(kind.key) == QLatin1String("dids") && !allowed(Access::SuperAdmin, user))
        row.erase("inbound_rate_per_min");
    // Stored as a copy, because the answer below is still made from row.
    list.push_back(row);
    return Reply::json(201, shown(kind, row, user));
}

// Merges the body into the stored row, so fields that were not sent keep their value. The checks
// all come before the first write, and a refused change leaves the row as it was.
Reply updateRow(const Kind& kind, SampleState& state, AdminArea& area, const Json& user, const QString& id,
                const Json& body)
{
    if (!allowed(kind.writes, user))
        return forbidden(kind.writes);
    Json& list = area.lists[kind.key];
    Json* row = findRow(list, id, user);
    if (!row)
        return error(404, QStringLiteral("That entry no longer exists."));
    if (!body.is_object())
        return error(400, QStringLiteral("Send the changes as a JSON object."));
    // Checked just when the body names the field. Passing the row's own id means that sending its
    // current number again is not a clash.
    if (kind.unique && json::get(body, kind.unique) && taken(kind, list, textOf(body, kind.unique), id))
        return takenReply(kind, textOf(body, kind.unique));
    // The pointer also serves as the flag that a password was sent. One of 7 characters is
    // refused, one of 8 passes.
    const Json* password = json::get(body, "sip_password");
    if (password && textOf(body, "sip_password").size() < 8)
        return error(422, QStringLiteral("A SIP password needs at least 8 characters."));
    // The id stays fixed because findRow and the item routes go by it. An inbound price from
    // anyone but the platform administrator is left out without an error, and the other fields
    // still apply.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "id" && !(it.key() == "inbound_rate_per_min" && !allowed(Access::SuperAdmin, user)))
            (*row)[it.key()] = it.value();
    // Comes after the merge, since the new password is read from the row.
    if (password)
        syncUserSipPassword(state, *row);
    return Reply::json(shown(kind, *row, user));
}

// A row of another company is passed over and ends in the 404, as if it did not exist.
Reply deleteRow(const Kind& kind, AdminArea& area, const Json& user, const QString& id)
{
    if (!allowed(kind.writes, user))
        return forbidden(kind.writes);
    Json& list = area.lists[kind.key];
    for (auto it = list.begin(); it != list.end(); ++it)
        if (textOf(*it, "id") == id && visibleTo(*it, user)) {
            list.erase(it);
            return Reply::json(Json{{"ok", true}});
        }
    return error(404, QStringLiteral("That entry no longer exists."));
}

// Open to ordinary users, unlike updateRow, and so it copies just the six keys named below; other
// fields in the body are ignored.
Reply setFeatures(AdminArea& area, const Json& user, const QString& id, const Json& body)
{
    Json* row = findRow(area.lists["extensions"], id, user);
    if (!row)
        return error(404, QStringLiteral("That extension no longer exists."));
    // People may change their own call features; administrators anyone's.
    if (!allowed(Access::Admin, user) && textOf(*row, "extension_number") != textOf(user, "extension_number"))
        return forbidden(Access::Admin);
    const QString policy = textOf(body, "recording_policy");
    if (json::get(body, "recording_policy") && policy != QLatin1String("always") && policy != QLatin1String("never")
        && policy != QLatin1String("on_demand"))
        return error(422, QStringLiteral("Choose always, never or on demand for call recording."));
    for (const char* key : {"recording_policy", "forward_to", "dnd_enabled", "call_waiting", "forward_busy",
                            "forward_noanswer"})
        if (const Json* value = json::get(body, key))
            (*row)[key] = *value;
    // Whoever gets this far is an administrator or has this extension, and shown would hide
    // nothing from either, so the row goes out as stored.
    return Reply::json(*row);
}

Reply setHoliday(AdminArea& area, const Json& user, const QString& id, const Json& body)
{
    if (!allowed(Access::Admin, user))
        return forbidden(Access::Admin);
    Json* row = findRow(area.lists["time_conditions"], id, user);
    if (!row)
        return error(404, QStringLiteral("Those opening hours no longer exist."));
    const Json* mode = json::get(body, "holiday_mode");
    // Needs a real JSON boolean: the text "true" or the number 1 is answered with 422, so the
    // stored switch keeps its type.
    if (!mode || !mode->is_boolean())
        return error(422, QStringLiteral("Say whether holiday mode is on or off."));
    (*row)["holiday_mode"] = *mode;
    return Reply::json(*row);
}

// The roles are compared here because no Access level fits: resellers may add companies, company
// administrators may not.
Reply createTenant(AdminArea& area, const Json& user, const Json& body)
{
    const QString role = roleOf(user);
    if (role != QLatin1String("super_admin") && role != QLatin1String("reseller_admin"))
        return error(403, QStringLiteral("Only platform and reseller administrators can add companies."));
    const QString name = textOf(body, "company_name");
    // Put in lower case before it is compared and stored, so Acme.Example and acme.example count
    // as one domain.
    const QString domain = textOf(body, "domain").toLower();
    if (name.isEmpty() || domain.isEmpty())
        return error(422, QStringLiteral("Enter the company's name and SIP domain."));
    for (const auto& tenant : area.tenants)
        if (textOf(tenant, "domain") == domain)
            return error(409, QStringLiteral("The domain ") + domain + QStringLiteral(" is already in use."));
    Json tenant = body;
    tenant["id"] = "ten_" + std::to_string(area.nextId++);
    tenant["domain"] = domain.toStdString();
    // Set after the body is copied, so it replaces a billing_mode sent along. Any billing_type
    // other than postpaid becomes prepaid.
    tenant["billing_mode"] = textOf(body, "billing_type") == QLatin1String("postpaid") ? "postpaid" : "prepaid";
    area.tenants.push_back(tenant);
    return Reply::json(201, tenant);
}

// Generated rows up to the sizes the benchmark asks for.
void growLists(AdminArea& area, int extensions, int eachOther)
{
    static const char* const firstNames[] = {"Avery", "Blake", "Casey", "Devon",
                                             "Emery", "Finley", "Harper", "Jordan"};
    static const char* const lastNames[] = {"Nguyen", "Patel", "Garcia", "Okafor",
                                            "Schmidt", "Rossi", "Kowalski", "Haddad"};
    Json& ext = area.lists["extensions"];
    // Starts behind the existing rows, so those stay as they are and a list already long enough
    // does not change. The number follows the position: after 12 rows the first generated one is
    // 2012.
    for (int i = int(ext.size()); i < extensions; ++i) {
        const std::string number = std::to_string(2000 + i);
        Json row = Json::object();
        row["id"] = "ext_" + number;
        row["tenant_id"] = "tnt_sample";
        row["extension_number"] = number;
        // Row 21 takes first name 21 % 8 = 5 and last name 21 / 8 = 2, which gives Finley Garcia.
        // The pairs repeat after 64 rows.
        row["caller_id_name"] = std::string(firstNames[i % 8]) + " " + lastNames[(i / 8) % 8];
        row["caller_id_number"] = "+13125550100";
        row["company_name"] = "Northwind Dental Group";
        // Remainders of the position give a mix of states that is the same in each run; here rows
        // 17, 34 and 51 are suspended.
        row["status"] = i % 17 == 0 ? "suspended" : "active";
        row["sip_password"] = "sip-" + number + "-bulk";
        // Stays between 1000 and 9999, so it has four digits: row 300 gives 11100 % 9000 = 2100
        // and the PIN 3100.
        row["voicemail_pin"] = std::to_string(1000 + (i * 37) % 9000);
        row["recording_policy"] = i % 3 == 0 ? "on_demand" : "always";
        row["forward_to"] = "";
        row["webrtc_enabled"] = true;
        row["dnd_enabled"] = i % 11 == 0;
        row["call_waiting"] = true;
        row["forward_busy"] = "voicemail";
        row["forward_noanswer"] = "voicemail";
        ext.push_back(std::move(row));
    }
    for (const Kind& kind : kKinds) {
        if (QLatin1String(kind.key) == QLatin1String("extensions"))
            continue;
        Json& list = area.lists[kind.key];
        // Generated rows start as the list's first entry, so they carry the fields of a seeded
        // one. It has to be a copy: push_back below can move the rows and would leave a reference
        // dangling. An empty list gives rows with little more than an id.
        const Json model = list.empty() ? Json::object() : list.front();
        for (int i = int(list.size()); i < eachOther; ++i) {
            Json row = model;
            row["id"] = kind.idPrefix + std::string("bulk_") + std::to_string(i);
            if (json::get(row, "name"))
                row["name"] = _asStr(json::get(model, "name")).toStdString() + " " + std::to_string(i);
            // Replaces the value copied from the model, which would otherwise be the same in all
            // generated rows. Row 5 gets 70005.
            if (kind.unique)
                row[kind.unique] = std::to_string(70000 + i);
            list.push_back(std::move(row));
        }
    }
}

// Fills the lists before it adds the routes. The handlers hold the AdminArea through a shared
// pointer, so it lives on after this returns, while state is held by reference and must outlive
// their use.
void install(testing::FakeService& service, SampleState& state)
{
    auto area = std::make_shared<AdminArea>();
    const Json seed = loadData(QStringLiteral("admin.json"));
    for (const Kind& kind : kKinds)
        area->lists[kind.key] = json::arrayAt(seed, kind.key);
    // Both sizes are needed: 5000,200 splits in two and grows the lists, while an unset variable
    // or a single number gives one part and leaves the seed as it is.
    const QStringList bulk = qEnvironmentVariable("QUORVEX_SAMPLE_ADMIN_BULK").split(QLatin1Char(','));
    if (bulk.size() == 2)
        growLists(*area, bulk[0].toInt(), bulk[1].toInt());

    // Every route is for signed-in users.
    for (const Kind& kind : kKinds) {
        const QString path = QString::fromLatin1(kind.path);
        service.on("GET", path, signedIn(state, [kind, area](const RecordedRequest&, const Json& user) {
            return listRows(kind, *area, user);
        }));
        service.on("POST", path, signedIn(state, [kind, area](const RecordedRequest& r, const Json& user) {
            return createRow(kind, *area, user, r.json());
        }));
        const auto itemRoute = signedIn(state, [kind, &state, area, path](const RecordedRequest& r,
                                                                          const Json& user) {
            // path/<id> or path/<id>/<action>, the id as one encoded segment.
            const QList<QByteArray> rest = r.rawPath.mid(path.size() + 1).split('/');
            // Decoded after the split, so an id with an encoded slash, such as a%2Fb, stays one
            // segment. For /api/queues/q_3 the id is q_3 and the action is empty.
            const QString id = QUrl::fromPercentEncoding(rest.value(0));
            const QByteArray action = rest.value(1);
            if (rest.size() > 2)
                return error(404, QStringLiteral("No such route."));
            // The two named actions are matched before the general test below, which answers any
            // other action with 404.
            if (r.method == "PUT" && action == "features" && QLatin1String(kind.key) == QLatin1String("extensions"))
                return setFeatures(*area, user, id, r.json());
            if (r.method == "PUT" && action == "holiday"
                && QLatin1String(kind.key) == QLatin1String("time_conditions"))
                return setHoliday(*area, user, id, r.json());
            if (!action.isEmpty())
                return error(404, QStringLiteral("No such route."));
            if (r.method == "PUT")
                return updateRow(kind, state, *area, user, id, r.json());
            return deleteRow(kind, *area, user, id);
        });
        // PUT and DELETE only: reading an item is another area's route (a recording's audio).
        service.on("PUT", path + QStringLiteral("/*"), itemRoute);
        service.on("DELETE", path + QStringLiteral("/*"), itemRoute);
    }
    service.on("POST", QStringLiteral("/api/tenants"),
               signedIn(state, [area](const RecordedRequest& r, const Json& user) {
                   return createTenant(*area, user, r.json());
               }));
}

// The initialiser runs while static objects are set up, before main, so the area is registered by
// the time main installs the areas.
const bool registered = registerArea("admin", install);

} // namespace

} // namespace quorvex::sample
