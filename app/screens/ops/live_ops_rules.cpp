/*
 * Turns live call, agent and queue values into the words, colours and labels of the live
 * operations screen, and reads back two kinds of text: an agent label into a number to dial, and a
 * typed SLA threshold into a bounded value. Nothing is kept between calls. The presence words at
 * the top are shared by the lists, the colours and the filter, which compare them exactly, case
 * included, so a changed spelling must match the statuses that the agent records carry.
 */
#include "screens/ops/live_ops_rules.h"

#include "screens/ops/ops_format.h"
#include "theme/pbx_palette.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvex {

namespace {

const QString kAll = QStringLiteral("All");
const QString kAvailable = QStringLiteral("Available");
const QString kInbound = QStringLiteral("On Call (Inbound)");
const QString kOutbound = QStringLiteral("On Call (Outbound)");
const QString kPaused = QStringLiteral("Paused");
const QString kOffline = QStringLiteral("Offline");
const QString kDot = QStringLiteral(" \u2022 ");

} // namespace

QStringList LiveOpsRules::presenceWords() { return {kAvailable, kInbound, kOutbound, kPaused, kOffline}; }

QStringList LiveOpsRules::filterWords() { return QStringList{kAll} + presenceWords(); }

// Offline can be filtered for but is not offered as a choice here.
QStringList LiveOpsRules::sheetChoices() { return {kAvailable, kInbound, kOutbound, kPaused}; }

// Available has no branch of its own: it takes the good tone at the end, as does a word not listed
// here.
QColor LiveOpsRules::presenceColor(const QString& status)
{
    if (status == kInbound)
        return StatusTone::info();
    if (status == kOutbound)
        return StatusTone::outbound();
    if (status == kPaused)
        return StatusTone::warning();
    // fromRgb ignores the alpha byte and makes the colour opaque; this value's alpha byte is zero.
    if (status == kOffline)
        return QColor::fromRgb(0x9E9E9E);
    return StatusTone::good();
}

QColor LiveOpsRules::callStateTone(const QString& state)
{
    if (state == QLatin1String("WAITING") || state == QLatin1String("RINGING"))
        return StatusTone::warning();
    return StatusTone::good();
}

QColor LiveOpsRules::severityTone(const QString& severity)
{
    // Any severity but "critical", an empty one included, shows as a warning.
    return severity == QLatin1String("critical") ? StatusTone::critical() : StatusTone::warning();
}

bool LiveOpsRules::showsPriority(const QString& priority)
{
    return priority == QLatin1String("VIP") || priority == QLatin1String("HIGH");
}

QString LiveOpsRules::telemetryPill(bool autoRefresh)
{
    return autoRefresh ? QStringLiteral("LIVE 5S TELEMETRY") : QStringLiteral("REFRESH PAUSED");
}

QString LiveOpsRules::watchdogPill(const QString& watchdogStatus) { return QStringLiteral("FS ") + watchdogStatus; }

QString LiveOpsRules::slaPill(qint64 thresholdSec)
{
    return QStringLiteral("SLA \u2264 %1s \u270E").arg(thresholdSec);
}

QString LiveOpsRules::refreshToggleTip(bool autoRefresh)
{
    return autoRefresh ? QStringLiteral("Pause 5s Auto-Refresh") : QStringLiteral("Resume 5s Auto-Refresh");
}

QString LiveOpsRules::breachHeading(int count, qint64 thresholdSec)
{
    return QStringLiteral("Queue SLA Breach (%1 over %2s)").arg(count).arg(thresholdSec);
}

QString LiveOpsRules::breachLine(const SlaBreachItem& breach)
{
    // arg() binds to the last literal alone, so a "%1" inside a caller or queue name stays as it
    // is.
    return breach.caller + kDot + breach.queue + QStringLiteral(" (%1s)").arg(breach.waitSec);
}

QString LiveOpsRules::percent(double value) { return QString::number(value, 'f', 1) + QLatin1Char('%'); }

QString LiveOpsRules::channelsCaption(int inbound, int outbound)
{
    return QStringLiteral("%1 In").arg(inbound) + kDot + QStringLiteral("%1 Out").arg(outbound);
}

