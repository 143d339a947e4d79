// Live operations and reports: the wallboard's snapshot and its supervisor actions, the
// reports summary, the service's call history, the quality and AI-analytics summaries, the
// merged call list and its missed calls.

#include "controller/api_service.h"

#include "services/rest_path.h"

#include <algorithm>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Reads the live-operations snapshot, the reports and the service's call history into m_liveOps,
// and carries out supervisor actions and the queue threshold change. Each read is a coroutine that
// ends early when its reply was dropped, keeps the older value when an answer is unusable, and
// then announces Area::LiveOps. fetchReportsData also starts the quality and analytics reads,
// which announce themselves separately. The call list is not stored: cdrs() joins this device's
// records with the service's on each call, and missedCalls() filters that result.
const QString kSupervisorUnreachable = QStringLiteral("Unable to reach supervisor coaching service.");

} // namespace

// ---- what other areas hold ----

// Fills in with the billing area: the number of tenants it holds.
qint64 QuorvexController::_tenantsHeld() const { return 0; }

// This device's call records, newest first.
QList<CdrRecord> QuorvexController::_localCallRecords() const { return m_calls.localCdrs; }

// ---- the snapshot ----

LiveOpsSnapshot QuorvexController::liveOps() const
{
    // Returns a copy of the fetched snapshot or, before there is one, a placeholder made from the
    // tenant and extension counts, so callers need no check for absence.
    if (m_liveOps.liveOps)
        return *m_liveOps.liveOps;
    return LiveOpsSnapshot::placeholder(_tenantsHeld(), m_admin.extensions.size());
}

QCoro::Task<void> QuorvexController::fetchLiveOps()
{
    // "live", then "stats": the object of a 200 answer, which also marks the service healthy.
    std::optional<Json> answers[2];
    // The order matters: index 0 is read back as live and index 1 as stats below. The second
    // request starts only after the first has been answered.
    const char* const paths[] = {"/api/callcenter/live", "/api/dashboard/stats"};
    for (int i = 0; i < 2; ++i) {
        const rest::Operation operation = _op("fetchLiveOps", 4s);
        const QUrl url = _url(QString::fromLatin1(paths[i]));
        const rest::Reply reply = co_await rest::send(_session(), "GET", url, operation);
        // Returns without a notification, and an answer already read in the first round is not
        // stored either.
        if (reply.dropped)
            co_return;
        answers[i] = rest::readObject(reply, operation);
        if (answers[i])
            m_core.gatewayHealthy = true;
    }
    const std::optional<Json>& live = answers[0];
    const std::optional<Json>& stats = answers[1];

    // With neither answer the old snapshot stays; the listeners hear of the attempt anyway.
    if (live || stats) {
        // fromJson takes a null pointer for a missing half, so one answer alone still makes a
        // snapshot. The pointers lead into answers, which lives until the coroutine ends.
        const Json* liveObject = live ? &*live : nullptr;
        const Json* statsObject = stats ? &*stats : nullptr;
        m_liveOps.liveOps =
            LiveOpsSnapshot::fromJson(liveObject, statsObject, _tenantsHeld(), m_admin.extensions.size());
        // Core is included because at least one good answer has just set gatewayHealthy.
        _notify({Area::LiveOps, Area::Core});
    } else {
        _notify(Area::LiveOps);
    }
}

// Changes only the held snapshot and sends nothing; the next successful fetchLiveOps replaces it.
// It edits a copy from liveOps(), so if nothing was fetched yet the placeholder becomes the held
// snapshot.
void QuorvexController::updateAgentStatus(const QString& extension, const QString& status)
{
    LiveOpsSnapshot snapshot = liveOps();
    // An agent who is Available or Paused is in no call, so the target is cleared; with any other
    // status the agent keeps it.
    const bool idle = status == QLatin1String("Available") || status == QLatin1String("Paused");
    for (AgentPresence& agent : snapshot.agents)
        if (agent.extension == extension)
            agent = agent.copyWith(status, idle ? QString() : agent.activeTarget);
    m_liveOps.liveOps = std::move(snapshot);
    _notify(Area::LiveOps);
}

