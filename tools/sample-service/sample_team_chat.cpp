// The sample tenant's staff chat: colleagues and sample users in direct and group rooms,
// a history long enough to page, replies, edits, deletions and files, one sample user for
// whom staff chat is turned off, and colleagues who type and write every so often. Rooms,
// messages, reads and mutes live here while the service runs; every change reaches the
// room's members over their realtime sockets, so two clients signed in as two sample users
// chat with each other. Seed data in data/team_chat.json.

#include "sample-service/sample_service.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <map>
#include <memory>
#include <set>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

const QString kRooms = QStringLiteral("/api/team/rooms");
// Ends in a slash where kRooms doesn't: the delete route strips exactly this length, while
// roomAction strips one character more than kRooms.
const QString kMessages = QStringLiteral("/api/team/messages/");

std::string s(const QString& text) { return text.toStdString(); }

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// ISO-8601 in UTC with microseconds, as the service writes its times.
std::string isoMicros(qint64 micros)
{
    // Whole seconds and the rest are written separately, since Qt's times stop at milliseconds.
    // The padding keeps the value right: 1000042 gives "1970-01-01T00:00:01.000042Z", where an
    // unpadded 42 would read as 420 milliseconds.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(micros / 1000000, QTimeZone::utc());
    return s(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + QString::number(micros % 1000000).rightJustified(6, QLatin1Char('0'))
             + QLatin1Char('Z'));
}

// The reverse of isoMicros, used for page cursors and message times. Nothing comes back for text
// Qt can't read as a date.
std::optional<qint64> parseIso(const QString& text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // Qt keeps milliseconds; the microseconds come from the fraction itself.
    qint64 micros = at.toMSecsSinceEpoch() * 1000;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        QString fraction;
        for (qsizetype i = dot + 1; i < text.size() && text.at(i).isDigit(); ++i)
            fraction += text.at(i);
        // Only the fourth to sixth digits are added, because the first three are already in the
        // milliseconds. For "1970-01-01T00:00:01.500042Z" Qt gives 1500 ms, the digits are "042"
        // and the result is 1500042. The added zeros cover short fractions: ".5" adds 0.
        micros += (fraction + QStringLiteral("000000")).mid(3, 3).toLongLong();
    }
    return micros;
}

// One chat, direct ("dm") or group. `messages` must stay in time order: paging walks it from the
// end, and the room list takes its last element for the preview and the sorting. A user without an
// entry in `lastRead` has read nothing yet.
struct Room {
    std::string id;
    std::string kind;
    std::string name;
    bool general = false;
    std::vector<std::string> members;
    std::vector<Json> messages;               // oldest first
    std::map<std::string, qint64> lastRead;   // user id -> micros
    // Muting takes the room out of the unread total. Its members still get the events, marked as
    // muted.
    std::set<std::string> mutedBy;
};

// The state of the whole chat, shared by the route handlers and the live timer. `presence` holds
// colleagues and sample users alike by id; whoever is missing there shows as offline.
struct TeamChat {
    Json seed;
    std::map<std::string, Json> colleagues;   // id -> person
    std::map<std::string, std::string> presence;
    std::vector<Room> rooms;
    // Messages and rooms draw from the same counter, so "tm_7" may be followed by "room_8".
    int nextId = 1;
    size_t nextLive = 0;
    int pageSize = 30;
};

// The pointer goes into `chat.rooms`, which createRoom inserts into. Don't keep it across events;
// keep the id and look the room up again, as liveActivity does.
Room* roomById(TeamChat& chat, const std::string& id)
{
    for (Room& room : chat.rooms)
        if (room.id == id)
            return &room;
    return nullptr;
}

bool isMember(const Room& room, const std::string& userId)
{
    return std::find(room.members.begin(), room.members.end(), userId) != room.members.end();
}

