// The realtime socket's URL and connection changes, event routing, the staff-chat feed
// and unread count, and the message threads.

#include "controller/api_service.h"

#include "controller/ai_area.h"
#include "controller/display_name.h"
#include "models/shown_text.h"
#include "controller/liveops_area.h"

#include "config/once_latch.h"
#include "config/timing.h"
#include "services/call_alert_service.h"
#include "services/realtime_socket_io.h"
#include "services/rest_path.h"

#include <QCoroSignal>

#include <algorithm>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

const QString kThreadsPath = QStringLiteral("/api/messages/threads");
constexpr qsizetype kChatPreviewLength = 120;
// The longest name an invitation shows (a room, a host) and the longest link it keeps.
constexpr qsizetype kMaxInviteText = 120;
constexpr qsizetype kMaxInviteLink = 2048;

// The value's text form read as a decimal integer; the fallback when absent, null or not one.
int decimalInt(const Json* value, int fallback)
{
    if (!value || value->is_null())
        return fallback;
    bool ok = false;
    const int number = json::textForm(*value).toInt(&ok, 10);
    return ok ? number : fallback;
}

// A count from the service: never below 0.
int countAt(const Json& object, const char* key, int fallback = 0)
{
    return std::max(0, decimalInt(json::get(object, key), fallback));
}

// Announced call ids remembered, enough for any burst of announcements.
constexpr std::size_t kAnnouncedCallsKept = 64;

// The staff-chat notification's text: the body trimmed, "Sent a file" when empty, its
// first 120 characters and "…" when longer (never splitting a surrogate pair).
QString chatPreview(const QString& body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Sent a file");
    return cutWithEllipsis(text, kChatPreviewLength);
}

QString threadPath(const QString& threadId) { return kThreadsPath + QLatin1Char('/') + rest::pathSegment(threadId); }

} // namespace

// ---- the socket ----

