/*
 * Words and colours the figures of the reports and recording screens, working from its arguments
 * without keeping anything between calls. Money goes through one rounding step that the profit
 * text builds on, and bar heights depend on a scale computed beforehand over the whole series. The
 * AI summary helpers accept a missing or partial answer and fall back to the call record or to
 * fixed defaults. Tones come from thresholds or exact words, with the last return taking whatever
 * matched nothing.
 */
#include "screens/ops/reports_rules.h"

#include "screens/ops/ops_format.h"
#include "theme/pbx_palette.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace quorvex {

QString ReportsRules::fmtDurationMs(qint64 milliseconds)
{
    // Integer division drops the remainder, so 1999 ms counts as 1 second.
    return OpsFormat::minutesSeconds(milliseconds / 1000);
}

QString ReportsRules::wholeDollars(double amount)
{
    // Rounding NaN or infinity to an integer has no defined result, so they are turned away first.
    if (!std::isfinite(amount))
        return QStringLiteral("$0");
    // Halves round away from zero: 12.5 gives 13, -12.5 gives -13, and -0.4 gives a plain 0
    // without a sign.
    const qint64 rounded = std::llround(amount);
    if (rounded < 0)
        return QStringLiteral("-$") + QString::number(-rounded);
    return QStringLiteral("$") + QString::number(rounded);
}

QString ReportsRules::profitText(double amount)
{
    // The sign is read from the rounded text, not from the amount: -0.4 becomes "$0" and so "+$0",
    // while -0.6 becomes "-$1" and stays as it is.
    const QString text = wholeDollars(amount);
    // A loss carries its own sign; a gain (or nothing) gets the plus.
    return text.startsWith(QLatin1Char('-')) ? text : QStringLiteral("+") + text;
}

QString ReportsRules::costText(double cost)
{
    // A cost that is not finite is shown as "$0.0000" instead of "nan" or "inf".
    return QStringLiteral("$") + QString::number(std::isfinite(cost) ? cost : 0.0, 'f', 4);
}

qint64 ReportsRules::chartScale(const QList<VolumeBarPoint>& points)
{
    // Starting at 1 keeps the scale usable as a divisor when the list is empty or every count is
    // zero.
    qint64 scale = 1;
    for (const VolumeBarPoint& p : points)
        scale = std::max({scale, p.inbound, p.outbound});
    return scale;
}

double ReportsRules::barFraction(qint64 value, qint64 scale)
{
    // The scale is held to at least 1 here too, because QML can pass a value that did not come
    // from chartScale.
    const double fraction = double(value) / double(std::max<qint64>(1, scale));
    // The floor keeps a stub of a bar visible for small counts: on a scale of 40, a count of 10
    // gives 0.25, while 3 (0.075) and 0 both give 0.08.
    return std::clamp(fraction, 0.08, 1.0);
}

QString ReportsRules::leaderTitle(const AgentLeaderboardEntry& entry)
{
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // an agent's name is left alone.
    return QStringLiteral("%1 (Ext %2)").arg(entry.agentName, entry.extensionNumber);
}

QString ReportsRules::leaderSubtitle(const AgentLeaderboardEntry& entry)
{
    return QStringLiteral("%1 In • %2 Out • ACD %3")
        .arg(entry.inboundAnswered)
        .arg(entry.outboundConnected)
        .arg(OpsFormat::minutesSeconds(entry.avgTalkSec));
}

QString ReportsRules::slaText(const AgentLeaderboardEntry& entry)
{
    return QStringLiteral("SLA ") + QString::number(entry.slaPct, 'f', 1) + QLatin1Char('%');
}

QColor ReportsRules::mosTone(std::optional<double> avgMos)
{
    // With no average the assumed 4.2 passes the first threshold, so the pill reading "NO SAMPLES"
    // gets the good tone.
    const double mos = avgMos.value_or(4.2);
    if (mos >= 4.0)
        return StatusTone::good();
    if (mos >= 3.5)
        return StatusTone::warning();
    return StatusTone::critical();
}

QString ReportsRules::mosText(std::optional<double> avgMos)
{
    if (!avgMos)
        return QStringLiteral("NO SAMPLES");
    return QStringLiteral("MOS ") + QString::number(*avgMos, 'f', 2);
}

QColor ReportsRules::lossTone(double lossPct)
{
    // The limit itself counts as bad: 3.0 is critical, 2.9 is good.
    return lossPct >= 3.0 ? StatusTone::critical() : StatusTone::good();
}

QColor ReportsRules::jitterTone(double jitterMs)
{
    return jitterMs >= 30.0 ? StatusTone::warning() : StatusTone::outbound();
}

QColor ReportsRules::poorCallsTone(qint64 poorCalls)
{
    return poorCalls >= 1 ? StatusTone::critical() : StatusTone::good();
}

QColor ReportsRules::sentimentCountTone(const QString& word)
{
    // The comparison is case-sensitive, so callers must pass the stored word before any
    // upper-casing for display.
    if (word == QLatin1String("positive"))
        return StatusTone::good();
    if (word == QLatin1String("escalated") || word == QLatin1String("negative"))
        return StatusTone::critical();
    return StatusTone::info();
}

QString ReportsRules::otherParty(const CdrRecord& record)
{
    return record.direction == QLatin1String("inbound") ? record.callerId : record.calleeId;
}