// A person as the chat shows one: a colleague of the seed or a sample user.
Json person(const TeamChat& chat, const SampleState& state, const std::string& id)
{
    // Colleagues of the seed come before sample users. An id that is neither still gives an
    // object, with an id and a presence but no "name", and createRoom relies on that to refuse
    // unknown people.
    const auto colleague = chat.colleagues.find(id);
    Json p = colleague != chat.colleagues.end() ? colleague->second : Json::object();
    if (colleague == chat.colleagues.end()) {
        for (const Json& user : state.users)
            if (s(textAt(user, "id")) == id)
                p = Json{{"id", id}, {"name", user.value("name", "Colleague")}, {"extension_number", user.value("extension_number", "")}};
    }
    p["id"] = id;
    const auto presence = chat.presence.find(id);
    p["presence"] = presence != chat.presence.end() ? presence->second : "offline";
    return p;
}

std::string nameOf(const TeamChat& chat, const SampleState& state, const std::string& id)
{
    return person(chat, state, id).value("name", "Colleague");
}

// The user behind a socket's "/ws?token=..." (its token may have expired since).
std::string socketUser(const QString& target)
{
    const QString token = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const QStringList parts = token.split(QLatin1Char('.'));
    // A target without a three-part token gives an empty id, which matches no member with a real
    // id, so that socket is passed over.
    if (parts.size() != 3)
        return {};
    const auto payload = json::parseObject(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding));
    return payload ? s(textAt(*payload, "sub")) : std::string();
}

// `make(user)` gives each member but `except` the event's data.
void pushToMembers(testing::FakeService& service, const Room& room, const char* event,
                   const std::function<Json(const std::string& user)>& make, const std::string& except = {})
{
    // `make` runs once per member, so the data can differ between them, as the muted flag does.
    // The default `except` is empty and leaves nobody out.
    for (const std::string& member : room.members) {
        if (member == except)
            continue;
        service.pushEventTo([member](const QString& target) { return socketUser(target) == member; }, QString::fromLatin1(event),
                            make(member));
    }
}

// An unreadable time counts as 0, which makes the message older than any cursor after 1970 and
// never unread.
qint64 timeOf(const Json& message) { return parseIso(textAt(message, "created_at")).value_or(0); }

int unreadFor(const Room& room, const std::string& user)
{
    const auto read = room.lastRead.find(user);
    const qint64 since = read != room.lastRead.end() ? read->second : 0;
    int count = 0;
    // The kind is tested first so that the null sender_id of a system message isn't read as text.
    // The user's own and deleted messages don't count, and the time must be strictly later: with a
    // last read at 100, messages at 100 and 101 give 1.
    for (const Json& m : room.messages)
        if (m.value("kind", "user") == "user" && m.value("sender_id", "") != user && !m.value("deleted", false) && timeOf(m) > since)
            ++count;
    return count;
}

// The order decides: a deleted message shows as deleted, then any text wins, and a file is
// mentioned only when there is no text.
Json preview(const Json& message)
{
    if (message.value("deleted", false))
        return "This message was deleted";
    const std::string body = message.value("body", "");
    if (!body.empty())
        return body;
    return message.contains("attachments") && !message["attachments"].empty() ? "Sent a file" : "";
}

// The entry depends on who asks: unread count and muted flag are this user's. Rooms other than
// groups get a null name, and a room without messages a null time.
Json roomEntry(const TeamChat& chat, const SampleState& state, const Room& room, const std::string& user)
{
    Json members = Json::array();
    for (const std::string& id : room.members)
        members.push_back(person(chat, state, id));
    Json entry{{"id", room.id}, {"kind", room.kind}, {"name", room.kind == "group" ? Json(room.name) : Json()},
               {"last_preview", room.messages.empty() ? Json("") : preview(room.messages.back())},
               {"last_message_at", room.messages.empty() ? Json() : room.messages.back()["created_at"]},
               {"unread", unreadFor(room, user)}, {"muted", room.mutedBy.count(user) > 0},
               {"members", members}, {"my_role", "member"}, {"is_general", room.general}};
    return entry;
}

