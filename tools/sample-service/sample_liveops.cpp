// The sample tenant's live operations and reports: a call centre that moves (callers join
// the queues, agents answer, talk, hang up, take breaks and call out, every few seconds),
// the supervisor actions and the SLA threshold, and a few weeks of call history that the
// reports summary, the call list, the quality report and the AI analytics are drawn from.
// Seed data in data/liveops.json; every finished live call joins the history. The sample
// users' own extensions are not part of that play: their lamps follow the sample PBX, whether
// the phone is registered and whether it is in a call.

#include "sample-service/sample_presence.h"
#include "sample-service/sample_service.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvex::sample {

namespace {

using testing::RecordedRequest;
using testing::Reply;

constexpr int kTickMs = 3000;       // how often the call centre moves
constexpr int kMaxWaitSec = 150;    // a caller gives up after this

// One line of the agents' board. The tick function plays the agents, except the sample users' own,
// which followPresence sets from the PBX.
struct Agent {
    QString extension;
    QString name;
    QString department;
    QStringList queues;
    QString status = QStringLiteral("available"); // available, on_call_inbound, on_call_outbound, on_break, offline
    QString target;
    qint64 since = 0;   // seconds since 1970 when the state began
    // Has a meaning only while the status is on_break; setAgent does not clear it.
    qint64 until = 0;   // a break's end
    int handled = 0;
};

// A call in progress. An empty agent and an answered time of 0 mean that the caller is waiting;
// the two are filled in together, along with endsAt, when an agent takes the call. Outgoing calls
// are created as already answered.
struct LiveCall {
    QString uuid;
    bool inbound = true;
    QString caller;
    QString callerName;
    // For a waiting caller this is the queue's number, and it becomes the agent's extension on
    // answer.
    QString callee;
    // The queue's name for an inbound call, the trunk's for an outgoing one.
    QString queueOrTrunk;
    QString agent;      // extension, empty while waiting
    QString priority = QStringLiteral("NORMAL");
    qint64 started = 0; // joined the queue, or was placed
    qint64 answered = 0;
    qint64 endsAt = 0;
};

// The state shared by the timer, the presence callback and the routes. The timer moves the calls
// and agents and adds to the history, and the routes work out their answers from it on each
// request.
struct LiveOpsArea {
    Json seed;
    QList<Agent> agents;
    QList<LiveCall> calls;
    // The order matters: liveAnswer and recentCalls stop at the first record that is too old
    // instead of reading to the end.
    Json history = Json::array(); // newest first
    int slaThresholdSec = 45;
    int nextCall = 1;
    // The fixed seed starts the same sequence of draws at each run.
    QRandomGenerator random{20260112};
    QSet<QString> phones; // the sample users' extensions: real phones, not played
    // Empty while the area is being set up, which followPresence reads as no phone registered.
    std::unique_ptr<PbxPresence> presence;
};

qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }

// UTC with milliseconds gives text of one fixed width, such as "1970-01-01T00:00:00.000Z" for 0.
// Sorting or comparing these texts therefore puts them in order of time, which the history relies
// on.
QString iso(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODateWithMs); }

std::string s(const QString& text) { return text.toStdString(); }

Reply error(int status, const QString& text) { return Reply::json(status, Json{{"error", s(text)}}); }

// These roles see the calls of the whole tenant and may use the supervisor actions; other users
// get their own calls.
bool isAdmin(const Json& user)
{
    const QString role = _asStr(json::get(user, "role"));
    return role == QLatin1String("super_admin") || role == QLatin1String("tenant_admin")
        || role == QLatin1String("reseller_admin");
}

// A pick from [["label", weight], ...].
QString weighted(LiveOpsArea& area, const Json& table)
{
    qint64 total = 0;
    for (const auto& row : table)
        total += _asInt(row[1]);
    // At least 1, so that the range of the draw is not empty when the table is.
    qint64 draw = qint64(area.random.bounded(quint32(std::max<qint64>(total, 1))));
    for (const auto& row : table) {
        // Each row takes its weight off the draw, and the row that brings it below zero is picked.
        // With weights 70, 20 and 10 a draw of 75 leaves 5 after the first row and -15 after the
        // second, so the second is chosen.
        draw -= _asInt(row[1]);
        if (draw < 0)
            return _asStr(row[0]);
    }
    return QString();
}

// Both ends are included: between 3 and 40 draws 0 to 37 and adds 3. The high end must not be
// below the low one, as the difference is made unsigned.
int between(LiveOpsArea& area, int low, int high) { return low + int(area.random.bounded(quint32(high - low + 1))); }

// Gives a reference into the seed, not a copy, so the entry must not be held across a change of
// the seed. The list has to have at least one entry.
const Json& anyOf(LiveOpsArea& area, const char* key)
{
    const Json& list = area.seed[key];
    return list[area.random.bounded(quint32(list.size()))];
}