// Gives the text to show the user: the service's own message, a standard success line or the
// failure text. A dropped reply gives empty text. The parameters are copies because action is
// needed again after the await, when a caller's reference could be gone.
QCoro::Task<QString> QuorvexController::sendSupervisorCallAction(QString action, QString callUuid)
{
    Json body{{"uuid", callUuid.toStdString()}, {"action", action.toStdString()}};
    // The member is left out, not sent empty, while no extension is registered.
    if (!m_sip.registeredExtension.isEmpty())
        body["supervisorExt"] = m_sip.registeredExtension.toStdString();
    const rest::Operation operation = _op("sendSupervisorCallAction", 6s);
    const rest::Reply reply = co_await rest::send(_session(), "POST",
                                                  _url(QStringLiteral("/api/callcenter/supervisor-action")),
                                                  operation, json::dump(body));
    const QString shout = action.toUpper();
    rest::WriteRule rule;
    // Built before the outcome is known and used only for a refusal: action "whisper" with status
    // 403 gives "Could not start WHISPER (403)."
    rule.refused = QStringLiteral("Could not start ") + shout + QStringLiteral(" (")
        + QString::number(reply.response.status) + QStringLiteral(").");
    rule.unreachable = kSupervisorUnreachable;
    rule.body = rest::WriteRule::Body::ObjectOrEmpty;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    // Dereferencing the body relies on the ObjectOrEmpty rule above and on both early returns:
    // dropped and failed outcomes must have left before this point.
    const std::optional<QString> message = _asOptStr(json::get(*outcome.body, "message"));
    if (message)
        co_return *message;
    co_return QStringLiteral("Supervisor ") + shout + QStringLiteral(" active on your extension.");
}

QCoro::Task<QString> QuorvexController::updateSlaThreshold(int seconds)
{
    // Keeps the threshold within 10 to 1800 seconds: 5 is sent as 10 and 3600 as 1800. The success
    // text names the clamped number, so the user sees what was really set.
    const int clamped = std::clamp(seconds, 10, 1800);
    const QByteArray body = json::dump(Json{{"threshold_sec", clamped}});
    const rest::Operation operation = _op("updateSlaThreshold", 6s);
    const rest::Reply reply =
        co_await rest::send(_session(), "PUT", _url(QStringLiteral("/api/callcenter/sla-config")), operation, body);
    if (reply.dropped)
        co_return QString();
    // Any 2xx counts, whatever its body; only a refusal's body is read.
    if (rest::writeSucceeded(reply.response)) {
        // Awaited, so the snapshot has been asked for again before the success text appears.
        co_await fetchLiveOps();
        co_return QStringLiteral("Queue SLA threshold updated to ") + QString::number(clamped) + QStringLiteral("s.");
    }
    // Reached only for replies that were not successful, so the rule serves to choose between the
    // refused and the unreachable text.
    rest::WriteRule rule;
    rule.refused = QStringLiteral("Could not update SLA threshold.");
    rule.unreachable = QStringLiteral("Unable to update SLA threshold right now.");
    rule.body = rest::WriteRule::Body::ObjectOrEmpty;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    co_return outcome.error.value_or(QString());
}

// ---- reports ----