// Only builds the message and uses up an id; the caller adds it to the room and tells the members.
// The sender's name is stored as it is now, not looked up on reading.
Json newMessage(TeamChat& chat, const SampleState& state, const Room& room, const std::string& sender, const std::string& body, qint64 at)
{
    Json m{{"id", "tm_" + std::to_string(chat.nextId++)}, {"room_id", room.id}, {"sender_id", sender},
           {"sender_name", nameOf(chat, state, sender)}, {"kind", "user"}, {"body", body}, {"deleted", false},
           {"created_at", isoMicros(at)}, {"edited_at", nullptr}, {"attachments", Json::array()}, {"reply_to", nullptr}};
    return m;
}

// A snapshot for quoting: the text and the deleted flag are copied when the reply is made and
// don't follow later changes to the original.
Json replyRef(const Json& message)
{
    return Json{{"id", message["id"]}, {"sender_name", message["sender_name"]},
                {"preview", message.value("body", "").substr(0, 120)}, {"deleted", message.value("deleted", false)}};
}

// The seed's rooms with their times counted back from now.
void seedRooms(TeamChat& chat, const SampleState& state)
{
    const qint64 now = nowMicros();
    // `n` only varies the last three digits, so that times carry real microseconds. Two minutes
    // ago with n = 3 is now - 120000000 + 411; the shift stays under a millisecond.
    const auto ago = [now](double minutes, int n) { return now - qint64(minutes * 60e6) + (n * 137) % 1000; };
    for (const Json& seed : json::arrayAt(chat.seed, "rooms")) {
        Room room;
        room.id = s(textAt(seed, "id"));
        room.kind = s(textAt(seed, "kind"));
        room.name = s(textAt(seed, "name"));
        room.general = seed.value("is_general", false);
        for (const Json& member : json::arrayAt(seed, "members"))
            room.members.push_back(s(json::textForm(member)));
        const Json history = json::objectAt(seed, "history");
        const Json lines = json::arrayAt(history, "lines");
        const int count = int(_asInt(json::get(history, "count")));
        // Repeats the seed's few lines until `count` messages exist, which gives a history long
        // enough to page. An empty list of lines skips the loop and so avoids a modulo by zero.
        for (int i = 0; i < count && !lines.empty(); ++i) {
            const Json& line = lines[size_t(i) % lines.size()];
            // The offset shrinks as `i` grows, so the oldest comes first. With count 3, start 60
            // and spacing 10 the messages are 90, 80 and 70 minutes old.
            const double minutes = _asDouble(json::get(history, "from_minutes_ago")) + (count - i) * _asDouble(json::get(history, "spacing_minutes"));
            room.messages.push_back(newMessage(chat, state, room, s(json::textForm(line[0])), s(json::textForm(line[1])), ago(minutes, i)));
        }
        int n = 0;
        for (const Json& entry : json::arrayAt(seed, "messages")) {
            const qint64 at = ago(_asDouble(json::get(entry, "minutes_ago")), ++n);
            Json m = newMessage(chat, state, room, s(textAt(entry, "from")), s(textAt(entry, "body")), at);
            if (textAt(entry, "kind") == QLatin1String("system")) {
                // System lines have no sender, and unreadFor leaves them out by this kind.
                m["kind"] = "system";
                m["sender_id"] = nullptr;
                m["sender_name"] = "";
            }
            // The index of the first entry of "messages", behind the generated history. After 40
            // history lines the third entry has n = 3 and 42 messages stored, so base is 40.
            const size_t base = room.messages.size() - size_t(n - 1);
            // "reply_to" counts from that first entry, so 0 means the first one whatever the
            // history's length. It must name an entry before this one, since the lookup isn't
            // bounds-checked.
            if (const Json* reply = json::get(entry, "reply_to"); reply && reply->is_number())
                m["reply_to"] = replyRef(room.messages[base + size_t(reply->get<int>())]);
            // Shown as edited 90 seconds after it was written.
            if (entry.value("edited", false))
                m["edited_at"] = isoMicros(at + 90'000'000);
            if (entry.value("deleted", false)) {
                m["deleted"] = true;
                m["body"] = "";
            }
            for (const Json& file : json::arrayAt(entry, "files"))
                m["attachments"].push_back(Json{{"filename", file}, {"size", 482133}});
            // Appended as listed, without sorting, so the seed has to give its messages oldest
            // first and later than the generated history.
            room.messages.push_back(m);
        }
        // Maps a user id to how many minutes ago that user last read the room; messages from
        // others after that start out as unread.
        const Json read = json::objectAt(seed, "read");
        for (auto it = read.begin(); it != read.end(); ++it)
            room.lastRead[it.key()] = ago(_asDouble(&it.value()), 0);
        for (const Json& user : json::arrayAt(seed, "muted_by"))
            room.mutedBy.insert(s(json::textForm(user)));
        chat.rooms.push_back(std::move(room));
    }
}