// One finished call as the service records it.
Json callRecord(LiveOpsArea& area, const QString& uuid, const QString& direction, const QString& caller,
                const QString& callee, const QString& crmName, qint64 start, int talkSec, const QString& disposition,
                int waitSec = -1)
{
    const bool answered = disposition == QLatin1String("ANSWERED");
    Json r = Json::object();
    r["call_uuid"] = s(uuid);
    r["direction"] = s(direction);
    r["caller_id"] = s(caller);
    r["callee_id"] = s(callee);
    // Ringing or queueing before the answer: mostly within the SLA, now and then well past it.
    int wait = waitSec;
    // A negative wait means that the caller of this function has none to give. Then 85 in 100 get
    // 3 to 40 seconds and the rest 46 to 110, on either side of the default threshold of 45.
    if (wait < 0)
        wait = area.random.bounded(100u) < 85 ? between(area, 3, 40) : between(area, 46, 110);
    // The total is wait plus talk, so the reports get the wait back by subtracting billable_sec:
    // 100 seconds of talk after a wait of 35 are stored as 135 and 100. An unanswered call has 8
    // to 40 seconds in total and nothing billable.
    r["duration_sec"] = answered ? talkSec + wait : between(area, 8, 40);
    r["billable_sec"] = answered ? talkSec : 0;
    const bool paid = answered && direction != QLatin1String("internal");
    // Talk time at a fixed rate per second, rounded to four decimals because one call costs less
    // than a cent or a few cents. 123 seconds give 0.01722, stored as 0.0172.
    r["cost"] = paid ? std::round(talkSec * 0.00014 * 10000) / 10000 : 0.0;
    r["disposition"] = s(disposition);
    r["hangup_cause"] = answered ? "NORMAL_CLEARING"
        : disposition == QLatin1String("BUSY") ? "USER_BUSY"
        : disposition == QLatin1String("CALL_REJECTED") ? "CALL_REJECTED" : "NO_ANSWER";
    r["company_name"] = area.seed.value("company_name", "");
    r["created_at"] = s(iso(start));
    r["crm_contact_name"] = s(crmName);
    r["crm_company"] = "";
    // About one answered call in five counts as having a note, which the analytics report as
    // logged in the CRM.
    r["note_count"] = answered && area.random.bounded(5u) == 0 ? 1 : 0;
    r["has_recording"] = answered;
    // Present only for answered calls. The id in this path is what the recordings route of the
    // billing area uses to choose the audio.
    r["recording_url"] = answered ? Json("/api/recordings/" + s(uuid)) : Json(nullptr);
    // What the quality and AI reports are drawn from.
    const double mos = area.random.bounded(100u) < 4 ? 2.9 + area.random.bounded(0.6) : 3.9 + area.random.bounded(0.55);
    // Zero stands for not measured, and the quality report skips it.
    r["mos"] = answered ? std::round(mos * 100) / 100 : 0.0;
    r["sentiment"] = s(weighted(area, area.seed["sentiments"]));
    r["language"] = s(weighted(area, area.seed["languages"]));
    return r;
}

