/*
 * Keeps the staff chat sheet's state and moves it between the service, the realtime events and the
 * views. start() subscribes to the controller and asks for the first load; applyLoad() then
 * replaces rooms and colleagues, and openRoom() brings a room's messages and read times. Events
 * patch the same data at once, and several of them also ask for a quiet reload. applyLoad(),
 * onEvent() and the message answers do nothing while m_shown is false, so setShown(true) must come
 * before their results can land. The open room is a copy beside the list's record, so changes go
 * to both.
 */
#include "screens/team/team_chat_sheet_state.h"

#include "config/timing.h"
#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "screens/team/team_chat_rules.h"
#include "services/rest_path.h"
#include "services/rest_reply.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

#include <chrono>

namespace quorvex {

namespace {

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kRoomsPath = QStringLiteral("/api/team/rooms");

// The two answers of a reload.
struct Loaded {
    // Both members stay default-constructed when the controller goes away before their request is
    // made.
    TeamResponse rooms;
    TeamResponse people;
};
// A write followed, when it went through, by a reload.
struct WriteThenLoad {
    TeamResponse write;
    Loaded load;
};

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Rooms, then colleagues: one after the other.
QCoro::Task<Loaded> fetchAll(QPointer<QuorvexController> controller)
{
    Loaded loaded;
    // The controller can be destroyed while this coroutine is suspended, so the guarded pointer is
    // tested again before each use.
    if (!controller)
        co_return loaded;
    // Awaited one after the other, so a lost controller between the two still returns the rooms
    // already read.
    const TeamResponse rooms = co_await controller->teamRequest(kGet, kRoomsPath);
    loaded.rooms = rooms;
    if (!controller)
        co_return loaded;
    const TeamResponse people = co_await controller->teamRequest(kGet, QStringLiteral("/api/team/people"));
    loaded.people = people;
    co_return loaded;
}

// POST `body` to `path`; when the status is one of `good`, a quiet reload after it.
QCoro::Task<WriteThenLoad> postThenLoad(QPointer<QuorvexController> controller, QString path, Json body, QList<int> good)
{
    WriteThenLoad answer;
    if (!controller)
        co_return answer;
    // The path, body and status list are parameters by value: they live in the coroutine's frame,
    // while references could dangle once the caller has returned.
    const TeamResponse written = co_await controller->teamRequest(kPost, path, body);
    answer.write = written;
    // After a refused write there is no reload and `load` stays default, so callers check the
    // write's status before they apply it.
    if (!controller || !good.contains(written.status))
        co_return answer;
    const Loaded loaded = co_await fetchAll(controller);
    answer.load = loaded;
    co_return answer;
}

} // namespace

// The timers are only set up here; start() runs them once there is a controller to ask.
TeamChatSheetState::TeamChatSheetState(QObject* parent)
    : ScreenState(parent)
{
    m_refreshTimer.setInterval(Timing::ms(Delay::ChatRefresh));
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { loadAll(true); });
    m_typingSweepTimer.setInterval(Timing::ms(Delay::TypingSweep));
    connect(&m_typingSweepTimer, &QTimer::timeout, this, &TeamChatSheetState::sweepTyping);
}

TeamChatSheetState::~TeamChatSheetState() { sheetClosed(); }

// Follows a new controller: the subscriptions to the old one go first, so its events no longer
// reach the sheet, and m_started is cleared because start() would otherwise return at once.
void TeamChatSheetState::controllerReplaced()
{
    m_events.cancel();
    disconnect(m_realtimeFollower);
    disconnect(m_directoryFollower);
    m_started = false;
    start();
}

// Subscribes and loads once per controller; a call without a controller, or a second call, does
// nothing.
void TeamChatSheetState::start()
{
    QuorvexController* c = controller();
    if (!c || m_started)
        return;
    m_started = true;
    // Read before connecting, as the follower compares with it and announces only real changes of
    // the connection.
    m_connected = c->realtimeConnected();
    // The header says whether the realtime socket is connected.
    m_realtimeFollower = connect(c, &QuorvexController::realtimeChanged, this, [this] {
        QuorvexController* now = controller();
        if (!now || now->realtimeConnected() == m_connected)
            return;
        m_connected = now->realtimeConnected();
        Q_EMIT changed();
    });
    // Colleagues are named as the directory names their extensions now.
    m_directoryFollower = connect(c->admin(), &AdminArea::changed, this, &TeamChatSheetState::followDirectory);
    m_events = c->teamEvents().listen([this](const Json& item) { onEvent(item); });
    // Not quiet, so the loading state appears, but only if the sheet was already marked as shown.
    loadAll(false);
    m_refreshTimer.start();
    m_typingSweepTimer.start();
}

void TeamChatSheetState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

// Clearing m_shown first makes answers still on their way fall away in their handlers. The
// controller is then told that no room is open. The destructor runs this too, so it must bear
// being called twice.
void TeamChatSheetState::sheetClosed()
{
    m_shown = false;
    m_refreshTimer.stop();
    m_typingSweepTimer.stop();
    m_events.cancel();
    if (QuorvexController* c = controller())
        c->setOpenTeamRoomId(std::nullopt);
}