// A staff chat route for a signed-in user who may use staff chat.
template <class Route>
testing::Handler chatRoute(SampleState& state, std::shared_ptr<TeamChat> chat, Route route)
{
    return signedIn(state, [chat, route](const RecordedRequest& r, const Json& user) {
        // The seed maps a blocked user's id to the text of the refusal, so a non-empty text is
        // what blocks. The check sits here, ahead of the routes, and they get just the user's id.
        const QString blocked = textAt(json::objectAt(chat->seed, "blocked_users"), s(textAt(user, "id")));
        if (!blocked.isEmpty())
            return Reply::json(403, Json{{"error", s(blocked)}});
        return route(r, s(textAt(user, "id")));
    });
}

// The other members learn how far this user has read. The reader is left out, and the same instant
// is stored and sent.
void markRead(testing::FakeService& service, Room& room, const std::string& user)
{
    const qint64 now = nowMicros();
    room.lastRead[user] = now;
    pushToMembers(service, room, "team:read",
                  [&](const std::string&) { return Json{{"room_id", room.id}, {"user_id", user}, {"at", isoMicros(now)}}; }, user);
}

// Writing counts as reading up to one's own message. The sender gets the event as well, so another
// client of the same user shows it too. Both callers add the message to the room first, so a
// client that asks for the room in response finds it.
void postMessage(testing::FakeService& service, Room& room, const Json& message)
{
    const std::string sender = message.value("sender_id", "");
    room.lastRead[sender] = timeOf(message);
    pushToMembers(service, room, "team:message", [&](const std::string& member) {
        return Json{{"room_id", room.id}, {"muted", room.mutedBy.count(member) > 0}, {"message", message}};
    });
}

