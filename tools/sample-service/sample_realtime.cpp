// The sample tenant's messages inbox: the SMS, WhatsApp and internal threads with their
// read, send, start and AI-suggested-reply routes. Seed data in data/realtime.json. (The
// staff chat is sample_team_chat.cpp.)

#include "sample-service/sample_service.h"

#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

const QString kThreads = QStringLiteral("/api/messages/threads");

// Shared by the thread handlers through one shared_ptr, so what one request changes the next one
// sees. `threads` is a working copy; `seed` stays as loaded and still serves the suggested
// replies.
struct RealtimeArea {
    Json seed;
    Json threads = Json::array();
    int nextId = 1;
    int nextReply = 0;
};

std::string s(const QString& text) { return text.toStdString(); }

// The pointer goes into `area.threads`. Starting a conversation inserts at the front and shifts
// the elements, so use the result within one request and don't store it.
Json* threadById(RealtimeArea& area, const QString& id)
{
    for (Json& thread : area.threads)
        if (textAt(thread, "id") == id)
            return &thread;
    return nullptr;
}

// Works on a copy, so dropping the messages leaves the stored thread whole. The thread must have a
// "messages" key, because the const lookup doesn't add a missing one; an empty list gives an empty
// preview.
Json listEntry(const Json& thread)
{
    Json entry = thread;
    entry.erase("messages");
    const Json& messages = thread["messages"];
    entry["last_message_preview"] = messages.empty() ? Json("") : messages.back()["body"];
    return entry;
}

void addMessage(Json& thread, const char* direction, const QString& body)
{
    thread["messages"].push_back(Json{{"direction", direction}, {"body", s(body)}});
}

// Looks up the thread before the action, so an unknown id gets the conversation's 404 whatever
// follows it. parts.value() gives an empty string past the end, which is how a bare "<id>" is told
// from "<id>/send".
Reply threadRoute(RealtimeArea& area, const RecordedRequest& r)
{
    // "<id>", "<id>/send" or "<id>/ai-reply" after the collection.
    const QStringList parts = r.path.mid(kThreads.size() + 1).split(QLatin1Char('/'));
    Json* thread = threadById(area, parts.value(0));
    if (!thread)
        return Reply::json(404, Json{{"error", "No such conversation."}});
    const QString action = parts.value(1);
    // Opening a thread also marks it read: the count is reset in the stored thread, so the next
    // list shows 0.
    if (r.method == "GET" && action.isEmpty()) {
        (*thread)["unread_count"] = 0;
        return Reply::json(Json{{"messages", (*thread)["messages"]}});
    }
    if (r.method == "POST" && action == QLatin1String("send")) {
        const QString body = textAt(r.json(), "body").trimmed();
        if (body.isEmpty())
            return Reply::json(422, Json{{"error", "Write a message first."}});
        addMessage(*thread, "outbound", body);
        return Reply::json(Json{{"ok", true}});
    }
    if (r.method == "POST" && action == QLatin1String("ai-reply")) {
        const Json& replies = area.seed["ai_replies"];
        if (replies.empty())
            return Reply::json(503, Json{{"error", "No suggestion right now."}});
        // One counter serves the whole area, not one per thread. With three replies, successive
        // requests get index 0, 1, 2 and then 0 again; the empty check above also keeps the modulo
        // from dividing by zero.
        return Reply::json(Json{{"suggestion", replies[size_t(area.nextReply++) % replies.size()]}});
    }
    return Reply::json(404, Json{{"error", "Not found."}});
}

void install(testing::FakeService& service, SampleState& state)
{
    auto area = std::make_shared<RealtimeArea>();
    area->seed = loadData(QStringLiteral("realtime.json"));
    area->threads = json::arrayAt(area->seed, "threads");

    service.on("GET", kThreads, signedIn(state, [area](const RecordedRequest&, const Json&) {
                   Json list = Json::array();
                   for (const Json& thread : area->threads)
                       list.push_back(listEntry(thread));
                   return Reply::json(Json{{"threads", list}});
               }));
    service.on("POST", kThreads, signedIn(state, [area](const RecordedRequest& r, const Json&) {
                   const Json request = r.json();
                   const QString number = textAt(request, "contact_number").trimmed();
                   const QString body = textAt(request, "body").trimmed();
                   // Both values are trimmed first, so a number or message of nothing but spaces
                   // is refused too.
                   if (number.isEmpty() || body.isEmpty())
                       return Reply::json(422, Json{{"error", "A number and a message are needed."}});
                   Json thread = {{"id", "th_" + std::to_string(area->nextId++)},
                                  {"channel", request.value("channel", "sms")},
                                  {"contact_name", s(textAt(request, "contact_name"))},
                                  {"contact_number", s(number)},
                                  {"messages", Json::array()},
                                  {"unread_count", 0}};
                   // The message must be added before the insert, which stores a copy of `thread`.
                   // Inserting at the front keeps the latest conversation on top of the list.
                   addMessage(thread, "outbound", body);
                   area->threads.insert(area->threads.begin(), thread);
                   return Reply::json(201, Json{{"thread", listEntry(thread)}});
               }));
    const auto item = signedIn(state, [area](const RecordedRequest& r, const Json&) { return threadRoute(*area, r); });
    service.on("GET", kThreads + QStringLiteral("/*"), item);
    service.on("POST", kThreads + QStringLiteral("/*"), item);
}

const bool registered = registerArea("realtime", install);

} // namespace

} // namespace quorvex::sample