// ---- what the views read ----

QString TeamChatSheetState::userId() const
{
    const QuorvexController* c = controller();
    return c && c->user() ? c->user()->id : QString();
}

// More pages need the service's word that there are some, an open room, and a time on the oldest
// message shown; without that time loadOlder() would have no cursor.
bool TeamChatSheetState::canLoadOlder() const
{
    return m_hasMore && m_room && TeamChatRules::olderCursor(messages()).has_value();
}

QString TeamChatSheetState::createGroupLabel() const { return TeamChatRules::createGroupLabel(m_selectedIds.size()); }

QString TeamChatSheetState::pickerEmptyText() const
{
    // Tests all colleagues, not the filtered list, to tell an empty company from a query without a
    // match.
    return m_people.isEmpty() ? QStringLiteral("No other people in your company yet.") : QStringLiteral("Nobody matches.");
}

QString TeamChatSheetState::title() const
{
    switch (m_view) {
    case People:
        return QStringLiteral("Message a colleague");
    case Group:
        return QStringLiteral("New group");
    case Rooms:
    case Chat:
        // Both leave the switch: a chat without an open room shares the room list's title.
        break;
    }
    if (m_view == Chat && m_room)
        return TeamChatRules::title(*m_room, userId());
    return QStringLiteral("Staff Chat");
}

QString TeamChatSheetState::subtitle() const
{
    if (m_view == People || m_view == Group)
        return {};
    if (m_view == Chat && m_room)
        return TeamChatRules::roomSubtitle(*m_room, userId());
    return m_connected ? QStringLiteral("Live") : QStringLiteral("Reconnecting…");
}

bool TeamChatSheetState::showsBack() const { return m_view == People || m_view == Group || (m_view == Chat && m_room); }

bool TeamChatSheetState::canCall() const
{
    if (m_view != Chat || !m_room)
        return false;
    // A group has no other member in this sense, so it cannot be called; neither can a colleague
    // without an extension.
    const std::optional<TeamChatPerson> person = TeamChatRules::other(*m_room, userId());
    return person && !person->extension.isEmpty();
}

QString TeamChatSheetState::callTip() const
{
    if (!canCall())
        return {};
    // canCall() has just established that the room and its other member exist, so both are
    // dereferenced without another test.
    return QStringLiteral("Call ") + TeamChatRules::isolate(TeamChatRules::other(*m_room, userId())->name);
}

QString TeamChatSheetState::typingText() const
{
    QStringList names;
    for (const TypingEntry& entry : m_typing)
        names.append(entry.name);
    return TeamChatRules::typingText(names);
}

QString TeamChatSheetState::replyTitle() const
{
    return m_replyTo ? TeamChatRules::replyTitle(*m_replyTo, userId()) : QString();
}

QString TeamChatSheetState::replyBody() const { return m_replyTo ? TeamChatRules::replyBody(*m_replyTo) : QString(); }

std::optional<QString> TeamChatSheetState::lastMineId() const { return m_lastMineId; }

int TeamChatSheetState::seenCount() const { return m_seenCount; }

// The count of reads at or after the receipt's message, kept with the messages and reads
// rather than worked out per look. The message is found by its id, not by a walk of the list.
void TeamChatSheetState::countSeen()
{
    int seen = 0;
    // Row -1 stands for no message of the user's own, or one that is not in the model, and leaves
    // the count at 0.
    const qsizetype row = m_lastMineId ? m_messagesModel.rowOf(*m_lastMineId) : -1;
    if (row >= 0)
        seen = TeamChatRules::seenCount({messages().at(row)}, m_reads, userId());
    // Repeated read events that do not move the count stay silent, so the receipt is not redrawn
    // for them.
    if (seen == m_seenCount)
        return;
    m_seenCount = seen;
    Q_EMIT receiptChanged();
}

// Does not recount the readers: the callers run countSeen() after it.
void TeamChatSheetState::setLastMine(std::optional<QString> id)
{
    if (id == m_lastMineId)
        return;
    m_lastMineId = std::move(id);
    Q_EMIT lastMineIdChanged();
}

// Title, picker, composer, typing line, quote and receipt can all differ once the open room
// changes, so all their signals go out together, even for values that stayed the same.
void TeamChatSheetState::emitRoomChanged()
{
    Q_EMIT changed();
    Q_EMIT pickerChanged();
    Q_EMIT draftChanged();
    Q_EMIT typingChanged();
    Q_EMIT replyChanged();
    Q_EMIT lastMineIdChanged();
    Q_EMIT receiptChanged();
}

QString TeamChatSheetState::receiptText() const
{
    return TeamChatRules::receiptText(seenCount(), m_room ? m_room->kind : QString());
}

// ---- fields ----

void TeamChatSheetState::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    // The model is filtered again before the signal, so listeners find the new matches.
    refreshPicker();
    Q_EMIT pickerChanged();
}