Reply roomAction(testing::FakeService& service, SampleState& state, TeamChat& chat, const RecordedRequest& r, const std::string& user)
{
    // "<id>/messages", "<id>/typing", "<id>/read" or "<id>/mute" after the collection.
    const QStringList parts = r.path.mid(kRooms.size() + 1).split(QLatin1Char('/'));
    Room* room = roomById(chat, s(parts.value(0)));
    // An unknown room and one the user isn't in get the same answer.
    if (!room || !isMember(*room, user))
        return notFound("No such chat.");
    const QString action = parts.value(1);
    if (r.method == "GET" && action == QLatin1String("messages")) {
        const QString before = r.query.queryItemValue(QStringLiteral("before"), QUrl::FullyDecoded);
        const std::optional<qint64> cursor = before.isEmpty() ? std::nullopt : parseIso(before);
        if (!before.isEmpty() && !cursor)
            return Reply::json(400, Json{{"error", "Unreadable cursor."}});
        size_t end = room->messages.size();
        // The cursor is exclusive: messages at or after it are skipped, so the client passes the
        // time of the oldest message it has.
        if (cursor)
            while (end > 0 && timeOf(room->messages[end - 1]) >= *cursor)
                --end;
        // With 70 messages and a page of 30, the first request gets 40 to 69. The time of message
        // 40 as cursor then gives 10 to 39, and that of message 10 gives 0 to 9 with has_more
        // false.
        const size_t begin = end > size_t(chat.pageSize) ? end - size_t(chat.pageSize) : 0;
        Json page = Json::array();
        for (size_t i = begin; i < end; ++i)
            page.push_back(room->messages[i]);
        // Collected before the room is marked read, so the answer still holds the user's previous
        // read time.
        Json reads = Json::array();
        for (const auto& [member, at] : room->lastRead)
            reads.push_back(Json{{"user_id", member}, {"last_read_at", isoMicros(at)}});
        // Opening a room reads it.
        if (!cursor && unreadFor(*room, user) > 0)
            markRead(service, *room, user);
        return Reply::json(Json{{"messages", page}, {"has_more", begin > 0}, {"reads", reads}});
    }
    if (r.method == "POST" && action == QLatin1String("messages")) {
        const Json request = r.json();
        const std::string body = s(textAt(request, "body").trimmed());
        if (body.empty())
            return Reply::json(422, Json{{"error", "Write a message first."}});
        Json message = newMessage(chat, state, *room, user, body, nowMicros());
        const std::string replyTo = s(textAt(request, "reply_to"));
        // An id that isn't in this room leaves reply_to null, and the message is sent as a plain
        // one.
        for (const Json& m : room->messages)
            if (!replyTo.empty() && m.value("id", "") == replyTo)
                message["reply_to"] = replyRef(m);
        // Handed back in the answer and in the event, so the sending client can match both to the
        // message it already shows.
        message["client_message_id"] = request.value("client_message_id", "");
        room->messages.push_back(message);
        postMessage(service, *room, message);
        return Reply::json(201, Json{{"message", message}});
    }
    if (r.method == "POST" && action == QLatin1String("typing")) {
        pushToMembers(service, *room, "team:typing", [&](const std::string&) {
            return Json{{"room_id", room->id}, {"user_id", user}, {"name", nameOf(chat, state, user)}};
        }, user);
        return Reply::json(Json{{"ok", true}});
    }
    if (r.method == "POST" && action == QLatin1String("read")) {
        markRead(service, *room, user);
        return Reply::json(Json{{"ok", true}});
    }
    if (r.method == "POST" && action == QLatin1String("mute")) {
        // A request without the flag unmutes. No event is sent, as muting concerns this user
        // alone.
        const bool muted = r.json().value("muted", false);
        if (muted)
            room->mutedBy.insert(user);
        else
            room->mutedBy.erase(user);
        return Reply::json(Json{{"muted", muted}});
    }
    return notFound("Not found.");
}

Reply createRoom(testing::FakeService& service, SampleState& state, TeamChat& chat, const RecordedRequest& r, const std::string& user)
{
    const Json request = r.json();
    const QString kind = textAt(request, "kind");
    Room room;
    if (kind == QLatin1String("dm")) {
        const std::string other = s(textAt(request, "user_id"));
        // person() gives an unknown id no name, so this refuses strangers along with an empty id
        // and the user's own.
        if (other.empty() || other == user || !person(chat, state, other).contains("name"))
            return Reply::json(422, Json{{"error", "Pick a colleague to message."}});
        // Two people share one direct room: asking again returns the existing one with 200 instead
        // of 201, and no event is sent.
        for (const Room& existing : chat.rooms)
            if (existing.kind == "dm" && isMember(existing, user) && isMember(existing, other))
                return Reply::json(200, Json{{"room_id", existing.id}});
        room.kind = "dm";
        room.members = {user, other};
    } else if (kind == QLatin1String("group")) {
        const std::string name = s(textAt(request, "name").trimmed());
        if (name.empty())
            return Reply::json(422, Json{{"error", "Give the group a name."}});
        room.kind = "group";
        room.name = name;
        room.members.push_back(user);
        // The creator is already in the list, so the membership test drops them as well as ids
        // given twice.
        for (const Json& id : json::arrayAt(request, "member_ids"))
            if (!isMember(room, s(json::textForm(id))))
                room.members.push_back(s(json::textForm(id)));
        Json notice = newMessage(chat, state, room, user, nameOf(chat, state, user) + " created the group", nowMicros());
        // As a system line the notice doesn't count as unread for the members.
        notice["kind"] = "system";
        notice["sender_id"] = nullptr;
        notice["sender_name"] = "";
        room.messages.push_back(notice);
    } else {
        return Reply::json(422, Json{{"error", "Unknown kind of chat."}});
    }
    room.id = "room_" + std::to_string(chat.nextId++);
    // Stores a copy, so `room` can still be used below. The insert moves the other rooms, which
    // makes earlier Room pointers invalid.
    chat.rooms.insert(chat.rooms.begin(), room);
    // The creator is told as well, so their other clients learn of the room.
    pushToMembers(service, chat.rooms.front(), "team:room", [&](const std::string&) { return Json{{"room_id", room.id}}; });
    return Reply::json(201, Json{{"room_id", room.id}});
}