QCoro::Task<void> QuorvexController::fetchReportsData()
{
    // Needed for the fallback only: _fetchListEndpoint gives back no reply with a dropped flag, so
    // after it the controller's existence and the session generation are checked by hand.
    QPointer<QuorvexController> self(this);
    const quint64 generation = m_core.sessionGeneration;

    const rest::Operation summaryOperation = _op("fetchReportsData", 5s);
    const rest::Reply summaryReply =
        co_await rest::send(_session(), "GET", _url(QStringLiteral("/api/reports/summary")), summaryOperation);
    if (summaryReply.dropped)
        co_return;
    // Kept in a local until the history is done, so that one notification covers both.
    const std::optional<Json> summary = rest::readObject(summaryReply, summaryOperation);

    // The call history: the calls-sync answer, or else the plain record list.
    const rest::Operation syncOperation = _op("fetchReportsData", 6s);
    const QUrl syncUrl = rest::url(QUrl(m_core.baseUrl), QStringLiteral("/api/mobile/calls/sync"),
                                   rest::Query{{QStringLiteral("limit"), QStringLiteral("60")}});
    const rest::Reply syncReply = co_await rest::send(_session(), "GET", syncUrl, syncOperation);
    if (syncReply.dropped)
        co_return;
    const std::optional<Json> synced = rest::readObject(syncReply, syncOperation);
    // Three cases follow. An array in "calls" replaces the history, an object without "calls"
    // empties it, and a "calls" of another type, null included, or no usable object leads to the
    // plain list.
    const Json* calls = synced ? json::get(*synced, "calls") : nullptr;
    if (synced && (!calls || calls->is_array())) {
        // An empty array empties the history; a missing one counts as empty.
        m_liveOps.serverCdrs = calls ? recordsFromJson<CdrRecord>(*calls) : QList<CdrRecord>();
    } else {
        // The plain list arrives through this callback and fills the same serverCdrs, so readers
        // cannot tell which source was used.
        std::function<void(const std::vector<Json>&)> replace = [this](const std::vector<Json>& objects) {
            m_liveOps.serverCdrs = recordsFromObjects<CdrRecord>(objects);
        };
        QCoro::Task<void> fallback = _fetchListEndpoint(QStringLiteral("/api/cdrs"), std::move(replace));
        co_await fallback;
        if (!self || generation != m_core.sessionGeneration)
            co_return;
    }

    // QCoro tasks run from the call on, so this one proceeds although its result is discarded. It
    // sends its own notification when it ends.
    fetchQualityAndAiAnalytics(); // not awaited

    // Without a usable summary the earlier one stays, while a new call history is still announced.
    if (summary)
        m_liveOps.reportsSummary = ReportsSummary::fromJson(*summary);
    _notify(Area::LiveOps);
}

// Reads quality, its alerts and the analytics in turn. A failed part leaves its earlier value and
// does not stop the next, but a dropped reply ends the whole run without a notification.
QCoro::Task<void> QuorvexController::fetchQualityAndAiAnalytics()
{
    if (!m_session.user)
        co_return;

    const rest::Operation qualityOperation = _op("fetchQualityAndAiAnalytics", 5s);
    const QUrl qualityUrl = rest::url(QUrl(m_core.baseUrl), QStringLiteral("/api/reports/quality"),
                                      rest::Query{{QStringLiteral("days"), QStringLiteral("14")}});
    const rest::Reply qualityReply = co_await rest::send(_session(), "GET", qualityUrl, qualityOperation);
    if (qualityReply.dropped)
        co_return;
    // Without an answer at all the alerts are not asked for either.
    if (qualityReply.response.ok()) {
        const rest::Operation alertsOperation = _op("fetchQualityAndAiAnalytics", 4s);
        const rest::Reply alertsReply = co_await rest::send(
            _session(), "GET", _url(QStringLiteral("/api/reports/quality/alerts")), alertsOperation);
        if (alertsReply.dropped)
            co_return;
        const std::optional<Json> alerts = rest::readJson(alertsReply, alertsOperation);
        // An unreadable alert list, or one that is not an array, counts as 0 alerts and does not
        // cost the quality report. A list of three gives 3.
        qint64 alertCount = 0;
        if (alerts && alerts->is_array())
            alertCount = qint64(alerts->size());
        // Parsed only now because the report is built from the quality object and the alert count
        // together.
        const std::optional<Json> quality = rest::readObject(qualityReply, qualityOperation);
        if (quality)
            m_liveOps.callQualityReport = CallQualityReport::fromJson(*quality, alertCount);
    } else {
        rest::logFailure(qualityOperation, qualityReply.response);
    }

    const rest::Operation analyticsOperation = _op("fetchQualityAndAiAnalytics", 5s);
    const rest::Reply analyticsReply = co_await rest::send(
        _session(), "GET", _url(QStringLiteral("/api/ai-agents/analytics")), analyticsOperation);
    if (analyticsReply.dropped)
        co_return;
    const std::optional<Json> analytics = rest::readObject(analyticsReply, analyticsOperation);
    if (analytics)
        m_liveOps.multilingualAnalytics = MultilingualAnalyticsSummary::fromJson(*analytics);
    _notify(Area::LiveOps);
}

