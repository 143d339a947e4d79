// Money and customer data of the sample tenant: tenant wallets and limits, top-ups and the
// ledger, the plan's usage, call rates with the user's wallet, voicemails with their audio,
// CRM contacts and call notes, and the recording library with transcripts and share links.

#include "sample-service/sample_service.h"

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

// The one set of data that the handlers of this file share. It is read from the seed file when the
// area is installed and then lives in memory, so a write by one handler, such as a top-up or a
// deleted voicemail, shows in the next read by another. Nothing here saves it back to disk.
struct BillingArea {
    Json data; // billing.json, changed by the writes
};


// Used where one exact role is needed, as in the budget route; the other role checks in this file
// go through isAdminRole.
QString roleOf(const Json& user) { return _asStr(json::get(user, "role")); }



// The record as the service shows it: without the sample's own keys.
Json published(Json item)
{
    // The record came in by value, so erasing here leaves the stored one whole: audioReply still
    // needs its audio name and the transcript routes its transcript_detail. Erasing a key that a
    // record lacks does nothing, so voicemails and recordings can share this function.
    item.erase("audio");
    item.erase("transcript_detail");
    return item;
}

Reply audioReply(const Json& item)
{
    // The file name comes from the stored record, not from the request, and is looked up in the
    // audio folder of the data directory that is fixed at build time.
    QFile file(QStringLiteral(QUORVEX_SAMPLE_DATA_DIR) + QStringLiteral("/audio/") + _asStr(json::get(item, "audio")));
    if (!file.open(QIODevice::ReadOnly))
        return notFound("Audio not available.");
    Reply reply;
    reply.body = file.readAll();
    reply.headers = {{"Content-Type", "audio/wav"}};
    return reply;
}

// A positive, finite amount of money, or nothing.
std::optional<double> amountOf(const Json& body, const char* key)
{
    const Json* value = json::get(body, key);
    // The type is checked before get<double>, which throws on a string or a null. An amount sent
    // as a quoted "25" therefore counts as no amount.
    if (!value || !value->is_number())
        return std::nullopt;
    const double amount = value->get<double>();
    if (!std::isfinite(amount))
        return std::nullopt;
    // The sign is not checked here: zero and negative numbers come back as they are, and each
    // caller sets its own range. Budget limits accept 0 and up, top-ups need more than 0 and at
    // most 10000.
    return amount;
}

// Makes the key under which CRM contacts are stored and found, so that one number typed in two
// ways reaches one contact. "+1 (555) 010-0123" becomes "+15550100123". The plus sign stays part
// of the key, so the same digits without it form a different key.
QString phoneKey(const QString& phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit() || c == QLatin1Char('+'))
            digits.append(c);
    return digits;
}