// A colleague types for a moment, then writes; now and then another changes presence.
void liveActivity(testing::FakeService& service, SampleState& state, std::shared_ptr<TeamChat> chat)
{
    const Json lines = json::arrayAt(chat->seed, "live");
    if (lines.empty())
        return;
    // Takes the lines in turn and starts over after the last. The counter moves before the room is
    // looked up, so a line with an unknown room loses its turn but doesn't block the ones after
    // it.
    const Json line = lines[chat->nextLive++ % lines.size()];
    Room* room = roomById(*chat, s(textAt(line, "room")));
    if (!room)
        return;
    const std::string from = s(textAt(line, "from"));
    // Copied for the delayed part below: `room` may point elsewhere by then, if a room has been
    // created in the meantime.
    const std::string roomId = room->id;
    pushToMembers(service, *room, "team:typing", [&](const std::string&) {
        return Json{{"room_id", roomId}, {"user_id", from}, {"name", nameOf(*chat, state, from)}};
    }, from);
    const int lead = int(_asInt(json::get(chat->seed, "typing_lead_ms"), 2500));
    // With the service as context, the pending call is dropped if the service is destroyed first.
    // The captured shared_ptr keeps the chat itself alive.
    QTimer::singleShot(lead, &service, [&service, &state, chat, roomId, from, body = s(textAt(line, "body"))] {
        Room* target = roomById(*chat, roomId);
        if (!target)
            return;
        const Json message = newMessage(*chat, state, *target, from, body, nowMicros());
        target->messages.push_back(message);
        postMessage(service, *target, message);
    });
    // Priya goes on a call and comes back.
    if (chat->nextLive % 3 == 0) {
        // Toggles on every third line, when the counter reaches 3, 6, 9 and so on. Any value but
        // "online" becomes "online", so another starting presence goes there first.
        std::string& presence = chat->presence["usr_1008"];
        presence = presence == "online" ? "on_call" : "online";
        service.pushEvent(QStringLiteral("team:presence"), Json{{"user_id", "usr_1008"}, {"presence", presence}});
    }
}

