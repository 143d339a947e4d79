#pragma once

#include "controller/team_event_feed.h"
#include "models/comms_models.h"
#include "services/coalesced_read.h"
#include "services/rest_reply.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace quorvex {

// One group-meeting invitation from the realtime socket: an immutable value, built only
// by the event router and replaced whole.
class AgoraEscalationSession {
    Q_GADGET
    QML_VALUE_TYPE(agoraEscalationSession)
    Q_PROPERTY(QString channelName MEMBER channelName CONSTANT)
    Q_PROPERTY(int uid MEMBER uid CONSTANT)
    Q_PROPERTY(QString joinUrl MEMBER joinUrl CONSTANT)
    Q_PROPERTY(int participantCount MEMBER participantCount CONSTANT)
    Q_PROPERTY(bool hasAppId MEMBER hasAppId CONSTANT)
    Q_PROPERTY(QString inviteNote MEMBER inviteNote CONSTANT)

public:
    QString channelName;
    int uid = 1001;
    QString joinUrl;
    int participantCount = 3;
    bool hasAppId = false;
    QString inviteNote;

    bool operator==(const AgoraEscalationSession&) const = default;
};

// The realtime socket's connection, the staff-chat unread count and open room, the
// group-meeting invitation, the messages inbox's threads and the staff-chat feed.
// What a message to an outside contact came to: sent (`threadId` names the thread a new
// one went into, when the answer says), or not sent with the text that says why (the
// service's own, else the operation's sentence).
struct MessageSendOutcome {
    bool sent = false;
    QString threadId;
    QString error;
};

struct RealtimeState {
    bool realtimeConnected = false;
    int teamUnreadTotal = 0;
    std::optional<QString> openTeamRoomId;
    std::optional<AgoraEscalationSession> agoraSession;
    QList<MessageThreadItem> messageThreads;
    // A ring started by the socket's call announcement ends by itself when no SIP call
    // takes it over in time.
    std::unique_ptr<QTimer> announcedRingLimit;
    // The call ids announced lately: each rings once, however often it is announced.
    std::deque<QString> announcedCallIds;
    // One unread-count read at a time, and one more when asked for meanwhile.
    CoalescedRead unreadReads;
    // The threads' reads, numbered as their answers arrive: the newest read is kept.
    rest::NewestRead threadReads;
    // The threads' last answer was too large to read: the inbox says so.
    bool threadsTooLarge = false;
    // Staff-chat notifications, folded per room: after one is shown, the room's messages
    // wait out the fold window and only the latest of them is shown when it ends.
    struct ChatNotice {
        std::unique_ptr<QTimer> window;
        std::optional<std::pair<QString, QString>> latest; // sender, text
    };
    std::map<QString, ChatNotice> chatNotices;
    // Made with the controller; it outlives every session.
    TeamEventFeed teamEvents;

    void endSession()
    {
        announcedCallIds.clear();
        unreadReads.reset(); // a read of the ended session ends by itself
        threadsTooLarge = false;
        chatNotices.clear();
        realtimeConnected = false;
        teamUnreadTotal = 0;
        openTeamRoomId.reset();
        agoraSession.reset();
        messageThreads.clear();
        if (announcedRingLimit)
            announcedRingLimit->stop();
    }
};

} // namespace quorvex
