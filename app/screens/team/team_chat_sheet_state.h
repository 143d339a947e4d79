#pragma once

// The staff chat sheet's state (UI thread), made with one opening of the sheet and gone
// with it: the rooms, the colleagues and the open room's messages it fetched, the view it
// shows, read receipts, typing indicators, the reply being written and the group being
// made. Every request goes through the controller's `teamRequest`; realtime events arrive
// on its `teamEvents` feed. Of the controller's state it writes only the open room's id.

#include "controller/team_event_feed.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"
#include "screens/team/team_chat_records.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

struct TeamResponse; // controller/api_service.h

class TeamChatSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
public:
    enum View { Rooms, People, Group, Chat };
    Q_ENUM(View)

private:
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* rooms READ roomsModel CONSTANT)
    // The people view's and the group view's list: the colleagues matching `query`, in order.
    Q_PROPERTY(quorvex::RecordListModel* picker READ pickerModel CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* messages READ messagesModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The open room's messages are being fetched.
    Q_PROPERTY(bool opening READ opening NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    // "Load earlier messages" is offered: there are older messages and a time to ask from.
    Q_PROPERTY(bool canLoadOlder READ canLoadOlder NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    Q_PROPERTY(QString blockedError READ blockedError NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY pickerChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY pickerChanged)
    Q_PROPERTY(QString createGroupLabel READ createGroupLabel NOTIFY pickerChanged)
    // "No other people in your company yet." or "Nobody matches.", for an empty picker.
    Q_PROPERTY(QString pickerEmptyText READ pickerEmptyText NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY pickerChanged)
    // The composer's text; a change may send a typing request.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(bool roomOpen READ roomOpen NOTIFY changed)
    Q_PROPERTY(bool groupRoom READ groupRoom NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    // The call button: the other member of a direct room, when that member has an extension.
    Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
    Q_PROPERTY(QString callTip READ callTip NOTIFY changed)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY replyChanged)
    Q_PROPERTY(QString replyBody READ replyBody NOTIFY replyChanged)
    // The message that carries the read receipt, and the receipt. Apart, so that a read
    // wakes the one bubble that shows the receipt and no other.
    Q_PROPERTY(QString lastMineId READ lastMineIdText NOTIFY lastMineIdChanged)
    Q_PROPERTY(int seenCount READ seenCount NOTIFY receiptChanged)
    Q_PROPERTY(QString receiptText READ receiptText NOTIFY receiptChanged)
    // False once the sheet is on its way out: nothing lands and no notice shows after that.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    // Set while the pointer or the keyboard is on the rooms list: reloads then change rows in
    // place and add new rooms at the end, so no row moves under the user; the service's order
    // comes back when it is cleared.
    Q_PROPERTY(bool holdOrder READ holdOrder WRITE setHoldOrder NOTIFY holdOrderChanged)

public:
    explicit TeamChatSheetState(QObject* parent = nullptr);
    ~TeamChatSheetState() override;

    View view() const { return m_view; }
    RecordListModel* roomsModel() { return &m_roomsModel; }
    RecordListModel* pickerModel() { return &m_pickerModel; }
    RecordListModel* messagesModel() { return &m_messagesModel; }
    bool loading() const { return m_loading; }
    bool opening() const { return m_open.busy(); }
    bool sending() const { return m_send.busy(); }
    bool hasMore() const { return m_hasMore; }
    bool canLoadOlder() const;
    bool loadingOlder() const { return m_older.busy(); }
    bool blocked() const { return m_blockedError.has_value(); }
    QString blockedError() const { return m_blockedError.value_or(QString()); }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QStringList selectedIds() const { return m_selectedIds; }
    QString createGroupLabel() const;
    QString pickerEmptyText() const;
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString& name);
    QString draft() const { return m_draft; }
    void setDraft(const QString& text);
    QString userId() const;
    bool roomOpen() const { return m_room.has_value(); }
    bool groupRoom() const { return m_room && m_room->isGroup(); }
    bool muted() const { return m_room && m_room->muted; }
    QString title() const;
    QString subtitle() const;
    bool showsBack() const;
    bool canCall() const;
    QString callTip() const;
    QString typingText() const;
    bool replying() const { return m_replyTo.has_value(); }
    QString replyTitle() const;
    QString replyBody() const;
    std::optional<QString> lastMineId() const;
    QString lastMineIdText() const { return lastMineId().value_or(QString()); }
    int seenCount() const;
    QString receiptText() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool holdOrder() const { return m_holdOrder; }
    void setHoldOrder(bool hold);

    // What the sheet holds, for tests and the benchmark.
    const QList<TeamChatRoom>& rooms() const { return m_rooms; }
    const QList<TeamChatPerson>& people() const { return m_people; }
    const QList<TeamChatMessage>& messages() const { return m_messagesModel.records(); }
    const std::optional<TeamChatRoom>& room() const { return m_room; }
    const TeamChatReads& reads() const { return m_reads; }

    // Rooms and colleagues again; `quiet` shows no progress.
    Q_INVOKABLE void loadAll(bool quiet = false);
    // Opens the room and fetches its messages; `keepView` fetches them again in place.
    Q_INVOKABLE void openRoom(const quorvex::TeamChatRoom& room, bool keepView = false);
    // The page of messages before the oldest one shown.
    Q_INVOKABLE void loadOlder();
    // Sends the composer's text to the open room.
    Q_INVOKABLE void send();
    // Deletes a message for everyone (after the sheet's confirmation).
    Q_INVOKABLE void deleteMessage(const QString& messageId);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void createGroup();
    // Opens (or makes) the direct room with the colleague.
    Q_INVOKABLE void startDm(const quorvex::TeamChatPerson& person);
    Q_INVOKABLE void toggleSelected(const QString& personId);
    Q_INVOKABLE void showPeople();
    Q_INVOKABLE void showGroup();
    // Back to the rooms, from the picker or a room.
    Q_INVOKABLE void back();
    Q_INVOKABLE void replyTo(const quorvex::TeamChatMessage& message);
    Q_INVOKABLE void clearReply();
    // Closes the sheet, then calls the other member of the direct room.
    Q_INVOKABLE void callOther();
    // The sheet has closed: no room is on screen any more.
    Q_INVOKABLE void sheetClosed();

    // One item of the controller's `teamEvents`.
    void onEvent(const Json& item);

Q_SIGNALS:
    // What the views show changed, by group; `changed` carries the rest (the view, the
    // room, loading, the header). Realtime events, which come many a second in a busy
    // room, wake only the group they change.
    void pickerChanged();
    void draftChanged();
    void typingChanged();
    void replyChanged();
    void lastMineIdChanged();
    void receiptChanged();
    void noticeRequested(const QString& text);
    // The message list jumps to its end after the next frame.
    void scrollToEndRequested();
    // An older page goes in front of the list, and has gone: the list keeps the messages
    // in view where they were.
    void olderArriving();
    void olderArrived(int count);
    void closeRequested();
    void holdOrderChanged();
    // A room was opened from the list, the picker or a new group: its composer takes the keyboard.
    void roomOpened();

protected:
    void controllerReplaced() override;

private:
    struct TypingEntry {
        QString userId;
        QString name;
        qint64 untilMs = 0;
    };
    void start();
    void applyLoad(const TeamResponse& rooms, const TeamResponse& people);
    void setRooms(QList<TeamChatRoom> rooms);
    // The rooms as the list shows them: the service's order, or while the order is held the
    // rows where they stand, then the rooms new to the list.
    void showRooms();
    // Opens the room of a write's answer once a reload lists it.
    void openListedRoom(const QString& roomId);
    // The open room's messages replaced whole (a room opened or opened again).
    void setMessages(QList<TeamChatMessage> messages);
    // A message of an event or a send: in place of the listed one with its id, else last.
    void putMessage(const TeamChatMessage& message);
    void setLastMine(std::optional<QString> id);
    void countSeen();
    // The room changed: every group, since each reads the room.
    void emitRoomChanged();
    void refreshPicker();
    // A colleague with an extension the directory names takes that name; true when it changed.
    bool nameFromExtension(TeamChatPerson& person) const;
    bool nameMembers(TeamChatRoom& room) const;
    // The directory changed (an extension renamed): the lists follow.
    void followDirectory();
    void _toast(const QString& text);
    void fetchUnread();
    // A request whose answer the sheet ignores (typing).
    void post(const QString& path);
    // Tells the service the room's messages were seen, one request per room at a time.
    void markRead(const QString& roomId);
    QCoro::Task<void> postReads(QString roomId);
    void sweepTyping();
    void onPresence(const Json& data);
    void applyPresence(const QString& id, const QString& presence);
    void onMessage(const QString& event, const Json& data);
    bool isOpenRoom(const QString& roomId) const { return m_room && m_room->id == roomId; }
    static QString errorOr(const TeamResponse& response, const QString& fallback);

    View m_view = Rooms;
    QList<TeamChatRoom> m_rooms;
    QList<TeamChatPerson> m_people;
    RecordListModelOf<TeamChatRoom> m_roomsModel{"id"};
    RecordListModelOf<TeamChatPerson> m_pickerModel{"id"};
    RecordListModelOf<TeamChatMessage> m_messagesModel{"key"};
    std::optional<TeamChatRoom> m_room;
    bool m_loading = true;
    bool m_hasMore = false;
    std::optional<QString> m_blockedError;
    QString m_query;
    QStringList m_selectedIds;
    TeamChatReads m_reads;
    QList<TypingEntry> m_typing;         // in the order colleagues began typing
    std::optional<TeamChatMessage> m_replyTo;
    qint64 m_lastTypingSentMs = 0;       // the epoch: the first keystroke sends at once
    QString m_groupName;
    QString m_draft;
    bool m_shown = true;
    bool m_holdOrder = false;
    bool m_started = false;
    bool m_connected = false;
    std::optional<QString> m_lastMineId; // of the messages, kept with them
    int m_seenCount = 0;                 // of the messages and `m_reads`, kept with them
    // Presence heard while a reload was out: its answer may predate them.
    struct HeardPresence {
        quint64 seq;
        QString id;
        QString presence;
    };
    QList<HeardPresence> m_heardPresence;
    quint64 m_presenceSeq = 0;
    // A reload was asked for while one was out: one more follows it.
    bool m_reloadStale = false;
    // The rooms whose read request is out, and whether another was asked for meanwhile.
    QHash<QString, bool> m_readsOut;

    TeamEventFeed::Subscription m_events;
    QTimer m_refreshTimer;
    QTimer m_typingSweepTimer;
    QMetaObject::Connection m_realtimeFollower;
    QMetaObject::Connection m_directoryFollower;

    // One reload at a time (`loadAll`); it applies its answers as they come.
    ScreenAction m_loads{this};
    // A room opened again wins over the one before.
    ScreenAction m_open{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    // One older page at a time: two with the same cursor would show its messages twice.
    ScreenAction m_older{this};
    ScreenAction m_send{this};
    ScreenAction m_mute{this};
    ScreenAction m_create{this};
    ScreenAction m_delete{this, {.overlap = ScreenAction::Overlap::Each}};
};

} // namespace quorvex
