// The realtime socket's URL and connection changes, event routing, the staff-chat feed
// and unread count, and the message threads.

#include "controller/api_service.h"

#include "controller/ai_area.h"
#include "controller/liveops_area.h"

#include "config/timing.h"
#include "services/call_alert_service.h"
#include "services/realtime_socket_io.h"
#include "services/rest_path.h"

namespace quorvex {

using namespace std::chrono_literals;

namespace {

const QString kThreadsPath = QStringLiteral("/api/messages/threads");
constexpr qsizetype kChatPreviewLength = 120;

// The value's text form read as a decimal integer; the fallback when absent, null or not one.
int decimalInt(const Json* value, int fallback)
{
    if (!value || value->is_null())
        return fallback;
    bool ok = false;
    const int number = json::textForm(*value).toInt(&ok, 10);
    return ok ? number : fallback;
}

// The staff-chat notification's text: the body trimmed, "Sent a file" when empty, its
// first 120 characters and "…" when longer (never splitting a surrogate pair).
QString chatPreview(const QString& body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Sent a file");
    if (text.size() <= kChatPreviewLength)
        return text;
    qsizetype cut = kChatPreviewLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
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

void QuorvexController::_handleRealtimeConnectionChanged(bool connected)
{
    m_realtime.realtimeConnected = connected;
    if (connected) {
        fetchTeamUnread(); // not awaited
        m_realtime.teamEvents.publish(Json{{"event", "team:reconnected"}, {"data", Json::object()}});
    }
    _notify(Area::Realtime);
}

// ---- routing ----

void QuorvexController::_handleRealtimeWsEvent(const QString& event, const Json& data)
{
    if (event == QLatin1String("mobile:incoming_call"))
        _ringForAnnouncedCall(data);
    else if (event == QLatin1String("agora:meeting_invite"))
        _storeMeetingInvite(data);
    else if (event == QLatin1String("calls:update") || event == QLatin1String("cdr:new"))
        m_liveOps->fetchLiveOps(); // not awaited
    else if (event.startsWith(QLatin1String("team:")))
        _handleTeamRealtime(event, data);
}

void QuorvexController::_ringForAnnouncedCall(const Json& data)
{
    const QString own = m_sip.registeredExtension;
    if (_textAt(data, "extension_number") != own || m_call->incomingCallAlert() || m_call->activeCall())
        return;
    const QString number = _asOptStr(json::get(data, "caller_number")).value_or(QStringLiteral("Incoming"));
    const QString name = _asOptStr(json::get(data, "caller_name")).value_or(number);
    // Only the SIP INVITE makes the ringing call that the banner shows.
    m_callAlerts->triggerIncomingCallAlert(name, number, own); // not awaited

    // An announcement with no INVITE behind it would ring until the user acted: it ends
    // when the INVITE transaction would have timed out, unless a call took the ring over.
    if (!m_realtime.announcedRingLimit) {
        m_realtime.announcedRingLimit = std::make_unique<QTimer>();
        m_realtime.announcedRingLimit->setSingleShot(true);
        connect(m_realtime.announcedRingLimit.get(), &QTimer::timeout, this, [this] {
            if (!_callInProgress())
                _stopRinging();
        });
    }
    m_realtime.announcedRingLimit->start(Timing::of(Delay::SipTransactionTimeout));
}

void QuorvexController::_storeMeetingInvite(const Json& data)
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
    session.channelName = _asOptStr(json::get(data, "channel_name")).value_or(QStringLiteral("quorvex_group"));
    bool decimal = false;
    const int uid = own.toInt(&decimal, 10);
    session.uid = decimal ? uid : 1001;
    session.joinUrl = _textAt(data, "join_url");
    session.participantCount = decimalInt(json::get(data, "participant_count"), 3);
    session.hasAppId = _hasAgoraAppId();
    session.inviteNote = QStringLiteral("Invited by Ext ") + _textAt(data, "host_extension")
        + QStringLiteral(" to Agora Group Room ") + _textAt(data, "channel_name");
    m_realtime.agoraSession = session;
    _notify(Area::Realtime);
}

void QuorvexController::_handleTeamRealtime(const QString& event, const Json& data)
{
    m_realtime.teamEvents.publish(Json{{"event", json::str(event)}, {"data", data}});
    if (event == QLatin1String("team:presence"))
        return;
    fetchTeamUnread(); // not awaited
    if (event != QLatin1String("team:message") || _isTrue(json::get(data, "muted")))
        return;
    const Json* message = json::get(data, "message");
    if (!message || !message->is_object() || _textAt(*message, "kind") != QLatin1String("user"))
        return;
    const QString ownId = m_session.user ? m_session.user->id : QString();
    if (_textAt(*message, "sender_id") == ownId)
        return;
    const QString roomId = _textAt(data, "room_id");
    if (m_realtime.openTeamRoomId == roomId)
        return;
    const QString sender = _asOptStr(json::get(*message, "sender_name")).value_or(QStringLiteral("Colleague"));
    m_callAlerts->showChatMessage(roomId, sender, chatPreview(_textAt(*message, "body"))); // not awaited
}

// ---- staff chat ----

void QuorvexController::setOpenTeamRoomId(std::optional<QString> roomId)
{
    if (m_realtime.openTeamRoomId == roomId)
        return;
    m_realtime.openTeamRoomId = std::move(roomId);
    _notify(Area::Realtime);
}

QCoro::Task<void> QuorvexController::fetchTeamUnread()
{
    // An answer of an ended session comes back empty, with status 0.
    const TeamResponse response = co_await teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/unread"));
    if (response.status != 200)
        co_return;
    const int count = decimalInt(json::get(response.body, "unread_total"), 0);
    if (count != m_realtime.teamUnreadTotal) {
        m_realtime.teamUnreadTotal = count;
        _notify(Area::Realtime);
    }
}

// ---- message threads ----

int QuorvexController::unreadMessagesCount() const
{
    qint64 total = 0;
    for (const MessageThreadItem& thread : m_realtime.messageThreads)
        total += thread.unreadCount;
    return int(total);
}

QCoro::Task<void> QuorvexController::fetchMessageThreads()
{
    const rest::Operation operation = _op("fetchMessageThreads", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "GET", _url(kThreadsPath), operation);
    const std::optional<Json> answer = rest::readObject(reply, operation);
    if (!answer)
        co_return;
    const Json* threads = json::get(*answer, "threads");
    if (threads && !threads->is_null() && !threads->is_array()) {
        rest::logFailure(operation, reply.response, "the threads are not a list");
        co_return;
    }
    QList<MessageThreadItem> read;
    if (threads && threads->is_array())
        for (const Json& item : *threads)
            if (item.is_object())
                read.append(MessageThreadItem::fromJson(item));
    m_realtime.messageThreads = std::move(read);
    _notify(Area::Realtime);
}

QCoro::Task<QList<MessageBubbleItem>> QuorvexController::fetchThreadMessages(QString threadId)
{
    QList<MessageBubbleItem> messages;
    const rest::Operation operation = _op("fetchThreadMessages", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "GET", _url(threadPath(threadId)), operation);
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

QCoro::Task<bool> QuorvexController::sendMessageToThread(QString threadId, QString text)
{
    const QString body = text.trimmed();
    if (body.isEmpty())
        co_return false;
    Json request = Json::object();
    request["body"] = json::str(body);
    const QUrl url = _url(threadPath(threadId) + QStringLiteral("/send"));
    const rest::Operation operation = _op("sendMessageToThread", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "POST", url, operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule());
    if (!outcome.done())
        co_return false;
    fetchMessageThreads(); // not awaited
    co_return true;
}

QCoro::Task<std::optional<QString>> QuorvexController::startNewMessageThread(QString body, QString channel,
                                                                             std::optional<QString> contactName,
                                                                             QString contactNumber)
{
    const QString number = contactNumber.trimmed();
    const QString text = body.trimmed();
    if (number.isEmpty() || text.isEmpty())
        co_return std::nullopt;
    Json request = Json::object();
    request["channel"] = json::str(channel);
    request["contact_number"] = json::str(number);
    if (contactName && !contactName->trimmed().isEmpty())
        request["contact_name"] = json::str(contactName->trimmed());
    request["body"] = json::str(text);
    const rest::Operation operation = _op("startNewMessageThread", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "POST", _url(kThreadsPath), operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule());
    if (!outcome.done())
        co_return std::nullopt;
    fetchMessageThreads(); // not awaited
    if (!outcome.body)
        co_return std::nullopt;
    const Json* thread = json::get(*outcome.body, "thread");
    if (!thread || !thread->is_object())
        co_return std::nullopt;
    co_return _asOptStr(json::get(*thread, "id"));
}

QCoro::Task<std::optional<QString>> QuorvexController::generateAiMessageReply(QString threadId)
{
    Json request = Json::object();
    request["tone"] = "professional";
    const QUrl url = _url(threadPath(threadId) + QStringLiteral("/ai-reply"));
    const rest::Operation operation = _op("generateAiMessageReply", 12s);
    const rest::Reply reply = co_await rest::send(_session(), "POST", url, operation, json::dump(request));
    const rest::WriteOutcome outcome = rest::write(reply, operation, rest::WriteRule());
    if (!outcome.done() || !outcome.body)
        co_return std::nullopt;
    co_return _asOptStr(json::pick(*outcome.body, {"suggestion", "reply", "draft", "body"}));
}

void QuorvexController::_startRealtimeRefreshReads(RefreshReads& reads)
{
    reads.push_back(fetchMessageThreads());
    reads.push_back(fetchTeamUnread());
}

// ---- values for QML and the neighbouring areas ----

bool QuorvexController::_hasAgoraAppId() const { return !m_ai->agoraAppId().isEmpty(); }

QVariant QuorvexController::openTeamRoomIdValue() const
{
    return m_realtime.openTeamRoomId ? QVariant(*m_realtime.openTeamRoomId) : QVariant();
}

QVariant QuorvexController::agoraSessionValue() const
{
    return m_realtime.agoraSession ? QVariant::fromValue(*m_realtime.agoraSession) : QVariant();
}

// The calls area drops the invitation when a call ends or an outbound call starts.
void QuorvexController::_clearAgoraSession()
{
    if (!m_realtime.agoraSession)
        return;
    m_realtime.agoraSession.reset();
    _notify(Area::Realtime);
}

} // namespace quorvex