void TeamChatSheetState::setGroupName(const QString& name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT pickerChanged();
}

void TeamChatSheetState::setDraft(const QString& typed)
{
    // A message holds at most 4000 characters; the composer shows what is kept and says so.
    const QString text = typed.left(TeamChatRules::kMaxMessageLength);
    // Compared by length, since `text` is a prefix of `typed`: 4,005 characters typed keep the
    // first 4,000.
    if (text.size() != typed.size())
        _toast(QStringLiteral("A message can be at most 4,000 characters."));
    if (m_draft == text) {
        // With a full draft, one more character is cut back to the same text. The signal still
        // goes out, because the composer shows 4,001 characters and has to be put back to the
        // 4,000 kept.
        if (text.size() != typed.size())
            Q_EMIT draftChanged();
        return;
    }
    m_draft = text;
    Q_EMIT draftChanged();
    // Others see that the user is typing, at most once per spacing.
    const qint64 now = nowMs();
    if (m_room && TeamChatRules::typingDue(text, m_lastTypingSentMs, now, Timing::ms(Delay::TypingSendSpacing))) {
        // Noted before the request goes out and whatever its answer, so a failing request is not
        // repeated at every keystroke.
        m_lastTypingSentMs = now;
        post(TeamChatRules::roomPath(m_room->id, QStringLiteral("/typing")));
    }
}

void TeamChatSheetState::toggleSelected(const QString& personId)
{
    // removeOne() tells whether the id was there, so one call both tests and deselects.
    if (!m_selectedIds.removeOne(personId))
        m_selectedIds.append(personId);
    Q_EMIT pickerChanged();
}

void TeamChatSheetState::replyTo(const TeamChatMessage& message)
{
    // A copy: a later edit or deletion of the original in the list does not change the quote above
    // the composer.
    m_replyTo = message;
    Q_EMIT replyChanged();
}

void TeamChatSheetState::clearReply()
{
    if (!m_replyTo)
        return;
    m_replyTo.reset();
    Q_EMIT replyChanged();
}

// ---- views ----

void TeamChatSheetState::showPeople()
{
    m_view = People;
    // An old query would hide colleagues in the new view, so it is cleared before the picker is
    // filtered again.
    m_query.clear();
    refreshPicker();
    Q_EMIT changed();
    Q_EMIT pickerChanged();
}

void TeamChatSheetState::showGroup()
{
    m_view = Group;
    m_query.clear();
    // A new group starts with nobody chosen; the name typed earlier is kept.
    m_selectedIds.clear();
    refreshPicker();
    Q_EMIT changed();
    Q_EMIT pickerChanged();
}

// Returns to the room list. The controller's open room and m_room are cleared before the signals,
// so listeners no longer find a room, and a quiet reload then refreshes the list.
void TeamChatSheetState::back()
{
    if (QuorvexController* c = controller())
        c->setOpenTeamRoomId(std::nullopt);
    m_room.reset();
    m_query.clear();
    m_selectedIds.clear();
    m_view = Rooms;
    refreshPicker();
    emitRoomChanged();
    loadAll(true);
}

void TeamChatSheetState::callOther()
{
    if (!canCall())
        return;
    // Copied by value before closeRequested(): whoever handles that signal may clear the room or
    // destroy the sheet. For the same reason nothing of this object is used after the signal, only
    // the local copy and the guarded pointer.
    const TeamChatPerson person = *TeamChatRules::other(*m_room, userId());
    QPointer<QuorvexController> c = controller();
    // The sheet goes first, whatever becomes of the call.
    Q_EMIT closeRequested();
    if (c)
        c->startOutboundCall(person.extension, person.name);
}

// ---- reloads ----

void TeamChatSheetState::loadAll(bool quiet)
{
    if (!quiet && m_shown && !m_loading) {
        m_loading = true;
        Q_EMIT changed();
    }
    // One reload at a time: asked for while one is out (a busy room asks at every message),
    // it marks that one stale, and one more follows when it lands.
    if (m_loads.busy()) {
        // A flag, not a count: ten messages during one reload cause one more reload, not ten.
        m_reloadStale = true;
        return;
    }
    // Marks the point from which presence events may be newer than the answer. With 4 here, an
    // event heard while the reload is out gets 5 and is applied again after it.
    const quint64 since = m_presenceSeq;
    m_loads.run([](QuorvexController& c) { return fetchAll(&c); },
                [this, since](const Loaded& loaded) {
                    // The answer overwrites rooms and colleagues, so it must go in before the
                    // presences heard meanwhile; the other way round it would undo them.
                    applyLoad(loaded.rooms, loaded.people);
                    // Members take again what was heard after this reload was asked.
                    for (const HeardPresence& heard : std::as_const(m_heardPresence))
                        if (heard.seq > since)
                            applyPresence(heard.id, heard.presence);
                    m_heardPresence.clear();
                    // The flag is cleared before the next reload starts, so a request made during
                    // that one can set it again.
                    if (std::exchange(m_reloadStale, false))
                        loadAll(true);
                });
}