// An invalid QVariant stands for "not fetched yet", which QML sees as undefined. The two getters
// after it follow the same rule.
QVariant QuorvexController::reportsSummaryValue() const
{
    return m_liveOps.reportsSummary ? QVariant::fromValue(*m_liveOps.reportsSummary) : QVariant();
}

QVariant QuorvexController::callQualityReportValue() const
{
    return m_liveOps.callQualityReport ? QVariant::fromValue(*m_liveOps.callQualityReport) : QVariant();
}

QVariant QuorvexController::multilingualAnalyticsValue() const
{
    return m_liveOps.multilingualAnalytics ? QVariant::fromValue(*m_liveOps.multilingualAnalytics) : QVariant();
}

// ---- the call list ----

QList<CdrRecord> QuorvexController::_mergeCallRecords(const QList<CdrRecord>& local, const QList<CdrRecord>& server)
{
    // Local records come first, then the service's, each group in its own order. The lists are
    // joined as they are, without sorting or matching one against the other.
    QList<CdrRecord> all;
    all.reserve(local.size() + server.size());
    all.append(local);
    all.append(server);
    return all;
}

// Only inbound calls can be missed. The comparison is case-sensitive, so both fields must arrive
// in the spelling used here.
bool QuorvexController::_isMissedCall(const CdrRecord& record)
{
    if (record.direction != QLatin1String("inbound"))
        return false;
    const QString& d = record.disposition;
    // "NO_ANSWER" also contains "ANSWER", so the first test alone would take it for answered; the
    // second catches it. "ANSWERED" passes all four tests and is not missed, while "BUSY" is
    // missed by the first.
    return !d.contains(QLatin1String("ANSWER")) || d.contains(QLatin1String("NO_ANSWER"))
        || d.contains(QLatin1String("REJECT")) || d.contains(QLatin1String("FAILED"));
}

QList<CdrRecord> QuorvexController::cdrs() const
{
    return _mergeCallRecords(_localCallRecords(), m_liveOps.serverCdrs);
}

QList<CdrRecord> QuorvexController::missedCalls() const
{
    QList<CdrRecord> missed;
    // Goes through the merged list, so the result keeps its order: this device's missed calls
    // before the service's.
    for (const CdrRecord& record : cdrs())
        if (_isMissedCall(record))
            missed.append(record);
    return missed;
}

void QuorvexController::markMissedCallsRead()
{
    // With the badge already at zero there is nothing to change, and listeners are spared a
    // notification.
    if (m_call->missedCallBadge() == 0)
        return;
    m_call->setMissedCallBadge(0);
    _notify(Area::Calls);
}

// ---- refreshes ----

void QuorvexController::_startLiveOpsRefreshReads(RefreshReads& reads)
{
    // Both reads are under way as soon as they are called; the list only carries the tasks for the
    // caller to wait on.
    reads.push_back(fetchLiveOps());
    reads.push_back(fetchReportsData());
}

void QuorvexController::_startLiveOpsRead() { fetchLiveOps(); }

} // namespace quorvex
