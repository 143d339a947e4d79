#pragma once

// The staff chat's tests: a signed-in controller against the fake service with two rooms
// (a group and a direct room with Priya), four colleagues, and answers to build on.

#include "controller/controller_fixture.h"
#include "screens/team/team_chat_sheet_state.h"

#include <QSignalSpy>

namespace quorvex::testing {

inline const QString kRoomsPath = QStringLiteral("/api/team/rooms");
inline const QString kPeoplePath = QStringLiteral("/api/team/people");
inline const QString kDeskMessages = QStringLiteral("/api/team/rooms/room_desk/messages");
inline const QString kPriyaMessages = QStringLiteral("/api/team/rooms/room_priya/messages");

inline Json chatPerson(const char* id, const char* name, const char* presence, const char* extension = "")
{
    return Json{{"id", id}, {"name", name}, {"extension_number", extension}, {"presence", presence}};
}

inline Json chatRooms()
{
    const Json me = chatPerson("usr_agent", "Sam Agent", "online", "1002");
    return Json{{"rooms",
                 Json::array({Json{{"id", "room_desk"}, {"kind", "group"}, {"name", "Front desk"}, {"last_preview", "Chair 3 is free"},
                                   {"last_message_at", "2026-07-03T09:05:00Z"}, {"unread", 3}, {"muted", false},
                                   {"members", Json::array({me, chatPerson("usr_priya", "Priya Shah", "online", "1008"),
                                                            chatPerson("usr_tom", "Tom Alvarez", "dnd", "1009")})}},
                              Json{{"id", "room_priya"}, {"kind", "dm"}, {"name", nullptr}, {"last_preview", ""}, {"unread", "0"},
                                   {"members", Json::array({me, chatPerson("usr_priya", "Priya Shah", "online", "1008")})}}})}};
}

inline Json chatPeople()
{
    return Json{{"people", Json::array({chatPerson("usr_priya", "Priya Shah", "online", "1008"),
                                        chatPerson("usr_tom", "Tom Alvarez", "dnd", "1009"),
                                        chatPerson("usr_lena", "Lena Park", "on_call", "1006"),
                                        chatPerson("usr_grace", "Grace Kim", "offline")})}};
}

// A message of the desk room; `at` as the service writes it (none: no time).
inline Json chatMessage(const char* id, const char* sender, const char* body, const char* at, const char* room = "room_desk")
{
    Json m{{"id", id}, {"room_id", room}, {"kind", "user"}, {"body", body}};
    m["sender_id"] = sender ? Json(sender) : Json();
    m["sender_name"] = sender ? Json(sender) : Json("");
    m["created_at"] = at ? Json(at) : Json();
    return m;
}

inline Json chatPage(Json messages, bool hasMore = false, Json reads = Json::array())
{
    return Json{{"messages", std::move(messages)}, {"has_more", hasMore}, {"reads", std::move(reads)}};
}

struct TeamChatFixture {
    ControllerFixture f;

    void setUp(QObject* owner)
    {
        f.setUp(owner);
        f.service->on("GET", kRoomsPath, Reply::json(chatRooms()));
        f.service->on("GET", kPeoplePath, Reply::json(chatPeople()));
        f.service->on("POST", QStringLiteral("/api/team/rooms/*"), Reply::json(Json{{"ok", true}}));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        QTRY_VERIFY(f.controller->realtimeConnected());
    }
    void tearDown() { f.tearDown(); }

    // A sheet's state as it opens: its first reload has landed.
    std::unique_ptr<TeamChatSheetState> open()
    {
        auto state = std::make_unique<TeamChatSheetState>();
        state->setController(f.controller);
        if (!QTest::qWaitFor([&state] { return !state->loading(); }, 5000))
            return nullptr;
        return state;
    }

    // Opens the room `id` of the state's list and waits for its messages.
    static bool openRoom(TeamChatSheetState& state, const QString& id)
    {
        for (const TeamChatRoom& room : state.rooms()) {
            if (room.id != id)
                continue;
            state.openRoom(room);
            return QTest::qWaitFor([&state] { return !state.opening(); }, 5000);
        }
        return false;
    }

    // A room's messages: `first` for the newest page, `older` for a page asked with "before".
    void answerPages(const QString& path, Reply first, Reply older)
    {
        f.service->on("GET", path, [first, older](const RecordedRequest& r) {
            return r.query.hasQueryItem(QStringLiteral("before")) ? older : first;
        });
    }

    // Pushes a realtime event and waits until the feed has delivered it.
    void push(const char* event, const Json& data)
    {
        int seen = 0;
        TeamEventFeed::Subscription marker = f.controller->teamEvents().listen([&seen](const Json& e) {
            if (textAt(e, "event") == QLatin1String("team:marker"))
                ++seen;
        });
        f.service->pushEvent(QString::fromLatin1(event), data);
        f.service->pushEvent(QStringLiteral("team:marker"), Json::object());
        QTRY_COMPARE(seen, 1);
    }
};

inline QStringList idsOf(const QList<TeamChatMessage>& messages)
{
    QStringList ids;
    for (const TeamChatMessage& m : messages)
        ids << m.id;
    return ids;
}

} // namespace quorvex::testing