// Takes the two answers independently: failing rooms do not keep the colleagues from being
// updated, nor the other way round.
void TeamChatSheetState::applyLoad(const TeamResponse& rooms, const TeamResponse& people)
{
    if (!m_shown)
        return;
    m_loading = false;
    // These statuses block the sheet with a message, and 200 lifts the block. Another status, 500
    // for instance, leaves both the rooms and an earlier block as they were.
    if (rooms.status == 0 || rooms.status == 400 || rooms.status == 403) {
        m_blockedError = errorOr(rooms, QStringLiteral("Staff chat is not available for this account."));
    } else if (rooms.status == 200) {
        m_blockedError.reset();
        QList<TeamChatRoom> read = team_chat::readList<TeamChatRoom>(json::arrayAt(rooms.body, "rooms"));
        // Named before they are shown, so the list does not flash the service's name ahead of the
        // directory's.
        for (TeamChatRoom& room : read)
            nameMembers(room);
        setRooms(std::move(read));
    }
    if (people.status == 200) {
        m_people = team_chat::readList<TeamChatPerson>(json::arrayAt(people.body, "people"));
        for (TeamChatPerson& person : m_people)
            nameFromExtension(person);
        refreshPicker();
    }
    Q_EMIT changed();
    fetchUnread();
}

// The open room takes over its fresh record by id. If the new list lacks it, m_room keeps the old
// record and the chat stays open.
void TeamChatSheetState::setRooms(QList<TeamChatRoom> rooms)
{
    m_rooms = std::move(rooms);
    // The open room follows its new record (mute state, members).
    if (m_room) {
        for (const TeamChatRoom& room : std::as_const(m_rooms)) {
            if (room.id == m_room->id) {
                // Compared before the assignment overwrites the old kind.
                const bool sameKind = room.kind == m_room->kind;
                m_room = room;
                if (!sameKind) // "Seen" or "Seen by"
                    Q_EMIT receiptChanged();
                break;
            }
        }
    }
    showRooms();
}

// While the order is held, reloads change the rows but do not move them; letting go shows the
// service's order at once.
void TeamChatSheetState::setHoldOrder(bool hold)
{
    if (hold == m_holdOrder)
        return;
    m_holdOrder = hold;
    Q_EMIT holdOrderChanged();
    if (!hold)
        showRooms();
}

void TeamChatSheetState::showRooms()
{
    if (!m_holdOrder) {
        m_roomsModel.setRecords(m_rooms);
        return;
    }
    // Shown rows A, B, C and fresh rooms C, A, D give A, C, D: the rows shown keep their order
    // with fresh contents, the vanished B drops out, and the new D goes to the end.
    QList<TeamChatRoom> shown;
    shown.reserve(m_rooms.size());
    for (const TeamChatRoom& row : m_roomsModel.records()) {
        const auto fresh = std::find_if(m_rooms.cbegin(), m_rooms.cend(), [&](const TeamChatRoom& r) { return r.id == row.id; });
        if (fresh != m_rooms.cend())
            shown.append(*fresh);
    }
    for (const TeamChatRoom& room : std::as_const(m_rooms)) {
        const bool listed = std::any_of(shown.cbegin(), shown.cend(), [&](const TeamChatRoom& r) { return r.id == room.id; });
        if (!listed)
            shown.append(room);
    }
    m_roomsModel.setRecords(std::move(shown));
}

bool TeamChatSheetState::nameFromExtension(TeamChatPerson& person) const
{
    const QuorvexController* c = controller();
    const QString name = c ? c->extensionName(person.extension) : QString();
    // Without a directory name the service's own name stays. An unchanged name returns false, so
    // callers do not signal for nothing.
    if (name.isEmpty() || name == person.name)
        return false;
    person.name = name;
    return true;
}

bool TeamChatSheetState::nameMembers(TeamChatRoom& room) const
{
    bool renamed = false;
    // The call stands left of the "or" on purpose: the other way round, the first renamed member
    // would stop the rest from being named.
    for (TeamChatPerson& member : room.members)
        renamed = nameFromExtension(member) || renamed;
    return renamed;
}

void TeamChatSheetState::followDirectory()
{
    if (!m_shown)
        return;
    bool rooms = false;
    for (TeamChatRoom& room : m_rooms)
        rooms = nameMembers(room) || rooms;
    bool people = false;
    for (TeamChatPerson& person : m_people)
        people = nameFromExtension(person) || people;
    // m_room is a copy of its own, so naming the list's rooms does not rename it.
    const bool open = m_room && nameMembers(*m_room);
    if (rooms)
        showRooms();
    if (people)
        refreshPicker();
    // emitRoomChanged() already includes changed(), hence one or the other.
    if (open)
        emitRoomChanged();
    else if (rooms || people)
        Q_EMIT changed();
}

// Needed after each change to the colleagues or the query, as the model holds a filtered copy.
void TeamChatSheetState::refreshPicker() { m_pickerModel.setRecords(TeamChatRules::pick(m_people, m_query)); }