// Each handler holds its own shared pointer to the area, which keeps the data alive as long as the
// route exists. The state is held by reference, so it must outlive the service's handlers.
void installTenantsAndWallet(testing::FakeService& service, SampleState& state, std::shared_ptr<BillingArea> area)
{
    service.on("GET", QStringLiteral("/api/tenants"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        if (!isAdminRole(*user))
            return Reply::json(403, Json{{"error", "Administrators only."}});
        return Reply::json(Json{{"tenants", area->data["tenants"]}});
    });

    service.on("PUT", QStringLiteral("/api/tenants/*"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        // Stricter than the list above: an administrator who may see the tenants still cannot
        // change their limits unless the role is exactly this one.
        if (roleOf(*user) != QLatin1String("super_admin"))
            return Reply::json(403, Json{{"error", "Only the platform owner can allocate budgets."}});
        // The wildcard also matches other paths below a tenant, so the ending is checked before
        // the tenant is looked up.
        if (!r.path.endsWith(QLatin1String("/billing")))
            return notFound("Not found");
        // findBy gives a pointer into the shared array, not a copy. Writing through it is what
        // makes the new limits show in the next tenant list.
        Json* tenant = findBy(area->data["tenants"], "id", segmentAfter(r.path, QStringLiteral("/api/tenants/")));
        if (!tenant)
            return notFound("No such tenant.");
        const Json body = r.json();
        const QString mode = _asStr(json::get(body, "billing_mode")).toLower();
        if (mode != QLatin1String("prepaid") && mode != QLatin1String("postpaid"))
            return Reply::json(400, Json{{"error", "Billing mode must be prepaid or postpaid."}});
        for (const char* key : {"monthly_budget_limit", "credit_limit", "daily_spend_limit"}) {
            const std::optional<double> amount = amountOf(body, key);
            // A missing key, a value that is not a number and a negative one get the same answer.
            // Zero is a valid limit.
            if (!amount || *amount < 0)
                return Reply::json(400, Json{{"error", "Limits must be zero or more."}});
            (*tenant)[key] = *amount;
        }
        (*tenant)["billing_mode"] = mode.toStdString();
        return Reply::json(Json{{"ok", true}});
    });

    service.on("POST", QStringLiteral("/api/wallet/topup"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        if (!isAdminRole(*user))
            return Reply::json(403, Json{{"error", "Administrators only."}});
        const Json body = r.json();
        Json* tenant = findBy(area->data["tenants"], "id", _asStr(json::get(body, "tenant_id")));
        if (!tenant)
            return notFound("No such tenant.");
        const std::optional<double> amount = amountOf(body, "amount");
        // The first test covers a missing, non-numeric or infinite amount, and must come first
        // because the other two read the value.
        if (!amount || *amount <= 0 || *amount > 10000)
            return Reply::json(400, Json{{"error", "Top-ups must be between $0.01 and $10,000."}});
        // Credited in whole cents, and the answer says how much.
        const double credited = std::round(*amount * 100) / 100;
        // The sum is rounded again because adding two binary fractions can leave a tiny remainder.
        // A request for 12.346 is credited as 12.35, and a balance of 100.10 then becomes 112.45,
        // which is also what the ledger entry and the answer carry.
        const double balance = std::round((_asDouble(json::get(*tenant, "wallet_balance")) + credited) * 100) / 100;
        (*tenant)["wallet_balance"] = balance;
        Json entry = Json::object();
        // The tenant's id and name are copied into the entry, so the ledger can be shown without
        // looking the tenant up.
        entry["tenant_id"] = (*tenant)["id"];
        entry["company_name"] = (*tenant)["company_name"];
        entry["amount"] = credited;
        entry["description"] = _asStr(json::get(body, "description"), QStringLiteral("Wallet top-up")).toStdString();
        entry["balance_after"] = balance;
        // Inserted at the front, so the ledger route can return the array as it stands with the
        // latest top-up first.
        area->data["transactions"].insert(area->data["transactions"].begin(), entry);
        return Reply::json(Json{{"ok", true}, {"amount", credited}, {"wallet_balance", balance}});
    });

    service.on("GET", QStringLiteral("/api/wallet/transactions"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return Reply::json(area->data["transactions"]);
    });

    service.on("GET", QStringLiteral("/api/plan/current"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        return Reply::json(area->data["plan"]);
    });

    service.on("GET", QStringLiteral("/api/mobile/rates"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        // The balance here is the area's own "balance" value, separate from the tenants'
        // wallet_balance, so a top-up does not change it.
        return Reply::json(Json{{"rates", area->data["rates"]}, {"balance", area->data["balance"]}});
    });
}

void installVoicemail(testing::FakeService& service, SampleState& state, std::shared_ptr<BillingArea> area)
{
    service.on("GET", QStringLiteral("/api/voicemails"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        Json list = Json::array();
        // Cleaned one by one, so the list does not give away the name of the audio file; the sound
        // itself is fetched through the /audio path of the voicemail.
        for (const auto& item : area->data["voicemails"])
            list.push_back(published(item));
        return Reply::json(list);
    });

    // One route takes every method below a voicemail and sorts them out by method and by what
    // follows the id. A pair that matches no branch ends in the not-found answer at the bottom.
    service.on("*", QStringLiteral("/api/voicemails/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString prefix = QStringLiteral("/api/voicemails/");
        const QString id = segmentAfter(r.path, prefix);
        Json& list = area->data["voicemails"];
        Json* item = findBy(list, "id", id);
        if (!item)
            return notFound("Voicemail not found.");
        // What is left after the id tells the action. For "/api/voicemails/vm1/audio" the prefix
        // has 16 characters and the id 3, so the rest starts at 19 and is "/audio"; for the bare
        // voicemail it is empty.
        const QString rest = r.path.mid(prefix.size() + id.size());
        if (r.method == "GET" && rest == QLatin1String("/audio"))
            return audioReply(*item);
        // The flag is taken from the body, so the same path marks a voicemail as read or as unread
        // again.
        if (r.method == "PUT" && rest == QLatin1String("/read")) {
            (*item)["is_read"] = isTrue(json::get(r.json(), "is_read"));
            return Reply::json(Json{{"ok", true}});
        }
        if (r.method == "DELETE" && rest.isEmpty()) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                // The array erases by iterator while findBy gave a pointer, so the element is
                // found again by its address. Comparing addresses removes exactly the record that
                // was looked up.
                if (&*it == item) {
                    list.erase(it);
                    // Erasing invalidates the iterators of the array and the item pointer, so the
                    // loop must stop here and neither may be used afterwards.
                    break;
                }
            }
            return Reply::json(Json{{"ok", true}});
        }
        return notFound("Not found");
    });
}