QString LiveOpsRules::countPill(int count, const QString& noun) { return QString::number(count) + QLatin1Char(' ') + noun; }

QString LiveOpsRules::callTitle(const LiveCallItem& call, bool inbound)
{
    // An inbound call points to the agent who takes it, any other to the number or name called.
    return call.caller + QStringLiteral(" \u2192 ") + (inbound ? call.agent : call.callee);
}

QString LiveOpsRules::callSubtitle(const LiveCallItem& call)
{
    return call.queueOrTrunk + kDot + OpsFormat::minutesSeconds(call.durationSec);
}

QString LiveOpsRules::agentSubtitle(const AgentPresence& agent)
{
    QString text = agent.department + kDot + QStringLiteral("%1 calls today").arg(agent.callsHandled);
    // Without a target the separator is left out too, so the line never ends in a dangling dot.
    if (!agent.activeTarget.isEmpty())
        text += kDot + agent.activeTarget;
    return text;
}

QString LiveOpsRules::presenceSheetTitle(const AgentPresence& agent)
{
    return QStringLiteral("Update Agent Presence") + kDot + QStringLiteral("Ext ") + agent.extension;
}

QString LiveOpsRules::presenceSheetSubtitle(const AgentPresence& agent) { return agent.name + kDot + agent.department; }

bool LiveOpsRules::passesFilter(const QString& status, const QString& filter)
{
    return filter == kAll || status == filter;
}

// Applies the same test as passesFilter to a whole list and keeps the agents' order; "All" returns
// the list without walking it.
QList<AgentPresence> LiveOpsRules::filterAgents(const QList<AgentPresence>& agents, const QString& filter)
{
    if (filter == kAll)
        return agents;
    QList<AgentPresence> out;
    for (const AgentPresence& agent : agents)
        if (agent.status == filter)
            out.append(agent);
    return out;
}

// Takes the first run of ASCII digits: "Ext 104 (Desk 2)" gives "104". A label without digits
// leaves both iterators at the end and gives an empty string, which callers must expect.
QString LiveOpsRules::agentDialNumber(const QString& agent)
{
    // Only the first run: a label's other numbers ("Desk 2") are not part of the extension.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto begin = std::find_if(agent.cbegin(), agent.cend(), isDigit);
    const auto end = std::find_if_not(begin, agent.cend(), isDigit);
    return QString(begin, end - begin);
}

QString LiveOpsRules::interceptLabel(const LiveCallItem& call) { return QStringLiteral("Intercept ") + call.queueOrTrunk; }

QString LiveOpsRules::coachLabel(const LiveCallItem& call) { return QStringLiteral("Barge / Coach ") + call.agent; }

// Reads the typed threshold and always returns a value within kMinSlaThreshold and
// kMaxSlaThreshold. Text that is not a whole number, such as "", "abc" or "12.5", falls back to
// `current`, which is clamped as well.
int LiveOpsRules::slaDialogValue(const QString& text, int current)
{
    const QString trimmed = text.trimmed();
    bool whole = false;
    // Parsed as 64 bits so that a number too large for int is still read and then clamped, not
    // wrapped by the cast at the end.
    qint64 value = trimmed.toLongLong(&whole);
    if (!whole) {
        // A whole number too long for 64 bits is still one: it lies beyond either end.
        static const QRegularExpression kDigits(QStringLiteral("^[+-]?[0-9]+$"));
        // toLongLong fails alike for overflow and for non-numbers; the pattern tells them apart.
        // Twenty-five nines go to the maximum, the same with a "-" to the minimum.
        if (kDigits.match(trimmed).hasMatch())
            value = trimmed.startsWith(QLatin1Char('-')) ? kMinSlaThreshold : kMaxSlaThreshold;
        else
            value = current;
    }
    // Clamping precedes the narrowing to int, so the cast only sees a value between the two
    // limits.
    return int(std::clamp<qint64>(value, kMinSlaThreshold, kMaxSlaThreshold));
}

} // namespace quorvex