// The order matters: the receipt's message is looked for in the new rows, and countSeen() then
// finds that message in the model. The method is called through `this` because the parameter has
// the same name and has been moved from.
void TeamChatSheetState::setMessages(QList<TeamChatMessage> messages)
{
    m_messagesModel.setRecords(std::move(messages));
    setLastMine(TeamChatRules::lastMineId(this->messages(), userId()));
    countSeen();
}

void TeamChatSheetState::putMessage(const TeamChatMessage& message)
{
    // The list is not copied or compared: one row goes in, or one row changes.
    const QString user = userId();
    // The same test as TeamChatRules::lastMineId(), applied to one message; the two must agree, or
    // the receipt would jump between a full load and a single event.
    const auto carries = [&](const TeamChatMessage& m) { return m.isFrom(user) && m.kind == QLatin1String("user") && !m.deleted; };
    // A message without an id is new whenever it comes: it replaces nothing.
    const qsizetype row = message.hasId() ? m_messagesModel.rowOf(message.key) : -1;
    if (row < 0) {
        // Asked before the append, after which the list is no longer empty.
        const bool wasEmpty = messages().isEmpty();
        m_messagesModel.append(message);
        // The new row is the last one, so a message that may carry the receipt takes it without a
        // search.
        if (carries(message))
            setLastMine(message.key);
        if (wasEmpty) // the first message gives "Load earlier messages" its cursor
            Q_EMIT changed();
    } else {
        m_messagesModel.replace(row, message);
        // With no receipt yet this is -1, so a changed row that can carry one always lies after
        // it.
        const qsizetype mine = m_lastMineId ? m_messagesModel.rowOf(*m_lastMineId) : -1;
        // With the receipt on row 5, an update that makes row 7 a carrier moves it there. If row 5
        // itself is deleted, the search below looks at rows 4, 3 and so on. An update to an
        // earlier row leaves it alone.
        if (row > mine && carries(message)) {
            setLastMine(message.key);
        } else if (row == mine && !carries(message)) {
            // The receipt goes back to the user's message before it, if any.
            std::optional<QString> before;
            for (qsizetype i = row - 1; i >= 0 && !before; --i)
                if (carries(messages().at(i)))
                    before = messages().at(i).key;
            setLastMine(before);
        }
        if (row == 0) // the cursor is the first message's time
            Q_EMIT changed();
    }
    // Runs even when the receipt stayed on its message, since the replaced row may bring another
    // creation time.
    countSeen();
}

// ---- a room ----

void TeamChatSheetState::openRoom(const TeamChatRoom& room, bool keepView)
{
    if (QuorvexController* c = controller())
        c->setOpenTeamRoomId(room.id);
    m_room = room;
    // A reconnect passes keepView: the shown messages, the quote being answered and the typing
    // names stay until the fresh answer replaces the messages. A room opened anew starts empty, so
    // nothing of the previous one shows meanwhile.
    if (!keepView) {
        m_view = Chat;
        setMessages({});
        m_reads.clear();
        countSeen();
        m_replyTo.reset();
        m_typing.clear();
    }
    emitRoomChanged();
    if (!keepView)
        Q_EMIT roomOpened();
    // Copied because the answer arrives after this call, when the reference to the room may no
    // longer hold.
    const QString id = room.id;
    m_open.run([id](QuorvexController& c) { return c.teamRequest(kGet, TeamChatRules::messagesPath(id)); },
               [this, id](const TeamResponse& answer) {
                   // An answer for a room no longer open is dropped.
                   if (!m_shown || !isOpenRoom(id))
                       return;
                   if (answer.status != 200) {
                       _toast(errorOr(answer, QStringLiteral("Could not open this chat")));
                       return;
                   }
                   m_hasMore = isTrue(json::get(answer.body, "has_more"));
                   // Read times go in before the messages, because setMessages() counts who has
                   // seen the receipt's message against them.
                   m_reads = team_chat::readsFrom(json::arrayAt(answer.body, "reads"));
                   setMessages(team_chat::readList<TeamChatMessage>(json::arrayAt(answer.body, "messages")));
                   Q_EMIT scrollToEndRequested();
                   fetchUnread();
                   // The list is reloaded too, so that its rows follow what opening the room may
                   // have changed.
                   loadAll(true);
               });
}