void installCrm(testing::FakeService& service, SampleState& state, std::shared_ptr<BillingArea> area)
{
    service.on("GET", QStringLiteral("/api/mobile/crm/contacts"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        Json contacts = Json::array();
        // The loop variable is a copy on purpose: dropping the notes from a reference would delete
        // them from the stored contact.
        for (Json contact : area->data["crm_contacts"]) {
            contact.erase("notes");
            contacts.push_back(contact);
        }
        return Reply::json(Json{{"contacts", contacts}});
    });

    service.on("POST", QStringLiteral("/api/mobile/crm/contacts"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const Json body = r.json();
        const QString phone = phoneKey(_asStr(json::get(body, "phone")));
        // The check is made on the key, not on the text as typed. A phone such as "n/a" has no
        // digits, gives an empty key and is refused.
        if (phone.isEmpty())
            return Reply::json(400, Json{{"error", "A phone number is required."}});
        Json& contacts = area->data["crm_contacts"];
        // Creates or updates: a known key changes the contact in place and keeps its notes, a new
        // key starts a contact with an empty notes array.
        Json* contact = findBy(contacts, "phone_normalized", phone);
        if (!contact) {
            contacts.push_back(Json{{"phone_normalized", phone.toStdString()}, {"notes", Json::array()}});
            // Taken after the push, because growing the array may move its elements and would
            // leave an earlier pointer dangling.
            contact = &contacts.back();
        }
        (*contact)["phone"] = body.value("phone", Json(""));
        (*contact)["display_name"] = body.value("contact_name", Json(""));
        // A field that the body leaves out is stored as an empty string, not kept. A client that
        // edits one field has to send the others along with it.
        for (const char* key : {"company", "email", "address", "city", "job_title", "secondary_phone", "tier"})
            (*contact)[key] = body.value(key, Json(""));
        return Reply::json(Json{{"ok", true}});
    });

    service.on("POST", QStringLiteral("/api/mobile/crm/notes"), [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        const Json body = r.json();
        const QString number = phoneKey(_asStr(json::get(body, "number")));
        if (number.isEmpty())
            return Reply::json(400, Json{{"error", "A phone number is required."}});
        if (_asStr(json::get(body, "note")).isEmpty())
            return Reply::json(400, Json{{"error", "Write a note first."}});
        Json& contacts = area->data["crm_contacts"];
        Json* contact = findBy(contacts, "phone_normalized", number);
        // A note about an unknown number is not refused: it creates a small contact, whose phone
        // is the key itself because no other spelling was sent. The notes array must exist before
        // the push below.
        if (!contact) {
            contacts.push_back(Json{{"phone_normalized", number.toStdString()},
                                    {"phone", number.toStdString()},
                                    {"display_name", body.value("contact_name", Json(""))},
                                    {"notes", Json::array()}});
            contact = &contacts.back();
        }
        (*contact)["notes"].push_back(Json{{"author_name", json::get(*user, "name") ? (*user)["name"] : Json("Agent")},
                                           {"disposition_tag", body.value("disposition_tag", Json("Note"))},
                                           {"note", body.value("note", Json(""))},
                                           {"call_uuid", body.value("call_uuid", Json(""))}});
        return Reply::json(Json{{"ok", true}});
    });
}