void install(testing::FakeService& service, SampleState& state)
{
    auto chat = std::make_shared<TeamChat>();
    chat->seed = loadData(QStringLiteral("team_chat.json"));
    chat->pageSize = int(_asInt(json::get(chat->seed, "page_size"), 30));
    for (const Json& colleague : json::arrayAt(chat->seed, "colleagues")) {
        const std::string id = s(textAt(colleague, "id"));
        chat->colleagues[id] = colleague;
        chat->presence[id] = s(textAt(colleague, "presence"));
    }
    // Read after the colleagues, so an entry here replaces the presence of a colleague with the
    // same id.
    const Json userPresence = json::objectAt(chat->seed, "user_presence");
    for (auto it = userPresence.begin(); it != userPresence.end(); ++it)
        chat->presence[it.key()] = s(json::textForm(it.value()));
    // Needs the colleagues loaded above and `state.users` already filled, because each message
    // stores its sender's name now; an unknown sender would stay "Colleague".
    seedRooms(*chat, state);

    // Belongs to the service and ends with it; its handler shares the chat with the routes.
    auto* timer = new QTimer(&service);
    QObject::connect(timer, &QTimer::timeout, &service, [&service, &state, chat] { liveActivity(service, state, chat); });
    timer->start(int(_asInt(json::get(chat->seed, "message_every_ms"), 45000)));

    service.on("GET", QStringLiteral("/api/team/unread"), chatRoute(state, chat, [chat](const RecordedRequest&, const std::string& user) {
                   int total = 0;
                   // Muted rooms add nothing to the total, though their own entry in the room list
                   // still shows a count.
                   for (const Room& room : chat->rooms)
                       if (isMember(room, user) && !room.mutedBy.count(user))
                           total += unreadFor(room, user);
                   return Reply::json(Json{{"unread_total", total}});
               }));
    service.on("GET", QStringLiteral("/api/team/people"),
               chatRoute(state, chat, [&state, chat](const RecordedRequest&, const std::string& user) {
                   Json people = Json::array();
                   // The asking user and those blocked from staff chat are left out of the people
                   // one can write to.
                   for (const Json& u : state.users)
                       if (s(textAt(u, "id")) != user && !json::objectAt(chat->seed, "blocked_users").contains(s(textAt(u, "id"))))
                           people.push_back(person(*chat, state, s(textAt(u, "id"))));
                   for (const auto& [id, colleague] : chat->colleagues)
                       people.push_back(person(*chat, state, id));
                   return Reply::json(Json{{"people", people}});
               }));
    service.on("GET", kRooms, chatRoute(state, chat, [&state, chat](const RecordedRequest&, const std::string& user) {
                   // Newest activity first.
                   std::vector<const Room*> mine;
                   for (const Room& room : chat->rooms)
                       if (isMember(room, user))
                           mine.push_back(&room);
                   // Rooms without messages count as time 0 and go last. The sort is stable, so
                   // equal times keep the stored order, in which newly created rooms come first.
                   std::stable_sort(mine.begin(), mine.end(), [](const Room* a, const Room* b) {
                       const qint64 ta = a->messages.empty() ? 0 : timeOf(a->messages.back());
                       const qint64 tb = b->messages.empty() ? 0 : timeOf(b->messages.back());
                       return ta > tb;
                   });
                   Json rooms = Json::array();
                   for (const Room* room : mine)
                       rooms.push_back(roomEntry(*chat, state, *room, user));
                   return Reply::json(Json{{"rooms", rooms}});
               }));
    service.on("POST", kRooms, chatRoute(state, chat, [&service, &state, chat](const RecordedRequest& r, const std::string& user) {
                   return createRoom(service, state, *chat, r, user);
               }));
    const auto action = chatRoute(state, chat, [&service, &state, chat](const RecordedRequest& r, const std::string& user) {
        return roomAction(service, state, *chat, r, user);
    });
    service.on("GET", kRooms + QStringLiteral("/*"), action);
    service.on("POST", kRooms + QStringLiteral("/*"), action);
    service.on("DELETE", kMessages + QStringLiteral("*"),
               chatRoute(state, chat, [&service, chat](const RecordedRequest& r, const std::string& user) {
                   const std::string id = s(r.path.mid(kMessages.size()));
                   for (Room& room : chat->rooms) {
                       for (Json& m : room.messages) {
                           if (m.value("id", "") != id)
                               continue;
                           // A member of another room gets the answer for an unknown message; only
                           // a member hears that the message belongs to someone else.
                           if (!isMember(room, user))
                               return notFound("No such message.");
                           if (m.value("sender_id", "") != user)
                               return Reply::json(403, Json{{"error", "You can only delete your own messages."}});
                           // The message stays in its place as an empty shell, so the order and
                           // the page cursors still hold. unreadFor skips it, and preview shows it
                           // as deleted.
                           m["deleted"] = true;
                           m["body"] = "";
                           m["attachments"] = Json::array();
                           // Taken after the changes, so the members, the deleting user included,
                           // receive the emptied message.
                           const Json message = m;
                           pushToMembers(service, room, "team:update",
                                         [&](const std::string&) { return Json{{"room_id", room.id}, {"message", message}}; });
                           return Reply::json(Json{{"ok", true}});
                       }
                   }
                   return notFound("No such message.");
               }));
}

const bool registered = registerArea("team_chat", install);

} // namespace

} // namespace quorvex::sample