void TeamChatSheetState::loadOlder()
{
    // The view may ask at a moment when there is nothing to page from; such a call sends no
    // request.
    if (!m_room || messages().isEmpty())
        return;
    // Without the oldest message's time there is nothing to page from.
    const std::optional<QString> cursor = TeamChatRules::olderCursor(messages());
    if (!cursor)
        return;
    const QString id = m_room->id;
    const QString path = TeamChatRules::messagesPath(id, cursor);
    m_older.run([path](QuorvexController& c) { return c.teamRequest(kGet, path); },
                [this, id](const TeamResponse& answer) {
                    // A page of a room the user has left would mix two chats.
                    if (!m_shown || answer.status != 200 || !isOpenRoom(id))
                        return;
                    QList<TeamChatMessage> page = team_chat::readList<TeamChatMessage>(json::arrayAt(answer.body, "messages"));
                    // Taken before the page is moved into the model, which leaves `page` without a
                    // usable size.
                    const int added = int(page.size());
                    m_hasMore = isTrue(json::get(answer.body, "has_more"));
                    // This signal and olderArrived() stand on either side of the insertion, so a
                    // listener can note its position before the rows shift and restore it by the
                    // number added.
                    Q_EMIT olderArriving();
                    // In front of the rows shown, which keep their places in the model: an
                    // edit arriving next still finds its row by id.
                    m_messagesModel.prepend(std::move(page));
                    // An existing receipt stays, since older messages cannot be newer than it.
                    // Without one only the new page is searched: with 30 rows added, those are
                    // rows 0 to 29, and the rest held no match before.
                    if (!m_lastMineId)
                        setLastMine(TeamChatRules::lastMineId(messages().first(added), userId()));
                    countSeen();
                    Q_EMIT olderArrived(added);
                });
}

// Sends the trimmed draft. A second call while one send is out is ignored, so a double press does
// not post twice.
void TeamChatSheetState::send()
{
    const QString text = m_draft.trimmed();
    if (!m_room || text.isEmpty() || m_send.busy())
        return;
    Json body = Json::object();
    body["body"] = json::str(text);
    // Made once per send from the current microseconds and the user, so two sends of the same text
    // carry different ids unless the clock gives the same value.
    body["client_message_id"] = json::str(TeamChatRules::clientMessageId(nowMicros(), userId()));
    if (m_replyTo)
        body["reply_to"] = json::str(m_replyTo->id);
    const QString id = m_room->id;
    m_send.run([id, body](QuorvexController& c) { return c.teamRequest(kPost, TeamChatRules::messagesPath(id), body); },
               [this](const TeamResponse& answer) {
                   if (!m_shown)
                       return;
                   // A failed send leaves the draft and the quote in place, so the user can try
                   // again without retyping.
                   if (answer.status != 200 && answer.status != 201) {
                       _toast(errorOr(answer, QStringLiteral("Message not sent")));
                       return;
                   }
                   m_draft.clear();
                   m_replyTo.reset();
                   Q_EMIT draftChanged();
                   Q_EMIT replyChanged();
                   const Json* sent = json::get(answer.body, "message");
                   // The send itself has succeeded by now; without a message in the answer there
                   // is just no row to add here.
                   if (!sent || !sent->is_object())
                       return;
                   const TeamChatMessage message = TeamChatMessage::fromJson(*sent);
                   // Not into another room's list, should the user have moved on meanwhile.
                   if (!isOpenRoom(message.roomId))
                       return;
                   // The realtime event may have brought it first.
                   if (!message.hasId() || m_messagesModel.rowOf(message.key) < 0)
                       putMessage(message);
                   // Also when the event came first and no row was added, so the user still ends
                   // up at their own message.
                   Q_EMIT scrollToEndRequested();
               });
}

// Changes no row itself: success is silent here, and only a failure tells the user.
void TeamChatSheetState::deleteMessage(const QString& messageId)
{
    const QString path = QStringLiteral("/api/team/messages/") + rest::pathSegment(messageId);
    m_delete.run([path](QuorvexController& c) { return c.teamRequest(QStringLiteral("DELETE"), path); },
                 [this](const TeamResponse& answer) {
                     // The message turns into a deleted one when its update arrives.
                     if (m_shown && answer.status != 200)
                         _toast(errorOr(answer, QStringLiteral("Could not delete")));
                 });
}

void TeamChatSheetState::toggleMute()
{
    if (!m_room)
        return;
    // Fixed at the moment of the press, so the request and the closing notice agree even if a
    // reload changes the room meanwhile.
    const bool value = !m_room->muted;
    Json body = Json::object();
    body["muted"] = value;
    const QString path = TeamChatRules::roomPath(m_room->id, QStringLiteral("/mute"));
    // Only 200 counts as done, both for the reload here and for the check in the answer; the two
    // must name the same statuses.
    m_mute.run([path, body](QuorvexController& c) { return postThenLoad(&c, path, body, {200}); },
               [this, value](const WriteThenLoad& answer) {
                   if (!m_shown)
                       return;
                   if (answer.write.status != 200) {
                       _toast(errorOr(answer.write, QStringLiteral("Could not change the setting")));
                       return;
                   }
                   // The muted state shown comes from the reloaded record rather than from
                   // `value`.
                   applyLoad(answer.load.rooms, answer.load.people);
                   fetchUnread();
                   _toast(value ? QStringLiteral("Chat muted") : QStringLiteral("Chat unmuted"));
               });
}

