#pragma once

// The texts and tones of the reports page, its call history, the recording preview and the
// recording library (fixed rules, no state): durations, money, KPI and quality texts, the
// chart's scale, the call row's texts and the QA pills.

#include "models/comms_models.h"
#include "models/live_ops_models.h"
#include "models/ops_models.h"
#include "models/json.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class ReportsRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `OpsFormat::minutesSeconds` of a length in milliseconds, whole seconds taken.
    Q_INVOKABLE static QString fmtDurationMs(qint64 milliseconds);

    // Money rounded to whole units: "$12", "-$50" (never "$-50"); an amount that rounds to
    // zero reads "$0".
    static QString wholeDollars(double amount);
    // The profit card: "+$50" for a gain, "-$50" for a loss, "+$0" for nothing.
    Q_INVOKABLE static QString profitText(double amount);
    // A call's cost with exactly four decimals: "$0.0293", "$2.0000".
    Q_INVOKABLE static QString costText(double cost);

    // The chart's scale: the largest inbound or outbound count, at least 1.
    static qint64 chartScale(const QList<VolumeBarPoint>& points);
    // A bar's height as a share of the bar area: value / scale held in 0.08..1.
    Q_INVOKABLE static double barFraction(qint64 value, qint64 scale);

    // A leaderboard row: "<name> (Ext <ext>)", "<in> In • <out> Out • ACD 01:15", "SLA 96.5%".
    Q_INVOKABLE static QString leaderTitle(const quorvex::AgentLeaderboardEntry& entry);
    Q_INVOKABLE static QString leaderSubtitle(const quorvex::AgentLeaderboardEntry& entry);
    Q_INVOKABLE static QString slaText(const quorvex::AgentLeaderboardEntry& entry);

    // The voice-quality card: the MOS tone (a missing average counts as 4.2) and pill.
    static QColor mosTone(std::optional<double> avgMos);
    static QString mosText(std::optional<double> avgMos);
    static QColor lossTone(double lossPct);
    static QColor jitterTone(double jitterMs);
    static QColor poorCallsTone(qint64 poorCalls);
    // A sentiment count's pill tone: the word exactly as stored.
    static QColor sentimentCountTone(const QString& word);

    // The call history. The other party: the caller of an inbound call, else the callee.
    Q_INVOKABLE static QString otherParty(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString cdrTitle(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QString cdrSubtitle(const quorvex::CdrRecord& record);
    Q_INVOKABLE static QColor dispositionTone(const QString& disposition);
    // "all" keeps every record, else the direction must equal the filter exactly.
    static bool matchesDirection(const CdrRecord& record, const QString& filter);
    // The records the filter keeps, in their order.
    static QList<CdrRecord> filterByDirection(const QList<CdrRecord>& records, const QString& filter);

    // The AI summary sheet, from the answer (none while awaited or on failure).
    static QString summarySentiment(const std::optional<Json>& answer);
    static QString summaryText(const std::optional<Json>& answer, const CdrRecord& record);
    static QStringList summaryNextSteps(const std::optional<Json>& answer);

    // The recording library: the QA pill, the sentiment tone (case ignored) and the
    // direction icon ("inbound" exactly is a received call).
    Q_INVOKABLE static QString qaPillText(const QVariant& score);
    Q_INVOKABLE static QColor qaScoreTone(const QVariant& score);
    Q_INVOKABLE static QColor sentimentColor(const QVariant& sentiment);
    Q_INVOKABLE static bool receivedCall(const QString& direction);
    // The playback speeds: 1.0 -> 1.5 -> 2.0 -> 1.0, and the chip's "1.5x".
    static double nextSpeed(double speed);
    Q_INVOKABLE static QString speedLabel(double speed);
};

} // namespace quorvex