void QuorvexController::_connectRealtimeSocket()
{
    if (!m_session.user || m_session.user->token.isEmpty())
        return;
    const QUrl base(m_core.baseUrl);
    if (!base.isValid() || base.host().isEmpty())
        return;
    const bool plain = base.scheme() == QLatin1String("http");
    const QString scheme = plain ? QStringLiteral("ws") : QStringLiteral("wss");
    const int defaultPort = plain ? 80 : 443;
    QString host = base.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString portPart;
    if (base.port() != -1 && base.port() != defaultPort)
        portPart = QLatin1Char(':') + QString::number(base.port());
    const QString url = scheme + QStringLiteral("://") + host + portPart + QStringLiteral("/ws?token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_session.user->token));
    m_realtimeSocket->connect(url);
}

void QuorvexController::handleRealtimeConnectionChanged(bool connected)
{
    m_realtime.realtimeConnected = connected;
    if (connected) {
        fetchTeamUnread(); // not awaited
        m_realtime.teamEvents.publish(Json{{"event", "team:reconnected"}, {"data", Json::object()}});
    }
    notify(Area::Realtime);
}

// ---- routing ----

void QuorvexController::_handleRealtimeWsEvent(const QString& event, const Json& data)
{
    if (event == QLatin1String("mobile:incoming_call"))
        ringForAnnouncedCall(data);
    else if (event == QLatin1String("agora:meeting_invite"))
        storeMeetingInvite(data);
    else if (event == QLatin1String("calls:update") || event == QLatin1String("cdr:new"))
        m_liveOps->fetchLiveOps(); // not awaited
    else if (event.startsWith(QLatin1String("team:")))
        _handleTeamRealtime(event, data);
}

void QuorvexController::ringForAnnouncedCall(const Json& data)
{
    const QString own = m_sip.registeredExtension;
    if (textAt(data, "extension_number") != own || m_call->incomingCallAlert() || m_call->activeCall())
        return;
    // An announcement repeated rings once: the call's id is the one the service gives it.
    const QString callId = asOptStr(json::pick(data, {"call_uuid", "uuid", "call_id"})).value_or(QString());
    if (!callId.isEmpty()) {
        if (std::find(m_realtime.announcedCallIds.cbegin(), m_realtime.announcedCallIds.cend(), callId)
            != m_realtime.announcedCallIds.cend())
            return;
        m_realtime.announcedCallIds.push_back(callId);
        if (m_realtime.announcedCallIds.size() > kAnnouncedCallsKept)
            m_realtime.announcedCallIds.pop_front();
    }
    const QString number =
        shown_text::plainNumber(asOptStr(json::get(data, "caller_number")).value_or(QStringLiteral("Incoming")));
    // The name is the announcer's to choose: shown only bounded, the number without control or
    // direction characters.
    QString name = boundedDisplayName(asOptStr(json::get(data, "caller_name")).value_or(number));
    if (name.isEmpty())
        name = number;
    // Only the SIP INVITE makes the ringing call that the banner shows.
    m_callAlerts->triggerIncomingCallAlert(name, number, own); // not awaited

    // An announcement with no INVITE behind it would ring until the user acted: it ends
    // when the INVITE transaction would have timed out, unless a call took the ring over.
    if (!m_realtime.announcedRingLimit) {
        m_realtime.announcedRingLimit = std::make_unique<QTimer>();
        m_realtime.announcedRingLimit->setSingleShot(true);
        connect(m_realtime.announcedRingLimit.get(), &QTimer::timeout, this, [this] {
            if (!callInProgress())
                stopRinging();
        });
    }
    m_realtime.announcedRingLimit->start(Timing::of(Delay::SipTransactionTimeout));
}

void QuorvexController::storeMeetingInvite(const Json& data)
{
    const QString own = m_sip.registeredExtension;
    const Json* invited = json::get(data, "invited_extensions");
    if (invited && !invited->is_null()) {
        if (!invited->is_array())
            return; // malformed: the event is dropped
        bool named = false;
        for (const Json& extension : *invited)
            named = named || json::textForm(extension) == own;
        if (!invited->empty() && !named)
            return;
    }
    AgoraEscalationSession session;
    // What the invitation names is shown: bounded, without control characters. A link too
    // long to be one is left out rather than cut into another.
    const auto shown = [](const QString& text) {
        return cutWithEllipsis(shown_text::withoutControls(text, 2 * kMaxInviteText), kMaxInviteText);
    };
    const std::optional<QString> channel = asOptStr(json::get(data, "channel_name"));
    session.channelName = channel ? shown(*channel) : QStringLiteral("quorvex_group");
    bool decimal = false;
    const int uid = own.toInt(&decimal, 10);
    session.uid = decimal ? uid : 1001;
    const QString joinUrl = textAt(data, "join_url");
    if (joinUrl.size() <= kMaxInviteLink)
        session.joinUrl = shown_text::withoutControls(joinUrl, kMaxInviteLink);
    session.participantCount = countAt(data, "participant_count", 3);
    session.hasAppId = hasAgoraAppId();
    session.inviteNote = QStringLiteral("Invited by Ext ") + shown(shown_text::plainNumber(textAt(data, "host_extension")))
        + QStringLiteral(" to Agora Group Room ") + shown(textAt(data, "channel_name"));
    m_realtime.agoraSession = session;
    notify(Area::Realtime);
}

void QuorvexController::_handleTeamRealtime(const QString& event, const Json& data)
{
    m_realtime.teamEvents.publish(Json{{"event", json::str(event)}, {"data", data}});
    if (event == QLatin1String("team:presence"))
        return;
    fetchTeamUnread(); // not awaited
    if (event != QLatin1String("team:message") || isTrue(json::get(data, "muted")))
        return;
    const Json* message = json::get(data, "message");
    if (!message || !message->is_object() || textAt(*message, "kind") != QLatin1String("user"))
        return;
    const QString ownId = m_session.user ? m_session.user->id : QString();
    if (textAt(*message, "sender_id") == ownId)
        return;
    const QString roomId = textAt(data, "room_id");
    if (m_realtime.openTeamRoomId == roomId)
        return;
    QString sender = boundedDisplayName(asOptStr(json::get(*message, "sender_name")).value_or(QString()));
    if (sender.isEmpty())
        sender = QStringLiteral("Colleague");
    showChatNotice(roomId, sender, chatPreview(textAt(*message, "body")));
}

void QuorvexController::showChatNotice(const QString& roomId, const QString& sender, const QString& text)
{
    RealtimeState::ChatNotice& notice = m_realtime.chatNotices[roomId];
    if (notice.window && notice.window->isActive()) {
        notice.latest = std::make_pair(sender, text); // shown when the window ends
        return;
    }
    if (!notice.window) {
        notice.window = std::make_unique<QTimer>();
        notice.window->setSingleShot(true);
        connect(notice.window.get(), &QTimer::timeout, this, [this, roomId] {
            const auto it = m_realtime.chatNotices.find(roomId);
            if (it == m_realtime.chatNotices.end() || !it->second.latest)
                return;
            const std::pair<QString, QString> latest = *std::exchange(it->second.latest, std::nullopt);
            // The room opened meanwhile: its messages are on screen.
            if (m_realtime.openTeamRoomId == roomId)
                return;
            m_callAlerts->showChatMessage(roomId, latest.first, latest.second); // not awaited
            it->second.window->start(Timing::of(Delay::ChatNoticeFold));
        });
    }
    m_callAlerts->showChatMessage(roomId, sender, text); // not awaited
    notice.window->start(Timing::of(Delay::ChatNoticeFold));
}

// ---- staff chat ----

void QuorvexController::setOpenTeamRoomId(std::optional<QString> roomId)
{
    if (m_realtime.openTeamRoomId == roomId)
        return;
    m_realtime.openTeamRoomId = std::move(roomId);
    notify(Area::Realtime);
}

QCoro::Task<void> QuorvexController::fetchTeamUnread()
{
    // A flood of staff-chat events asks for one read at a time.
    std::function<QCoro::Task<void>()> read = [this] { return readTeamUnread(); };
    QCoro::Task<void> reads = m_realtime.unreadReads.run(this, std::move(read));
    co_await reads;
}

QCoro::Task<void> QuorvexController::readTeamUnread()
{
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_core.sessionGeneration;
    // An answer of an ended session comes back empty, with status 0.
    const TeamResponse response = co_await teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/unread"));
    // The next session's reads are its own.
    if (!self || generation != m_core.sessionGeneration || response.status != 200)
        co_return;
    const int count = countAt(response.body, "unread_total");
    if (count != m_realtime.teamUnreadTotal) {
        m_realtime.teamUnreadTotal = count;
        notify(Area::Realtime);
    }
}

// ---- message threads ----

int QuorvexController::unreadMessagesCount() const
{
    // Each count is held to 0 .. a billion as read; so is the sum.
    qint64 total = 0;
    for (const MessageThreadItem& thread : m_realtime.messageThreads)
        total = std::min(total + thread.unreadCount, records::kMaxCount);
    return int(total);
}

QCoro::Task<void> QuorvexController::fetchMessageThreads()
{
    const rest::Operation operation = op("fetchMessageThreads", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(kThreadsPath), operation);
    // Read on a worker when large: a busy inbox holds many thousands of threads.
    const auto threadsOf = [operation, response = reply.response](Json answer) -> std::optional<QList<MessageThreadItem>> {
        const std::optional<const Json*> threads = rest::listMember(answer, "threads", operation, response);
        if (!threads)
            return std::nullopt;
        return *threads ? recordsFromJson<MessageThreadItem>(**threads) : QList<MessageThreadItem>();
    };
    const rest::Read<QList<MessageThreadItem>> read =
        co_await rest::readBuilt<QList<MessageThreadItem>>(reply, operation, threadsOf, &m_realtime.threadReads);
    if (!read.value && !read.tooLarge)
        co_return;
    m_realtime.threadsTooLarge = read.tooLarge;
    if (read.value)
        worker::release(std::exchange(m_realtime.messageThreads, std::move(*read.value)));
    notify(Area::Realtime);
}

QCoro::Task<QList<MessageBubbleItem>> QuorvexController::fetchThreadMessages(QString threadId)
{
    QList<MessageBubbleItem> messages;
    // Without an id the path would name the list of threads.
    if (threadId.isEmpty())
        co_return messages;
    const rest::Operation operation = op("fetchThreadMessages", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(threadPath(threadId)), operation);
    const std::optional<Json> answer = rest::readObject(reply, operation);
    if (!answer)
        co_return messages;
    fetchMessageThreads(); // not awaited: reading a thread changes its unread count
    const Json* list = json::get(*answer, "messages");
    if (list && !list->is_null() && !list->is_array()) {
        rest::logFailure(operation, reply.response, "the messages are not a list");
        co_return messages;
    }
    if (list && list->is_array())
        for (const Json& item : *list)
            if (item.is_object())
                messages.append(MessageBubbleItem::fromJson(item));
    co_return messages;
}

namespace {

const rest::WriteRule kMessageWrite{
    QStringLiteral("Message not sent."),
    QStringLiteral("Message not sent: could not reach the server. Check your connection and try again.")};

// The outcome of a message write: a refusal keeps the service's reason.
MessageSendOutcome messageOutcome(const rest::WriteOutcome& outcome)
{
    MessageSendOutcome result;
    result.sent = outcome.done();
    if (outcome.error)
        result.error = *outcome.error;
    return result;
}

} // namespace

QCoro::Task<MessageSendOutcome> QuorvexController::sendMessageToThread(QString threadId, QString text)
{
    const QString body = text.trimmed();
    // A message longer than the inbox sends is refused unsent, whoever asks.
    if (body.isEmpty() || threadId.isEmpty() || body.size() > kMaxInboxMessageLength)
        co_return MessageSendOutcome{};
    Json request = Json::object();
    request["body"] = json::str(body);
    const QUrl url = serviceUrl(threadPath(threadId) + QStringLiteral("/send"));
    const rest::Operation operation = op("sendMessageToThread", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", url, operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, kMessageWrite);
    if (outcome.done())
        fetchMessageThreads(); // not awaited
    co_return messageOutcome(outcome);
}

QCoro::Task<MessageSendOutcome> QuorvexController::startNewMessageThread(QString body, QString channel,
                                                                         std::optional<QString> contactName,
                                                                         QString contactNumber)
{
    const QString number = contactNumber.trimmed();
    const QString text = body.trimmed();
    if (number.isEmpty() || text.isEmpty() || text.size() > kMaxInboxMessageLength)
        co_return MessageSendOutcome{};
    Json request = Json::object();
    request["channel"] = json::str(channel);
    request["contact_number"] = json::str(number);
    if (contactName && !contactName->trimmed().isEmpty())
        request["contact_name"] = json::str(contactName->trimmed());
    request["body"] = json::str(text);
    const rest::Operation operation = op("startNewMessageThread", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(kThreadsPath), operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, kMessageWrite);
    MessageSendOutcome result = messageOutcome(outcome);
    if (!outcome.done())
        co_return result;
    fetchMessageThreads(); // not awaited
    // Sent, whether or not the answer names the thread it went into.
    const Json* thread = outcome.body ? json::get(*outcome.body, "thread") : nullptr;
    if (thread && thread->is_object())
        result.threadId = asOptStr(json::get(*thread, "id")).value_or(QString());
    co_return result;
}

QCoro::Task<std::optional<QString>> QuorvexController::generateAiMessageReply(QString threadId)
{
    if (threadId.isEmpty())
        co_return std::nullopt;
    Json request = Json::object();
    request["tone"] = "professional";
    const QUrl url = serviceUrl(threadPath(threadId) + QStringLiteral("/ai-reply"));
    const rest::Operation operation = op("generateAiMessageReply", 12s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", url, operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule());
    if (!outcome.done() || !outcome.body)
        co_return std::nullopt;
    co_return asOptStr(json::pick(*outcome.body, {"suggestion", "reply", "draft", "body"}));
}

void QuorvexController::startRealtimeRefreshReads(RefreshReads& reads)
{
    reads.push_back(fetchMessageThreads());
    reads.push_back(fetchTeamUnread());
}

// ---- values for QML and the neighbouring areas ----

bool QuorvexController::hasAgoraAppId() const { return !m_ai->agoraAppId().isEmpty(); }

QVariant QuorvexController::openTeamRoomIdValue() const
{
    return m_realtime.openTeamRoomId ? QVariant(*m_realtime.openTeamRoomId) : QVariant();
}

QVariant QuorvexController::agoraSessionValue() const
{
    return m_realtime.agoraSession ? QVariant::fromValue(*m_realtime.agoraSession) : QVariant();
}

// The calls area drops the invitation when a call ends or an outbound call starts.
void QuorvexController::clearAgoraSession()
{
    if (!m_realtime.agoraSession)
        return;
    m_realtime.agoraSession.reset();
    notify(Area::Realtime);
}

} // namespace quorvex