void TeamChatSheetState::createGroup()
{
    const QString name = m_groupName.trimmed();
    // A name of spaces alone is refused here, before any request. The group view stays as it was.
    if (name.isEmpty()) {
        _toast(QStringLiteral("Give the group a name"));
        return;
    }
    Json members = Json::array();
    for (const QString& id : std::as_const(m_selectedIds))
        members.push_back(json::str(id));
    Json body = Json::object();
    body["kind"] = "group";
    body["name"] = json::str(name);
    body["member_ids"] = members;
    m_create.run([body](QuorvexController& c) { return postThenLoad(&c, kRoomsPath, body, {201}); },
                 [this](const WriteThenLoad& answer) {
                     if (!m_shown)
                         return;
                     if (answer.write.status != 201) {
                         _toast(errorOr(answer.write, QStringLiteral("Could not create the group")));
                         return;
                     }
                     // Cleared only after the group exists, so a refused request keeps the name
                     // and the choice for another try.
                     m_groupName.clear();
                     m_selectedIds.clear();
                     Q_EMIT pickerChanged();
                     // Must precede the opening: openListedRoom() searches the list this call has
                     // just replaced.
                     applyLoad(answer.load.rooms, answer.load.people);
                     openListedRoom(team_chat::textForm(json::get(answer.write.body, "room_id")));
                 });
}

// Asks the service for a direct room with this colleague and opens it. Here 200 is accepted as
// well as 201, unlike for a group, and the returned room is found in the reloaded list in the same
// way.
void TeamChatSheetState::startDm(const TeamChatPerson& person)
{
    Json body = Json::object();
    body["kind"] = "dm";
    body["user_id"] = json::str(person.id);
    m_create.run([body](QuorvexController& c) { return postThenLoad(&c, kRoomsPath, body, {200, 201}); },
                 [this](const WriteThenLoad& answer) {
                     if (!m_shown)
                         return;
                     if (answer.write.status != 200 && answer.write.status != 201) {
                         _toast(errorOr(answer.write, QStringLiteral("Could not start the chat")));
                         return;
                     }
                     applyLoad(answer.load.rooms, answer.load.people);
                     openListedRoom(team_chat::textForm(json::get(answer.write.body, "room_id")));
                 });
}

void TeamChatSheetState::openListedRoom(const QString& roomId)
{
    // A room the reload did not list stays closed: there is nothing to show of it.
    for (const TeamChatRoom& room : std::as_const(m_rooms)) {
        if (room.id == roomId) {
            openRoom(room);
            return;
        }
    }
}

// ---- realtime ----

void TeamChatSheetState::onEvent(const Json& item)
{
    if (!m_shown)
        return;
    const QString event = textAt(item, "event");
    const Json data = json::objectAt(item, "data");
    if (event == QLatin1String("team:presence")) {
        onPresence(data);
    } else if (event == QLatin1String("team:typing")) {
        const Json* user = json::get(data, "user_id");
        // The null test comes before the text form, which would turn a missing user into the name
        // "null" and give it a typing entry.
        if (!isOpenRoom(team_chat::textForm(json::get(data, "room_id"))) || !user || user->is_null())
            return;
        const QString userId = json::textForm(*user);
        const QString name = asOptStr(json::get(data, "name")).value_or(QStringLiteral("Someone"));
        const qint64 until = nowMs() + Timing::ms(Delay::TypingShown);
        // One entry per user: a repeated event extends the time and takes the newer name, so
        // nobody is listed twice. sweepTyping() removes the entry when no event renews it.
        auto entry = std::find_if(m_typing.begin(), m_typing.end(), [&](const TypingEntry& e) { return e.userId == userId; });
        if (entry != m_typing.end()) {
            entry->name = name;
            entry->untilMs = until;
        } else {
            m_typing.append({userId, name, until});
        }
        Q_EMIT typingChanged();
    } else if (event == QLatin1String("team:read")) {
        // A missing time becomes the text "null", which is no date, so the event is dropped below.
        const std::optional<qint64> at = chat_time::parse(team_chat::textForm(json::get(data, "at")));
        if (!isOpenRoom(team_chat::textForm(json::get(data, "room_id"))) || !at)
            return;
        m_reads.insert(team_chat::textForm(json::get(data, "user_id")), *at);
        countSeen(); // tells the receipt's bubble, when the count moved

    } else if (event == QLatin1String("team:reconnected")) {
        // The room list and the open room are both read again, as either may have changed while
        // the connection was down.
        loadAll(true);
        if (m_room)
            openRoom(*m_room, true);
    } else if (event == QLatin1String("team:message") || event == QLatin1String("team:update")) {
        // The open chat is patched at once from the event itself; the reload after it brings the
        // room list up to date, also for messages of rooms that are not open.
        onMessage(event, data);
        loadAll(true);
    } else if (event == QLatin1String("team:room")) {
        loadAll(true);
    }
}

void TeamChatSheetState::onPresence(const Json& data)
{
    const QString id = team_chat::textForm(json::get(data, "user_id"));
    const QString presence = team_chat::textForm(json::get(data, "presence"));
    // A reload already out may answer with an older state, so the event is kept for replay as well
    // as applied now. With no reload out there is nothing that could undo it.
    if (m_loads.busy())
        m_heardPresence.append({++m_presenceSeq, id, presence});
    applyPresence(id, presence);
}