// A few weeks of clinic days: busy on weekdays, quieter on Saturday, hardly a call on Sunday.
void seedHistory(LiveOpsArea& area)
{
    const int days = int(_asInt(area.seed["history_days"], 21));
    const QDate today = QDate::currentDate();
    const qint64 now = nowSecs();
    // Counts down to 0, which is today, so a setting of 21 covers 22 dates.
    for (int d = days; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        const int weekday = day.dayOfWeek();
        int calls = between(area, 30, 55);
        if (weekday == 6)
            calls = between(area, 8, 15);
        else if (weekday == 7)
            calls = between(area, 0, 3);
        for (int i = 0; i < calls; ++i) {
            // The day starts at 8:00 local time and calls fall within the next 10 hours, or 5 on a
            // Saturday. The time is turned into UTC only when the record is written.
            const QDateTime at(day, QTime(8, 0).addSecs(between(area, 0, weekday == 6 ? 5 * 3600 : 10 * 3600)));
            if (at.toSecsSinceEpoch() > now - 600) // today only up to a few minutes ago
                continue;
            const Json& agent = area.seed["agents"][area.random.bounded(quint32(area.seed["agents"].size()))];
            const QString ext = _asStr(agent["extension"]);
            // Of 100 draws, 1 to 70 are inbound, 71 to 95 outbound and 96 to 100 internal.
            const int kind = between(area, 1, 100);
            // The date and the place in the day make the id unique. Skipped calls leave gaps in
            // the numbering.
            const QString uuid = QStringLiteral("hist-%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i);
            if (kind <= 70) {
                const Json& caller = anyOf(area, "callers");
                // Of 100 inbound calls about 82 are answered, 10 get no answer, 4 find the line
                // busy and 4 are rejected, which is the value set beforehand.
                const int roll = between(area, 1, 100);
                QString disposition = QStringLiteral("CALL_REJECTED");
                if (roll <= 82)
                    disposition = QStringLiteral("ANSWERED");
                else if (roll <= 92)
                    disposition = QStringLiteral("NO_ANSWER");
                else if (roll <= 96)
                    disposition = QStringLiteral("BUSY");
                area.history.push_back(callRecord(area, uuid, QStringLiteral("inbound"), _asStr(caller["number"]), ext,
                                                  _asStr(caller["name"]), at.toSecsSinceEpoch(), between(area, 35, 420),
                                                  disposition));
            } else if (kind <= 95) {
                const QString to = _asStr(anyOf(area, "outbound_numbers"));
                const QString disposition =
                    between(area, 1, 100) <= 88 ? QStringLiteral("ANSWERED") : QStringLiteral("NO_ANSWER");
                area.history.push_back(callRecord(area, uuid, QStringLiteral("outbound"), ext, to, QString(),
                                                  at.toSecsSinceEpoch(), between(area, 25, 300), disposition));
            } else {
                const QString to = _asStr(area.seed["agents"][0]["extension"]);
                area.history.push_back(callRecord(area, uuid, QStringLiteral("internal"), ext, to, QString(),
                                                  at.toSecsSinceEpoch(), between(area, 20, 120),
                                                  QStringLiteral("ANSWERED")));
            }
        }
    }
    // The loop goes through the days from old to new and draws the times within a day at random,
    // so the newest-first order that the readers need is made here at the end.
    std::sort(area.history.begin(), area.history.end(), [](const Json& a, const Json& b) {
        return _asStr(a["created_at"]) > _asStr(b["created_at"]);
    });
}

// The pointer leads into the agents list, which is filled during install and not resized
// afterwards. An empty extension, as a waiting call has, finds nobody.
Agent* agentByExtension(LiveOpsArea& area, const QString& extension)
{
    for (Agent& agent : area.agents)
        if (agent.extension == extension)
            return &agent;
    return nullptr;
}

// Restarts the clock behind state_duration_sec, so it should be called on a real change and not to
// confirm the same state.
void setAgent(Agent& agent, const QString& status, const QString& target, qint64 now)
{
    agent.status = status;
    agent.target = target;
    agent.since = now;
}

// The sample users' agents as the PBX has them: offline until the phone registers, then
// available, or on a call while it is in one. True when one of them changed.
bool followPresence(LiveOpsArea& area)
{
    const qint64 now = nowSecs();
    bool changed = false;
    for (Agent& agent : area.agents) {
        if (!area.phones.contains(agent.extension))
            continue;
        QString status = QStringLiteral("offline");
        QString target;
        // Without a presence object, or with an unregistered phone, the agent stays offline and is
        // not asked about a call.
        if (area.presence && area.presence->registered(agent.extension)) {
            status = QStringLiteral("available");
            if (const std::optional<PbxPresence::Call> call = area.presence->call(agent.extension)) {
                status = call->outbound ? QStringLiteral("on_call_outbound") : QStringLiteral("on_call_inbound");
                target = call->other;
            }
        }
        // Compared first, so that an unchanged agent keeps its start time and no needless event is
        // sent. A new call partner counts as a change even if the status is the same.
        if (agent.status != status || agent.target != target) {
            setAgent(agent, status, target, now);
            changed = true;
        }
    }
    return changed;
}

// One step of the call centre.
void tick(LiveOpsArea& area)
{
    // One time for the whole step, so a call that ends and the agent it frees carry the same
    // moment. The order below matters too: calls end before waiting ones are handed out, so a
    // freed agent can take the next caller at once.
    const qint64 now = nowSecs();
    // Calls that end, and callers who give up.
    for (auto it = area.calls.begin(); it != area.calls.end();) {
        const bool talking = !it->agent.isEmpty() && it->answered > 0;
        // Only a waiting caller gives up, and only after more than the limit: at 150 seconds the
        // caller still waits, at 151 the call ends.
        const bool gaveUp = !talking && now - it->started > kMaxWaitSec;
        if ((talking && now >= it->endsAt) || gaveUp) {
            const QString direction = it->inbound ? QStringLiteral("inbound") : QStringLiteral("outbound");
            const QString disposition = gaveUp ? QStringLiteral("NO_ANSWER") : QStringLiteral("ANSWERED");
            const int talk = talking ? int(now - it->answered) : 0;
            // The real wait is passed on so that the SLA figures of finished live calls are true;
            // for an outgoing call it is 0. A caller who gave up has an answered time of 0, so the
            // difference is negative, callRecord draws a wait and the unanswered record leaves it
            // out.
            area.history.insert(area.history.begin(),
                                callRecord(area, it->uuid, direction, it->caller, it->callee, it->callerName,
                                           it->started, talk, disposition, int(it->answered - it->started)));
            // No agent is found for a caller who gave up, so nobody's count goes up. Outgoing
            // calls count as handled too.
            if (Agent* agent = agentByExtension(area, it->agent)) {
                setAgent(*agent, QStringLiteral("available"), QString(), now);
                ++agent->handled;
            }
            // Erasing gives the iterator to the next call, so only the other branch steps forward.
            // The record above had to be made first, since it reads the call through this
            // iterator.
            it = area.calls.erase(it);
        } else {
            ++it;
        }
    }
    // Breaks that end; an agent now and then goes on one.
    for (Agent& agent : area.agents) {
        // The sample users' own agents follow the PBX and must not be sent on a played break. The
        // same check comes back in the two loops below that give out calls.
        if (area.phones.contains(agent.extension))
            continue;
        if (agent.status == QLatin1String("on_break") && now >= agent.until)
            setAgent(agent, QStringLiteral("available"), QString(), now);
        else if (agent.status == QLatin1String("available") && area.random.bounded(100u) < 4) {
            setAgent(agent, QStringLiteral("on_break"), QString(), now);
            // Set after setAgent, which leaves the end of a break alone. The break ends at the
            // first step at or after this time.
            agent.until = now + between(area, 30, 120);
        }
    }
    // Waiting callers reach a free agent of their queue, oldest first.
    for (LiveCall& call : area.calls) {
        // New calls are appended, so going through the list from the front serves the caller who
        // has waited longest.
        if (!call.agent.isEmpty() || !call.inbound)
            continue;
        for (Agent& agent : area.agents) {
            if (agent.status != QLatin1String("available") || !agent.queues.contains(call.queueOrTrunk)
                || area.phones.contains(agent.extension))
                continue;
            // Give the wallboard a moment of waiting to show.
            if (now - call.started < 6)
                break;
            // The four fields change together, because other code reads either the agent or the
            // answered time to tell a talking call from a waiting one.
            call.agent = agent.extension;
            call.callee = agent.extension;
            call.answered = now;
            call.endsAt = now + between(area, 30, 200);
            // Setting the agent's status here also keeps the next caller in this same loop from
            // getting the same agent.
            setAgent(agent, QStringLiteral("on_call_inbound"),
                     call.callerName.isEmpty() ? call.caller : call.callerName, now);
            break;
        }
    }
    // A new caller joins a queue.
    if (area.random.bounded(100u) < 45) {
        const Json& caller = anyOf(area, "callers");
        const Json& queue = anyOf(area, "queues");
        LiveCall call;
        call.uuid = QStringLiteral("live-%1").arg(area.nextCall++);
        call.caller = _asStr(caller["number"]);
        call.callerName = _asStr(caller["name"]);
        call.callee = _asStr(queue["number"]);
        call.queueOrTrunk = _asStr(queue["name"]);
        call.priority = _asStr(queue["priority"], QStringLiteral("NORMAL"));
        call.started = now;
        area.calls.append(call);
    }
    // A free agent calls a patient back.
    if (area.random.bounded(100u) < 15) {
        for (Agent& agent : area.agents) {
            // The coin toss spreads the calls over the free agents instead of giving them to the
            // first in the list. If it goes against each of them, nobody calls out in this step.
            if (agent.status != QLatin1String("available") || area.phones.contains(agent.extension)
                || area.random.bounded(2u))
                continue;
            LiveCall call;
            call.uuid = QStringLiteral("live-%1").arg(area.nextCall++);
            call.inbound = false;
            call.caller = agent.extension;
            call.callee = _asStr(anyOf(area, "outbound_numbers"));
            call.queueOrTrunk = _asStr(anyOf(area, "trunks"));
            call.agent = agent.extension;
            call.started = now;
            // Placed and answered at the same second, so the call counts as talking from the start
            // and its record shows no wait.
            call.answered = now;
            call.endsAt = now + between(area, 20, 150);
            setAgent(agent, QStringLiteral("on_call_outbound"), call.callee, now);
            area.calls.append(call);
            break;
        }
    }
}

// Answered within the threshold, as a share of today's inbound calls.
Json liveAnswer(const LiveOpsArea& area)
{
    const qint64 now = nowSecs();
    // The day is taken in UTC because created_at is written in UTC; a local date would count the
    // wrong calls around midnight.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    int inboundToday = 0;
    int answeredToday = 0;
    int withinSla = 0;
    int outboundToday = 0;
    int connectedToday = 0;
    for (const auto& r : area.history) {
        // The history has the newest first, so the first record of another day ends the count.
        if (!_asStr(r["created_at"]).startsWith(today))
            break;
        const bool answered = _asStr(r["disposition"]) == QLatin1String("ANSWERED");
        if (_asStr(r["direction"]) == QLatin1String("inbound")) {
            ++inboundToday;
            answeredToday += answered;
            // Total minus billable is the wait. A call stored as 130 and 95 waited 35 seconds and
            // is within a threshold of 45. The threshold is read at each request, so changing it
            // also changes the share for calls already finished.
            withinSla += answered && _asInt(r["duration_sec"]) - _asInt(r["billable_sec"]) <= area.slaThresholdSec;
        } else {
            // Internal calls land here as well, and so count in the answered share but not in the
            // SLA.
            ++outboundToday;
            connectedToday += answered;
        }
    }
    Json inbound = Json::array();
    Json outbound = Json::array();
    Json breaches = Json::array();
    qint64 waitTotal = 0;
    int waiting = 0;
    for (const LiveCall& call : area.calls) {
        const bool talking = call.answered > 0;
        Json c = Json::object();
        c["uuid"] = s(call.uuid);
        c["caller"] = s(call.caller);
        c["callee"] = s(call.callee);
        if (call.inbound) {
            c["queue_name"] = s(call.queueOrTrunk);
            c["agent_ext"] = talking ? Json(s(call.agent)) : Json(nullptr);
            // The first 4 seconds in the queue show as ringing, after that as waiting.
            c["state"] = talking ? "talking" : (now - call.started < 4 ? "ringing" : "waiting");
            // Counts from the answer once the call is talking, so the wait is not part of the talk
            // time shown.
            c["duration_sec"] = now - (talking ? call.answered : call.started);
            c["priority"] = s(call.priority);
            inbound.push_back(c);
            if (!talking) {
                const qint64 wait = now - call.started;
                waitTotal += wait;
                ++waiting;
                // Only callers still in the queue can be listed as breaches. With a threshold of
                // 45, a wait of 46 to 90 seconds is a warning and from 91 on it is critical.
                if (wait > area.slaThresholdSec)
                    breaches.push_back(Json{{"caller", s(call.callerName.isEmpty() ? call.caller : call.callerName)},
                                            {"queue", s(call.queueOrTrunk)},
                                            {"wait_sec", wait},
                                            {"severity", wait > 2 * area.slaThresholdSec ? "critical" : "warning"}});
            }
        } else {
            c["trunk"] = s(call.queueOrTrunk);
            c["agent_ext"] = s(call.agent);
            c["state"] = "talking";
            c["duration_sec"] = now - call.answered;
            outbound.push_back(c);
        }
    }
    Json agents = Json::array();
    for (const Agent& agent : area.agents)
        agents.push_back(Json{{"extension_number", s(agent.extension)},
                              {"name", s(agent.name)},
                              {"department", s(agent.department)},
                              {"status", s(agent.status)},
                              {"active_target", s(agent.target)},
                              {"calls_handled", agent.handled},
                              {"state_duration_sec", now - agent.since},
                              {"registered", agent.status != QLatin1String("offline")}});
    Json live = Json::object();
    // Multiplying by 1000 and dividing by 10 after rounding keeps one decimal: 1 of 3 gives 333
    // and then 33.3. A day without inbound calls shows 100 instead of dividing by zero.
    live["slaPct"] = inboundToday ? std::round(1000.0 * withinSla / inboundToday) / 10 : 100.0;
    live["asrPct"] = inboundToday + outboundToday
        ? std::round(1000.0 * (answeredToday + connectedToday) / (inboundToday + outboundToday)) / 10
        : 100.0;
    // Whole seconds, cut off and not rounded: waits of 10 and 15 give 12.
    live["avgQueueWaitSec"] = waiting ? waitTotal / waiting : 0;
    live["slaThresholdSec"] = area.slaThresholdSec;
    live["slaBreaches"] = breaches;
    live["inboundCalls"] = inbound;
    live["outboundCalls"] = outbound;
    live["agents"] = agents;
    return live;
}

// The calls of the last `days` days (all of them for administrators, one's own otherwise).
Json recentCalls(const LiveOpsArea& area, const Json& user, int days, size_t limit)
{
    const QString since = iso(nowSecs() - qint64(days) * 86400);
    const QString own = _asStr(json::get(user, "extension_number"));
    const bool everyone = isAdmin(user);
    Json out = Json::array();
    for (const auto& r : area.history) {
        // Both are text in the same UTC form, so comparing them compares the times. The limit
        // counts the calls that this user may see, not the records looked at.
        if (_asStr(r["created_at"]) < since || out.size() >= limit)
            break;
        // A user without an administrator's role sees a call if the own extension is on either
        // side of it.
        if (everyone || _asStr(r["caller_id"]) == own || _asStr(r["callee_id"]) == own)
            out.push_back(r);
    }
    return out;
}

Json summaryAnswer(const LiveOpsArea& area, const Json& user)
{
    // The size of the history as limit means that only the 14 days cut the list. The totals, bars
    // and leaderboard below use this one selection, so a normal user's report covers just the own
    // calls.
    const Json calls = recentCalls(area, user, 14, area.history.size());
    int inbound = 0, outbound = 0, answered = 0;
    qint64 talk = 0, billable = 0;
    double spend = 0;
    for (const auto& r : calls) {
        const bool ok = _asStr(r["disposition"]) == QLatin1String("ANSWERED");
        // A comparison is worth 1 or 0, so adding it counts the calls that match.
        inbound += _asStr(r["direction"]) == QLatin1String("inbound");
        outbound += _asStr(r["direction"]) == QLatin1String("outbound");
        answered += ok;
        talk += ok ? _asInt(r["billable_sec"]) : 0;
        billable += _asInt(r["billable_sec"]);
        spend += _asDouble(r["cost"]);
    }
    // One bar per day, oldest first.
    Json bars = Json::array();
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Goes through the 14 dates and not through the calls, so a day without calls still gets its
    // bar with zeros.
    for (int d = 13; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        const QString prefix = day.toString(Qt::ISODate);
        int in = 0, out = 0;
        for (const auto& r : calls)
            if (_asStr(r["created_at"]).startsWith(prefix)) {
                in += _asStr(r["direction"]) == QLatin1String("inbound");
                out += _asStr(r["direction"]) == QLatin1String("outbound");
            }
        bars.push_back(Json{{"label", s(day.toString(QStringLiteral("ddd d")))}, {"inbound", in}, {"outbound", out}});
    }
    Json leaderboard = Json::array();
    for (const Agent& agent : area.agents) {
        int in = 0, out = 0, fast = 0;
        qint64 agentTalk = 0;
        for (const auto& r : calls) {
            if (_asStr(r["disposition"]) != QLatin1String("ANSWERED"))
                continue;
            // An inbound call belongs to the agent who was called, an outgoing one to the agent
            // who called. Internal calls match neither branch and are left out of the board.
            if (_asStr(r["direction"]) == QLatin1String("inbound") && _asStr(r["callee_id"]) == agent.extension) {
                ++in;
                agentTalk += _asInt(r["billable_sec"]);
                fast += _asInt(r["duration_sec"]) - _asInt(r["billable_sec"]) <= area.slaThresholdSec;
            } else if (_asStr(r["direction"]) == QLatin1String("outbound")
                       && _asStr(r["caller_id"]) == agent.extension) {
                ++out;
                agentTalk += _asInt(r["billable_sec"]);
            }
        }
        // A normal user gets only the own line.
        if (!isAdmin(user) && agent.extension != _asStr(json::get(user, "extension_number")))
            continue;
        leaderboard.push_back(Json{{"extension_number", s(agent.extension)},
                                   {"agent_name", s(agent.name)},
                                   {"inbound_answered", in},
                                   {"outbound_connected", out},
                                   {"avg_talk_sec", in + out ? agentTalk / (in + out) : 0},
                                   {"sla_pct", in ? std::round(1000.0 * fast / in) / 10 : 0.0}});
    }
    // Sorted by inbound and outbound calls together, most first. The sort promises no order for
    // agents with the same sum.
    std::sort(leaderboard.begin(), leaderboard.end(), [](const Json& a, const Json& b) {
        return _asInt(a["inbound_answered"]) + _asInt(a["outbound_connected"])
            > _asInt(b["inbound_answered"]) + _asInt(b["outbound_connected"]);
    });
    // Every call attempted counts, internal ones too, as they count among the answered.
    const int total = int(calls.size());
    Json summary = Json::object();
    summary["asrPct"] = total ? std::round(1000.0 * answered / total) / 10 : 0.0;
    summary["acdSec"] = answered ? talk / answered : 0;
    // Taken as 28 percent of the unrounded spend, then rounded to cents: a spend of 10.00 gives
    // 2.80.
    summary["netCarrierProfit"] = std::round(spend * 0.28 * 100) / 100;
    summary["totalCarrierSpend"] = std::round(spend * 100) / 100;
    summary["totalInboundCalls"] = inbound;
    summary["totalOutboundCalls"] = outbound;
    // Whole minutes of the sum, so 150 billable seconds count as 2. Summing first loses less than
    // cutting each call to minutes.
    summary["totalBillableMinutes"] = billable / 60;
    summary["volumeSeries"] = bars;
    summary["agentLeaderboard"] = leaderboard;
    return summary;
}

// Serves two routes: with a null alerts pointer it works out the figures only, otherwise it also
// adds an entry for each poor call to the array it is given. That array must already be a JSON
// array.
Json qualityAnswer(const LiveOpsArea& area, const Json& user, Json* alerts)
{
    const Json calls = recentCalls(area, user, 14, area.history.size());
    int measured = 0, poor = 0;
    double mos = 0;
    for (const auto& r : calls) {
        const double m = _asDouble(r["mos"]);
        // Unanswered calls carry a score of 0 and would pull the average down, so they do not
        // count as measured.
        if (m <= 0)
            continue;
        ++measured;
        mos += m;
        if (m < 3.6) {
            ++poor;
            if (alerts)
                alerts->push_back(Json{{"call_uuid", r["call_uuid"]},
                                       {"mos", m},
                                       {"reason", "Packet loss above 3% on the carrier leg"},
                                       {"created_at", r["created_at"]}});
        }
    }
    Json quality = Json::object();
    quality["days"] = 14;
    quality["measured"] = measured;
    // Null and not 0 when nothing was measured, so a client can tell missing data from a bad
    // score.
    quality["avg_mos"] = measured ? Json(std::round(100 * mos / measured) / 100) : Json(nullptr);
    // The loss is made up from the share of poor calls: 2 poor ones among 50 give 0.35 plus 0.08,
    // so 0.43.
    quality["avg_loss_pct"] = measured ? Json(std::round(100 * (0.35 + 2.0 * poor / measured)) / 100) : Json(nullptr);
    quality["avg_jitter_ms"] = measured ? Json(7.8) : Json(nullptr);
    quality["poor_calls"] = poor;
    return quality;
}

Json analyticsAnswer(const LiveOpsArea& area, const Json& user)
{
    const Json calls = recentCalls(area, user, 14, area.history.size());
    Json sentiments = Json::object();
    const Json sentimentTable = json::arrayAt(area.seed, "sentiments");
    const Json languageTable = json::arrayAt(area.seed, "languages");
    // Starting each known sentiment at zero makes it appear in the answer even when no call has
    // it.
    for (const auto& row : sentimentTable)
        sentiments[s(_asStr(row[0]))] = 0;
    std::map<std::string, int> languages;
    int total = 0, crm = 0;
    for (const auto& r : calls) {
        if (_asStr(r["disposition"]) != QLatin1String("ANSWERED"))
            continue;
        ++total;
        crm += _asInt(r["note_count"]) > 0;
        sentiments[s(_asStr(r["sentiment"]))] = _asInt(&sentiments[s(_asStr(r["sentiment"]))]) + 1;
        ++languages[s(_asStr(r["language"]))];
    }
    Json byLanguage = Json::array();
    // Follows the order of the seed table. A language without calls is not in the map yet, and the
    // lookup then adds it with a count of 0.
    for (const auto& row : languageTable)
        byLanguage.push_back(Json{{"language", row[0]}, {"count", languages[s(_asStr(row[0]))]}});
    Json analytics = Json::object();
    analytics["total_calls"] = total;
    analytics["escalated_calls"] = sentiments.value("escalated", 0);
    analytics["crm_logged_calls"] = crm;
    analytics["sentiment_breakdown"] = sentiments;
    analytics["language_breakdown"] = byLanguage;
    return analytics;
}

// Checks the role, the action and the supervisor's phone before looking for the call, so the first
// problem decides the answer. The sample starts no real call: it replies with the text and leaves
// the live call as it is.
Reply supervisorAction(LiveOpsArea& area, const Json& user, const Json& body)
{
    if (!isAdmin(user))
        return error(403, QStringLiteral("Only supervisors can join calls."));
    const QString action = _asStr(json::get(body, "action"));
    const QString uuid = _asStr(json::get(body, "uuid"));
    const QString supervisor = _asStr(json::get(body, "supervisorExt"));
    if (action != QLatin1String("spy") && action != QLatin1String("whisper") && action != QLatin1String("barge"))
        return error(400, QStringLiteral("Choose listen, whisper or barge."));
    if (supervisor.isEmpty())
        return error(422, QStringLiteral("Register your softphone first so the call can reach you."));
    // Only calls in progress are in this list, since tick moves finished ones to the history. An
    // id that is not found is therefore reported as an ended call.
    for (const LiveCall& call : std::as_const(area.calls)) {
        if (call.uuid != uuid)
            continue;
        if (call.answered == 0)
            return error(409, QStringLiteral("That caller is still waiting in the queue."));
        QString message;
        if (action == QLatin1String("spy"))
            message = QStringLiteral("Listening silently to Ext %1's call. Your phone %2 will ring.");
        else if (action == QLatin1String("whisper"))
            message = QStringLiteral("Whisper started: only Ext %1 hears you. Your phone %2 will ring.");
        else
            message = QStringLiteral("Joining Ext %1's call with the caller. Your phone %2 will ring.");
        // Both values go in with one call of arg, %1 for the agent and %2 for the supervisor, so a
        // percent sign in the first cannot be taken for the place of the second.
        return Reply::json(Json{{"ok", true}, {"message", s(message.arg(call.agent, supervisor))}});
    }
    return error(404, QStringLiteral("That call has already ended."));
}

void install(testing::FakeService& service, SampleState& state)
{
    auto area = std::make_shared<LiveOpsArea>();
    area->seed = loadData(QStringLiteral("liveops.json"));
    area->slaThresholdSec = int(_asInt(area->seed["sla_threshold_sec"], 45));
    const qint64 now = nowSecs();
    for (const auto& a : area->seed["agents"]) {
        Agent agent;
        agent.extension = _asStr(a["extension"]);
        agent.name = _asStr(a["name"]);
        agent.department = _asStr(a["department"]);
        for (const auto& q : a["queues"])
            agent.queues.append(_asStr(q));
        // A start in the past and a count above zero make the board look as if the shift had been
        // running for a while.
        agent.since = now - between(*area, 20, 600);
        agent.handled = between(*area, 3, 18);
        area->agents.append(agent);
    }
    for (const Json& user : json::arrayAt(loadData(QStringLiteral("tenant.json")), "users"))
        if (const QString extension = textAt(user, "extension_number"); !extension.isEmpty())
            area->phones.insert(extension);
    // The agents and the set of real phones must be complete before this point: the steps below
    // use the set to leave those agents alone.
    seedHistory(*area);
    // There is no presence object yet, so this sets the sample users' agents from the default
    // "available" to offline.
    followPresence(*area);
    // The steps run within about the same second, so callers who join have not waited the 6
    // seconds that an answer needs. They can leave some callers waiting, some outgoing calls and
    // some breaks for the first look at the board.
    for (int i = 0; i < 4; ++i)
        tick(*area);
    // A phone that registers, goes away or takes a call shows at once, not at the next step.
    area->presence = std::make_unique<PbxPresence>(state, [&service, weak = std::weak_ptr<LiveOpsArea>(area)] {
        if (const std::shared_ptr<LiveOpsArea> live = weak.lock(); live && followPresence(*live))
            service.pushEvent(QStringLiteral("calls:update"), Json::object());
    });

    // The service is the timer's parent and the context of the connection, so the timer goes away
    // with it and does not call into a service that is gone.
    auto* timer = new QTimer(&service);
    QObject::connect(timer, &QTimer::timeout, &service, [&service, area] {
        // Read before the step, so that a longer history afterwards shows that calls have
        // finished. One event is then sent, with the id of the record at the front, which was
        // added last.
        const size_t records = area->history.size();
        tick(*area);
        // The realtime socket tells the clients; they read again.
        service.pushEvent(QStringLiteral("calls:update"), Json::object());
        if (area->history.size() > records)
            service.pushEvent(QStringLiteral("cdr:new"), Json{{"call_uuid", area->history.front()["call_uuid"]}});
    });
    timer->start(kTickMs);

    // Every route is for signed-in users.
    const auto route = [&service, &state](const char* method, const char* path, auto handler) {
        service.on(method, QString::fromLatin1(path), signedIn(state, handler));
    };
    route("GET", "/api/callcenter/live",
          [area](const RecordedRequest&, const Json&) { return Reply::json(liveAnswer(*area)); });
    route("GET", "/api/dashboard/stats", [area](const RecordedRequest&, const Json&) {
        // The extension count is the client's own: it holds the list.
        return Reply::json(Json{{"activeTenants", 1},
                                {"activeCalls", area->calls.size()},
                                {"watchdog", Json{{"status", "HEALTHY"}, {"checked_at", s(iso(nowSecs()))}}}});
    });
    route("POST", "/api/callcenter/supervisor-action", [area](const RecordedRequest& r, const Json& user) {
        return supervisorAction(*area, user, r.json());
    });
    route("PUT", "/api/callcenter/sla-config", [area](const RecordedRequest& r, const Json& user) {
        if (!isAdmin(user))
            return error(403, QStringLiteral("Only supervisors can change the SLA threshold."));
        // The body is held first: the key's pointer points into it.
        const Json body = r.json();
        const Json* seconds = json::get(body, "threshold_sec");
        const qint64 value = _asInt(seconds, 0);
        // A missing key, a quoted number and a fraction such as 45.5 are refused by type, the rest
        // by range. Both 10 and 1800 are allowed.
        if (!seconds || !seconds->is_number_integer() || value < 10 || value > 1800)
            return error(422, QStringLiteral("Choose a threshold between 10 seconds and 30 minutes."));
        area->slaThresholdSec = int(value);
        return Reply::json(Json{{"ok", true}, {"threshold_sec", value}});
    });
    route("GET", "/api/reports/summary",
          [area](const RecordedRequest&, const Json& user) { return Reply::json(summaryAnswer(*area, user)); });
    route("GET", "/api/mobile/calls/sync", [area](const RecordedRequest& r, const Json& user) {
        // A missing or unreadable limit turns into 0 and is raised to 1; a request for 5000 is cut
        // to 200.
        const int limit = std::clamp(r.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 200);
        return Reply::json(Json{{"calls", recentCalls(*area, user, 366, size_t(limit))}, {"next_cursor", nullptr}});
    });
    route("GET", "/api/cdrs",
          [area](const RecordedRequest&, const Json& user) { return Reply::json(recentCalls(*area, user, 366, 200)); });
    route("GET", "/api/reports/quality", [area](const RecordedRequest&, const Json& user) {
        return Reply::json(qualityAnswer(*area, user, nullptr));
    });
    route("GET", "/api/reports/quality/alerts", [area](const RecordedRequest&, const Json& user) {
        Json alerts = Json::array();
        // Called for the alerts it collects; the figures it returns are not needed here.
        qualityAnswer(*area, user, &alerts);
        return Reply::json(alerts);
    });
    route("GET", "/api/ai-agents/analytics",
          [area](const RecordedRequest&, const Json& user) { return Reply::json(analyticsAnswer(*area, user)); });
}

// Adds the installer by name while the program starts, before main.
const bool registered = registerArea("liveops", install);

} // namespace

} // namespace quorvex::sample
