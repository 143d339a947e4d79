// Live operations and reports: the wallboard's snapshot and its supervisor actions, the
// reports summary, the service's call history, the quality and AI-analytics summaries, the
// merged call list and its missed calls.

#include "controller/liveops_area.h"

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "controller/calls_state.h"
#include "controller/controller_context.h"

#include "services/rest_path.h"
#include "services/worker_pool.h"

#include <algorithm>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

const QString kSupervisorUnreachable = QStringLiteral("Unable to reach supervisor coaching service.");

// The method name given here goes into the log line of a failed request, and the timeout is chosen
// per request, so one method can build several operations with different limits.
rest::Operation liveOpsOp(const char* name, std::chrono::milliseconds timeout) { return {"LiveOpsArea", name, timeout}; }

} // namespace

LiveOpsArea::LiveOpsArea(ControllerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

// Reads still under way are not waited for: each compares the session generation it started with
// before it stores a snapshot or a call history. The request counters are left running, so numbers
// given out in the next session stay above those of this one.
void LiveOpsArea::endSession()
{
    m_state.endSession();
    m_liveOpsReads.reset(); // a read of the ended session ends by itself
}

// ---- what other areas hold ----

// The number of companies the billing area holds.
qint64 LiveOpsArea::tenantsHeld() const { return m_context.billing()->tenants().size(); }

qint64 LiveOpsArea::extensionsHeld() const { return m_context.admin()->extensions().size(); }

// ---- the snapshot ----

LiveOpsSnapshot LiveOpsArea::liveOps() const
{
    if (m_state.liveOps)
        return *m_state.liveOps;
    // The placeholder is built anew on each call and is not stored, so its two counts follow the
    // other areas and `heldSnapshot` stays empty until a real snapshot or a local change arrives.
    return LiveOpsSnapshot::placeholder(tenantsHeld(), extensionsHeld());
}

QCoro::Task<void> LiveOpsArea::fetchLiveOps()
{
    // Polls, pulls, realtime events (a busy switchboard sends many a second) and the SLA
    // save's refetch: one read at a time, and one more when asked for meanwhile.
    std::function<QCoro::Task<void>()> read = [this] { return readLiveOps(); };
    QCoro::Task<void> reads = m_liveOpsReads.run(this, std::move(read));
    co_await reads;
}

// Asks for the two halves of the snapshot one after the other, builds one value from whatever came
// back and swaps it in. One readable half is enough. Every wait may outlast the area or the
// session, so the checks after it must come before any member is touched or stored.
QCoro::Task<void> LiveOpsArea::readLiveOps()
{
    QPointer<LiveOpsArea> self(this);
    // Both are taken before the first wait. Read later, the generation could already be that of
    // the next session, and the comparison below would let an old answer through.
    const quint64 generation = m_context.sessionGeneration();
    // A fetch whose answer lands after a newer fetch's snapshot was taken leaves that newer
    // snapshot in place.
    const quint64 request = ++m_liveOpsRequested;
    // "live", then "stats": the object of a 200 answer, which also marks the service healthy.
    std::optional<Json> answers[2];
    qsizetype answerBytes = 0;
    const char* const paths[] = {"/api/callcenter/live", "/api/dashboard/stats"};
    for (int i = 0; i < 2; ++i) {
        const rest::Operation operation = liveOpsOp("fetchLiveOps", 4s);
        const QUrl url = m_context.serviceUrl(QString::fromLatin1(paths[i]));
        const rest::Reply reply = co_await rest::send(m_context.restSession(), "GET", url, operation);
        if (reply.dropped)
            co_return;
        // An array, a string or a number counts as no answer for this half, and the other half can
        // still make a snapshot. The operation and the response are captured by value, so the
        // function does not lean on this loop pass's variables wherever it runs.
        const auto objectOf = [operation, response = reply.response](Json body) -> std::optional<Json> {
            if (body.is_object())
                return body;
            rest::logFailure(operation, response, "the answer is not an object");
            return std::nullopt;
        };
        rest::Read<Json> read = co_await rest::readBuilt<Json>(reply, operation, objectOf);
        // `self` is tested first because `m_context` is reached through this object, which may be
        // gone after the wait.
        if (!self || generation != m_context.sessionGeneration())
            co_return;
        if (read.value) {
            // Only readable answers count towards the size. The sum decides where the snapshot is
            // built: two bodies of 0.6 times `kOffThreadBytes` each make 1.2 times the limit, so
            // the build goes to a worker although neither body reaches it alone.
            answerBytes += reply.response.body.size();
            answers[i] = std::move(read.value);
            m_context.markGatewayHealthy();
        }
    }

    // With neither answer, or an outdated one, the held snapshot stays; the listeners hear
    // of the attempt anyway.
    if ((answers[0] || answers[1]) && request > m_liveOpsTaken) {
        // A wallboard of many thousand agents takes as long to read as to parse.
        auto build = [live = std::move(answers[0]), stats = std::move(answers[1]), tenants = tenantsHeld(),
                      extensions = extensionsHeld()] {
            // A missing half is passed as null. The tenant and extension counts were captured as
            // plain numbers when the function was made, so a worker running it does not reach into
            // the other areas.
            return LiveOpsSnapshot::fromJson(live ? &*live : nullptr, stats ? &*stats : nullptr, tenants, extensions);
        };
        std::optional<LiveOpsSnapshot> snapshot;
        if (answerBytes < rest::kOffThreadBytes) {
            snapshot = build();
        } else {
            QCoro::Task<LiveOpsSnapshot> building = worker::run(std::move(build));
            LiveOpsSnapshot built = co_await building;
            // Building on a worker is one more wait, so the area and the session are checked again
            // before the result is used.
            if (!self || generation != m_context.sessionGeneration())
                co_return;
            snapshot = std::move(built);
        }
        // The same test as before the build, because a newer request may have been taken during
        // it. If request 3 is building while request 4 is taken, `m_liveOpsTaken` is 4, 3 fails
        // the test, and the finished snapshot is discarded.
        if (request > m_liveOpsTaken) {
            m_liveOpsTaken = request;
            // The new snapshot is in place before the listeners are told, and the replaced one is
            // handed to the worker pool instead of being destroyed here.
            worker::release(std::exchange(m_state.liveOps, std::move(snapshot)));
            m_context.notify({ControllerArea::LiveOps, ControllerArea::Core});
            co_return;
        }
    }
    m_context.notify(ControllerArea::LiveOps);
}

void LiveOpsArea::updateAgentStatus(const QString& extension, const QString& status)
{
    // Works on a copy and stores it whole. With no snapshot held, the copy is the placeholder,
    // which then becomes the held one. `m_liveOpsTaken` is not advanced, so a fetch already under
    // way can still replace this change.
    LiveOpsSnapshot snapshot = liveOps();
    // These two states clear the agent's active target; any other status keeps it. The loop does
    // not stop at the first match, so every entry with this extension is changed.
    const bool idle = status == QLatin1String("Available") || status == QLatin1String("Paused");
    for (AgentPresence& agent : snapshot.agents)
        if (agent.extension == extension)
            agent = agent.copyWith(status, idle ? QString() : agent.activeTarget);
    m_state.liveOps = std::move(snapshot);
    m_context.notify(ControllerArea::LiveOps);
}

// Returns the text to show, or an empty string when the reply was dropped. The arguments are taken
// by value because the coroutine outlives the call that started it, and `action` is read again
// after the wait.
QCoro::Task<QString> LiveOpsArea::sendSupervisorCallAction(QString action, QString callUuid)
{
    Json body{{"uuid", callUuid.toStdString()}, {"action", action.toStdString()}};
    const QString own = m_context.registeredExtension();
    // Without a registered extension the field is left out of the request altogether, not sent
    // empty.
    if (!own.isEmpty())
        body["supervisorExt"] = own.toStdString();
    const rest::Operation operation = liveOpsOp("sendSupervisorCallAction", 6s);
    const rest::Reply reply = co_await m_context._send(
        "POST", QStringLiteral("/api/callcenter/supervisor-action"), operation, json::dump(body));
    const QString shout = action.toUpper();
    rest::WriteRule rule;
    // The refusal text carries the status: "spy" answered with 403 gives "Could not start SPY
    // (403).".
    rule.refused = QStringLiteral("Could not start ") + shout + QStringLiteral(" (")
        + QString::number(reply.response.status) + QStringLiteral(").");
    rule.unreachable = kSupervisorUnreachable;
    rule.body = rest::WriteRule::Body::ObjectOrEmpty;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    if (outcome.dropped)
        co_return QString();
    if (outcome.error)
        co_return *outcome.error;
    // The body may be dereferenced here only because the dropped and error outcomes have already
    // returned. A message from the service takes precedence; if it is missing or null, the fixed
    // text below is used, such as "Supervisor WHISPER active on your extension.".
    const Json* message = json::get(*outcome.body, "message");
    if (message && !message->is_null())
        co_return rest::errorTextOf(*message, reply.response.status);
    co_return QStringLiteral("Supervisor ") + shout + QStringLiteral(" active on your extension.");
}

QCoro::Task<QString> LiveOpsArea::updateSlaThreshold(int seconds)
{
    // Values outside the range are pulled to its nearest end and not refused: 5 is sent as 10 and
    // 4000 as 1800. The success text names the clamped number, so the user sees what was really
    // saved.
    const int clamped = std::clamp(seconds, 10, 1800);
    const QByteArray body = json::dump(Json{{"threshold_sec", clamped}});
    const rest::Operation operation = liveOpsOp("updateSlaThreshold", 6s);
    const rest::Reply reply =
        co_await m_context._send("PUT", QStringLiteral("/api/callcenter/sla-config"), operation, body);
    if (reply.dropped)
        co_return QString();
    // Any 2xx counts, whatever its body; only a refusal's body is read.
    if (rest::writeSucceeded(reply.response)) {
        // The text is returned only after this read has ended, so the wallboard has had its chance
        // to pick up the new threshold by the time the message appears. A failed read does not
        // change the message.
        co_await fetchLiveOps();
        co_return QStringLiteral("Queue SLA threshold updated to ") + QString::number(clamped) + QStringLiteral("s.");
    }
    rest::WriteRule rule;
    rule.refused = QStringLiteral("Could not update SLA threshold.");
    rule.unreachable = QStringLiteral("Unable to update SLA threshold right now.");
    rule.body = rest::WriteRule::Body::ObjectOrEmpty;
    const rest::WriteOutcome outcome = rest::write(reply, operation, rule);
    // Only a reply without a 2xx status gets here. `rest::write` turns it into the error text, and
    // an outcome without one gives an empty string.
    co_return outcome.error.value_or(QString());
}

// ---- reports ----

QCoro::Task<void> LiveOpsArea::fetchReportsData()
{
    // The steps run in order: summary, call history, then the start of the quality read. The
    // summary is parsed early but stored last, so the session checks made for the history cover it
    // too.
    QPointer<LiveOpsArea> self(this);
    const quint64 generation = m_context.sessionGeneration();

    const rest::Operation summaryOperation = liveOpsOp("fetchReportsData", 5s);
    const rest::Reply summaryReply =
        co_await m_context._send("GET", QStringLiteral("/api/reports/summary"), summaryOperation);
    if (summaryReply.dropped)
        co_return;
    const std::optional<Json> summary = rest::readObject(summaryReply, summaryOperation);

    // The call history: the calls-sync answer, or else the plain record list.
    const rest::Operation syncOperation = liveOpsOp("fetchReportsData", 6s);
    const QUrl syncUrl = rest::url(QUrl(m_context.baseUrl()), QStringLiteral("/api/mobile/calls/sync"),
                                   rest::Query{{QStringLiteral("limit"), QStringLiteral("60")}});
    const rest::Reply syncReply = co_await rest::send(m_context.restSession(), "GET", syncUrl, syncOperation);
    if (syncReply.dropped)
        co_return;
    // Read on a worker when large. An empty array empties the history; a missing one counts
    // as empty; any other answer leaves it to the plain record list.
    const auto callsOf = [](Json synced) -> std::optional<QList<CdrRecord>> {
        const Json* calls = json::get(synced, "calls");
        // A `calls` that is present but null is not an array either, so it also sends the read on
        // to the plain record list.
        if (!synced.is_object() || (calls && !calls->is_array()))
            return std::nullopt;
        return calls ? recordsFromJson<CdrRecord>(*calls) : QList<CdrRecord>();
    };
    const rest::Read<QList<CdrRecord>> synced =
        co_await rest::readBuilt<QList<CdrRecord>>(syncReply, syncOperation, callsOf, &m_cdrReads);
    if (!self || generation != m_context.sessionGeneration())
        co_return;
    if (synced.value) {
        worker::release(std::exchange(m_state.serverCdrs, std::move(*synced.value)));
        m_state.cdrsTooLarge = false;
    } else {
        // Reached only when the sync answer gave no list. If this one fails too, the history held
        // before stays. The size flag needs both a too large answer and no list: sync too large
        // with a readable list here clears it, while sync too large with a failed request here
        // sets it.
        const rest::Read<QList<CdrRecord>> listed =
            co_await m_context.fetchList<CdrRecord>(QStringLiteral("/api/cdrs"), false, &m_cdrReads);
        if (!self || generation != m_context.sessionGeneration())
            co_return;
        if (listed.value)
            worker::release(std::exchange(m_state.serverCdrs, std::move(*listed.value)));
        // The history says so when neither answer could be read for its size.
        m_state.cdrsTooLarge = (synced.tooLarge || listed.tooLarge) && !listed.value;
    }

    // The task starts running at once and goes on after its handle is dropped. Whoever awaits this
    // method therefore gets the summary and history without waiting for the quality figures, which
    // arrive with a notification of their own.
    fetchQualityAndAiAnalytics(); // not awaited

    if (summary)
        m_state.reportsSummary = ReportsSummary::fromJson(*summary);
    m_context.notify(ControllerArea::LiveOps);
}

QCoro::Task<void> LiveOpsArea::fetchQualityAndAiAnalytics()
{
    // Nothing is requested while no user is signed in. Otherwise the quality report comes first,
    // its alerts only if it was answered well, and the AI analytics whether or not the quality
    // report succeeded.
    if (!m_context.user())
        co_return;

    const rest::Operation qualityOperation = liveOpsOp("fetchQualityAndAiAnalytics", 5s);
    const QUrl qualityUrl = rest::url(QUrl(m_context.baseUrl()), QStringLiteral("/api/reports/quality"),
                                      rest::Query{{QStringLiteral("days"), QStringLiteral("14")}});
    const rest::Reply qualityReply = co_await rest::send(m_context.restSession(), "GET", qualityUrl, qualityOperation);
    if (qualityReply.dropped)
        co_return;
    // Without an answer at all the alerts are not asked for either.
    if (qualityReply.response.ok()) {
        const rest::Operation alertsOperation = liveOpsOp("fetchQualityAndAiAnalytics", 4s);
        const QUrl alertsUrl = m_context.serviceUrl(QStringLiteral("/api/reports/quality/alerts"));
        const rest::Reply alertsReply = co_await rest::send(m_context.restSession(), "GET", alertsUrl, alertsOperation);
        if (alertsReply.dropped)
            co_return;
        const std::optional<Json> alerts = rest::readJson(alertsReply, alertsOperation);
        // Alerts that fail to load, or are not an array, count as zero and do not hold back the
        // report. The quality body is read after them because the count is built into the report.
        qint64 alertCount = 0;
        if (alerts && alerts->is_array())
            alertCount = qint64(alerts->size());
        const std::optional<Json> quality = rest::readObject(qualityReply, qualityOperation);
        if (quality)
            m_state.callQualityReport = CallQualityReport::fromJson(*quality, alertCount);
    } else {
        rest::logFailure(qualityOperation, qualityReply.response);
    }

    const rest::Operation analyticsOperation = liveOpsOp("fetchQualityAndAiAnalytics", 5s);
    const rest::Reply analyticsReply =
        co_await m_context._send("GET", QStringLiteral("/api/ai-agents/analytics"), analyticsOperation);
    if (analyticsReply.dropped)
        co_return;
    const std::optional<Json> analytics = rest::readObject(analyticsReply, analyticsOperation);
    if (analytics)
        m_state.multilingualAnalytics = MultilingualAnalyticsSummary::fromJson(*analytics);
    // One notification covers both summaries. It is also sent when neither could be read, in which
    // case the earlier values are still shown.
    m_context.notify(ControllerArea::LiveOps);
}

QVariant LiveOpsArea::reportsSummaryValue() const
{
    // An empty QVariant reaches QML as undefined, so a screen can test for a missing summary. The
    // two getters below work the same way.
    return m_state.reportsSummary ? QVariant::fromValue(*m_state.reportsSummary) : QVariant();
}

QVariant LiveOpsArea::callQualityReportValue() const
{
    return m_state.callQualityReport ? QVariant::fromValue(*m_state.callQualityReport) : QVariant();
}

QVariant LiveOpsArea::multilingualAnalyticsValue() const
{
    return m_state.multilingualAnalytics ? QVariant::fromValue(*m_state.multilingualAnalytics) : QVariant();
}

// ---- the call list ----

QList<CdrRecord> LiveOpsArea::mergeCallRecords(const QList<CdrRecord>& local, const QList<CdrRecord>& server)
{
    QList<CdrRecord> all;
    all.reserve(local.size() + server.size());
    all.append(local);
    all.append(server);
    return all;
}

bool LiveOpsArea::isMissedCall(const CdrRecord& record)
{
    if (record.direction != QLatin1String("inbound"))
        return false;
    // The extra tests are needed because "NO_ANSWER" itself contains "ANSWER". "ANSWERED" is not
    // missed, "NO_ANSWER" is, and so is "BUSY" or an empty disposition, since neither contains
    // "ANSWER". The comparison is case-sensitive.
    const QString& d = record.disposition;
    return !d.contains(QLatin1String("ANSWER")) || d.contains(QLatin1String("NO_ANSWER"))
        || d.contains(QLatin1String("REJECT")) || d.contains(QLatin1String("FAILED"));
}

QList<CdrRecord> LiveOpsArea::cdrs() const
{
    // The merged list is built on every call, so a caller that needs it more than once does better
    // to keep the result.
    return mergeCallRecords(m_context.localCdrs(), m_state.serverCdrs);
}

QList<CdrRecord> LiveOpsArea::missedCalls() const
{
    QList<CdrRecord> missed;
    for (const CdrRecord& record : cdrs())
        if (isMissedCall(record))
            missed.append(record);
    return missed;
}

void LiveOpsArea::markMissedCallsRead()
{
    CallState* call = m_context.call();
    // An unchanged badge sends no notification. The count belongs to the calls area, which is why
    // that area is notified below and not this one; the list of missed calls itself stays as it
    // is.
    if (call->missedCallBadge() == 0)
        return;
    call->setMissedCallBadge(0);
    m_context.notify(ControllerArea::Calls);
}

// ---- refreshes ----

void LiveOpsArea::startRefreshReads(std::vector<QCoro::Task<void>>& reads)
{
    // Each read starts as it is called, so the two run side by side. The caller receives the tasks
    // to await and decides when the refresh is finished.
    reads.push_back(fetchLiveOps());
    reads.push_back(fetchReportsData());
}

} // namespace quorvex