void TeamChatSheetState::applyPresence(const QString& id, const QString& presence)
{
    // A colleague's own "do not disturb" holds against presence events until the next
    // reload; room members always take the new word.
    for (TeamChatPerson& person : m_people)
        if (person.id == id && person.presence != QLatin1String("dnd"))
            person.presence = presence;
    // Runs over the list's rooms and again over m_room, whose members are a separate copy; the
    // header would otherwise keep the old presence.
    const auto update = [&](TeamChatRoom& room) {
        for (TeamChatPerson& member : room.members)
            if (member.id == id)
                member.presence = presence;
    };
    for (TeamChatRoom& room : m_rooms)
        update(room);
    if (m_room)
        update(*m_room);
    showRooms();
    refreshPicker();
    Q_EMIT changed();
}

void TeamChatSheetState::onMessage(const QString& event, const Json& data)
{
    const Json* raw = json::get(data, "message");
    if (!raw || !raw->is_object())
        return;
    const TeamChatMessage message = TeamChatMessage::fromJson(*raw);
    // Messages for other rooms add no row here; onEvent() still reloads the list for them.
    if (!isOpenRoom(message.roomId) || m_view != Chat)
        return;
    // The sender's typing line goes as soon as their message lands, without waiting for the sweep.
    if (message.senderId && m_typing.removeIf([&](const TypingEntry& e) { return e.userId == *message.senderId; }) > 0)
        Q_EMIT typingChanged();
    putMessage(message);
    // An edit or deletion brings nothing new to read, and the user's own message needs no read
    // mark, so neither sends a request.
    if (event == QLatin1String("team:message") && !message.isFrom(userId())) {
        // Seen as it arrives: the room is on screen.
        markRead(message.roomId);
        fetchUnread();
    }
    Q_EMIT scrollToEndRequested();
}

void TeamChatSheetState::sweepTyping()
{
    const qint64 now = nowMs();
    // Looks before removing, so a sweep that finds nothing expired sends no signal. An entry whose
    // time equals `now` stays until the next sweep.
    const bool expired = std::any_of(m_typing.cbegin(), m_typing.cend(), [now](const TypingEntry& e) { return e.untilMs < now; });
    if (!expired || !m_shown)
        return;
    m_typing.removeIf([now](const TypingEntry& e) { return e.untilMs < now; });
    Q_EMIT typingChanged();
}

// ---- helpers ----

void TeamChatSheetState::_toast(const QString& text)
{
    // Late answers may fail after the sheet has closed; their notices are dropped here.
    if (m_shown)
        Q_EMIT noticeRequested(text);
}

void TeamChatSheetState::fetchUnread()
{
    // The workspace's badge; the controller keeps it, the sheet only asks.
    if (QuorvexController* c = controller())
        c->fetchTeamUnread(); // not awaited
}

void TeamChatSheetState::markRead(const QString& roomId)
{
    // One read request per room at a time: messages that land while it is out ask for one
    // more, sent when it comes back.
    const auto out = m_readsOut.find(roomId);
    if (out != m_readsOut.end()) {
        *out = true;
        return;
    }
    // An entry means a request is out, and its value whether another must follow. It is stored
    // before postReads() starts, which looks it up after its first answer.
    m_readsOut.insert(roomId, false);
    postReads(roomId); // not awaited
}

// Three messages landing close together cost two requests: the first sends one, the other two set
// the flag, and one more goes out for both. The room id is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<void> TeamChatSheetState::postReads(QString roomId)
{
    QPointer<TeamChatSheetState> self(this);
    const QString path = TeamChatRules::roomPath(roomId, QStringLiteral("/read"));
    for (;;) {
        // Asked for anew in each round, since the controller may have been replaced during the
        // wait.
        QPointer<QuorvexController> c = controller();
        if (!c)
            break;
        // Its answer is ignored.
        const TeamResponse answer = co_await c->teamRequest(kPost, path);
        Q_UNUSED(answer);
        // The sheet may be gone after the wait; its members must not be touched then, not even to
        // remove the entry.
        if (!self)
            co_return;
        // Looked up again rather than kept across the wait, as other rooms' entries may have
        // changed the hash and made an iterator invalid.
        const auto out = m_readsOut.find(roomId);
        if (out == m_readsOut.end() || !*out)
            break;
        *out = false;
    }
    // Reached when no further read is wanted or the controller is gone. Without the removal,
    // markRead() would take a request for still out and never send another for this room.
    m_readsOut.remove(roomId);
}

void TeamChatSheetState::post(const QString& path)
{
    // Its answer is ignored, so nothing of the sheet waits for it.
    if (QuorvexController* c = controller())
        c->teamRequest(kPost, path); // not awaited
}

QString TeamChatSheetState::errorOr(const TeamResponse& response, const QString& fallback)
{
    const Json* error = json::get(response.body, "error");
    // The service's own error text wins; the fallback serves an answer whose "error" is absent or
    // null.
    if (!error || error->is_null())
        return fallback;
    return rest::errorTextOf(*error, response.status);
}

} // namespace quorvex