QString ReportsRules::cdrTitle(const CdrRecord& record)
{
    const QString numbers = record.callerId + QStringLiteral(" → ") + record.calleeId;
    if (record.crmContactName.isEmpty())
        return numbers;
    return record.crmContactName + QStringLiteral(" (") + numbers + QLatin1Char(')');
}

QString ReportsRules::cdrSubtitle(const CdrRecord& record)
{
    // The CRM's company wins; the record's own company name is used only when the CRM has none.
    QString text = record.crmCompany.isEmpty() ? record.companyName : record.crmCompany;
    text += QStringLiteral(" • ") + OpsFormat::minutesSeconds(record.billableSec) + QStringLiteral(" • ") + costText(record.cost);
    if (record.noteCount >= 1)
        text += QStringLiteral(" • %1 notes").arg(record.noteCount);
    return text;
}

QColor ReportsRules::dispositionTone(const QString& disposition)
{
    // "NO_ANSWER" also contains "ANSWER", so the second test is needed to keep unanswered calls
    // out of the good tone and let them reach the warning below.
    if (disposition.contains(QLatin1String("ANSWER")) && !disposition.contains(QLatin1String("NO")))
        return StatusTone::good();
    if (disposition.contains(QLatin1String("NO_ANSWER")) || disposition.contains(QLatin1String("BUSY")))
        return StatusTone::warning();
    return StatusTone::critical();
}

bool ReportsRules::matchesDirection(const CdrRecord& record, const QString& filter)
{
    return filter == QLatin1String("all") || record.direction == filter;
}

QList<CdrRecord> ReportsRules::filterByDirection(const QList<CdrRecord>& records, const QString& filter)
{
    if (filter == QLatin1String("all"))
        return records; // shared, not copied
    QList<CdrRecord> kept;
    // Room for the full list is an upper bound, which avoids regrowing while appending.
    kept.reserve(records.size());
    for (const CdrRecord& record : records)
        if (record.direction == filter)
            kept.append(record);
    return kept;
}

QString ReportsRules::summarySentiment(const std::optional<Json>& answer)
{
    const Json* sentiment = answer ? json::get(*answer, "sentiment") : nullptr;
    // A JSON null is treated like a missing key, so it never reaches the text conversion.
    if (!sentiment || sentiment->is_null())
        return QStringLiteral("NEUTRAL");
    return json::textForm(*sentiment).toUpper();
}

QString ReportsRules::summaryText(const std::optional<Json>& answer, const CdrRecord& record)
{
    if (answer) {
        // The order is the preference: "analysis" is tried only when "summary" is absent or null.
        for (const char* key : {"summary", "analysis"}) {
            const Json* value = json::get(*answer, key);
            if (value && !value->is_null())
                return json::textForm(*value);
        }
    }
    // Reached without an answer, and also when an answer has neither text, so the sheet still has
    // a sentence built from the call itself.
    return QStringLiteral("AI call disposition: %1 (%2).").arg(record.disposition, OpsFormat::minutesSeconds(record.billableSec));
}

QStringList ReportsRules::summaryNextSteps(const std::optional<Json>& answer)
{
    QStringList steps;
    const Json* items = answer ? json::get(*answer, "action_items") : nullptr;
    // Anything but an array gives no steps, so a lone string or object is not listed as items.
    if (!items || !items->is_array())
        return steps;
    for (const Json& item : *items)
        steps.append(QStringLiteral("• ") + json::textForm(item));
    return steps;
}

QString ReportsRules::qaPillText(const QVariant& score)
{
    // A missing score is kept apart from a score of zero, which reads "QA 0/100".
    if (!score.isValid() || score.isNull())
        return QStringLiteral("NOT SCORED");
    return QStringLiteral("QA %1/100").arg(score.toLongLong());
}

QColor ReportsRules::qaScoreTone(const QVariant& score)
{
    // Not scored yet is a warning, not critical, since converting the empty value would otherwise
    // give 0 and the worst tone.
    if (!score.isValid() || score.isNull())
        return StatusTone::warning();
    const qint64 s = score.toLongLong();
    if (s >= 85)
        return StatusTone::good();
    if (s >= 65)
        return StatusTone::warning();
    return StatusTone::critical();
}

QColor ReportsRules::sentimentColor(const QVariant& sentiment)
{
    // A missing sentiment becomes an empty word, which matches neither test and ends in the info
    // tone.
    const QString word = sentiment.isValid() && !sentiment.isNull() ? sentiment.toString().toLower() : QString();
    if (word == QLatin1String("positive"))
        return StatusTone::good();
    if (word == QLatin1String("negative"))
        return StatusTone::critical();
    return StatusTone::info();
}

bool ReportsRules::receivedCall(const QString& direction)
{
    return direction == QLatin1String("inbound");
}

double ReportsRules::nextSpeed(double speed)
{
    // The fuzzy comparison tolerates tiny floating-point differences; 2.0 and any speed outside
    // the cycle return to 1.0.
    if (qFuzzyCompare(speed, 1.0))
        return 1.5;
    if (qFuzzyCompare(speed, 1.5))
        return 2.0;
    return 1.0;
}

QString ReportsRules::speedLabel(double speed)
{
    return QString::number(speed, 'f', 1) + QLatin1Char('x');
}

} // namespace quorvex