void installRecordings(testing::FakeService& service, SampleState& state, std::shared_ptr<BillingArea> area)
{
    service.on("GET", QStringLiteral("/api/recording-library"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        // The query is decoded and lowered, as is the text it is compared with, so the search
        // ignores case.
        const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).toLower();
        Json rows = Json::array();
        for (const auto& item : area->data["recordings"]) {
            // The fields are joined with spaces, so the end of one number and the start of the
            // next cannot form a false match for an unbroken search word.
            const QString haystack = (_asStr(json::get(item, "caller_id")) + QLatin1Char(' ')
                                      + _asStr(json::get(item, "callee_id")) + QLatin1Char(' ')
                                      + _asStr(json::get(item, "qa_summary")) + QLatin1Char(' ')
                                      + _asStr(json::get(json::objectAt(item, "transcript_detail"), "transcript")))
                                         .toLower();
            if (q.isEmpty() || haystack.contains(q))
                rows.push_back(published(item));
        }
        return Reply::json(Json{{"rows", rows}});
    });

    // Registered before the policy route, which is newer and so answers first.
    service.on("*", QStringLiteral("/api/recording-library/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString prefix = QStringLiteral("/api/recording-library/");
        const QString id = segmentAfter(r.path, prefix);
        Json* item = findBy(area->data["recordings"], "call_uuid", id);
        if (!item)
            return notFound("Recording not found.");
        const QString rest = r.path.mid(prefix.size() + id.size());
        if (r.method == "POST" && rest == QLatin1String("/transcribe")) {
            // The company's policy is checked before the record is touched, so a refused request
            // leaves the recording without a transcript.
            if (!isTrue(json::get(area->data["recording_policy"], "recording_transcription_enabled")))
                return Reply::json(403, Json{{"error", "AI transcription is turned off for this company."}});
            (*item)["has_transcript"] = true;
            (*item)["qa_score"] = (*item)["transcript_detail"]["qa_score"];
            // The transcript is already in the sample data, and transcribing only makes it
            // available. Setting the flag opens the /transcript path and copying the score shows
            // it in the library row, so asking twice gives the same result.
            return Reply::json((*item)["transcript_detail"]);
        }
        if (r.method == "GET" && rest == QLatin1String("/transcript")) {
            if (!isTrue(json::get(*item, "has_transcript")))
                return notFound("No transcript available yet.");
            return Reply::json((*item)["transcript_detail"]);
        }
        return notFound("Not found");
    });

    const QString policyPath = QStringLiteral("/api/recording-library/transcription-policy");
    // PUT is the one method that changes anything and the one that needs an administrator; other
    // methods read the policy. Both ways end in the same answer, so a client sees the policy as it
    // was stored.
    service.on("*", policyPath, [&state, area](const RecordedRequest& r) {
        const Json* user = userForRequest(state, r);
        if (!user)
            return unauthorized();
        Json& policy = area->data["recording_policy"];
        if (r.method == "PUT") {
            if (!isAdminRole(*user))
                return Reply::json(403, Json{{"error", "Administrators only."}});
            const Json body = r.json();
            const bool enabled = isTrue(json::get(body, "recording_transcription_enabled"));
            policy["recording_transcription_enabled"] = enabled;
            // Automatic transcription depends on transcription itself. A body with enabled false
            // and automatic true is stored as false for both, so this route cannot leave the pair
            // in conflict.
            policy["recording_auto_transcribe"] = enabled && isTrue(json::get(body, "recording_auto_transcribe"));
        }
        return Reply::json(policy);
    });

    service.on("POST", QStringLiteral("/api/recording-shares"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const Json body = r.json();
        if (!findBy(area->data["recordings"], "call_uuid", _asStr(json::get(body, "call_uuid"))))
            return notFound("Recording not found.");
        // A random 64-bit number written in base 36 is at most 13 characters of digits and
        // lower-case letters, which fits in a link without escaping.
        const QString token = QString::number(QRandomGenerator::system()->generate64(), 36);
        return Reply::json(Json{{"url", ("https://share.quorvex.test/r/" + token).toStdString()},
                                {"expires_in_days", _asInt(json::get(body, "days"), 7)}});
    });

    service.on("GET", QStringLiteral("/api/recordings/*"), [&state, area](const RecordedRequest& r) {
        if (!userForRequest(state, r))
            return unauthorized();
        const QString id = segmentAfter(r.path, QStringLiteral("/api/recordings/"));
        if (const Json* item = findBy(area->data["recordings"], "call_uuid", id))
            return audioReply(*item);
        // The call history's answered calls are recorded too: each plays one of the
        // sample recordings, always the same one for a call.
        if (id.startsWith(QLatin1String("hist-")) || id.startsWith(QLatin1String("live-"))) {
            const Json& list = area->data["recordings"];
            // The id's hash picks the recording: a hash of 17 with 5 recordings gives index 2. The
            // list must not be empty, since its size is the divisor.
            return audioReply(list[qHash(id) % list.size()]);
        }
        return notFound("Recording not found.");
    });
}

void install(testing::FakeService& service, SampleState& state)
{
    // Created once and handed to the four installers below, so that their routes work on the same
    // data and not on copies.
    auto area = std::make_shared<BillingArea>();
    // Each recording keeps its transcript beside its row; the library shows only the row.
    area->data = loadData(QStringLiteral("billing.json"));
    installTenantsAndWallet(service, state, area);
    installVoicemail(service, state, area);
    installCrm(service, state, area);
    installRecordings(service, state, area);
}

// Runs while the program starts, before main, and puts this area's installer on the list by name.
// Nothing else here calls install, so the routes exist only if this object file is linked in.
const bool registered = registerArea("billing", install);

} // namespace

} // namespace quorvex::sample
