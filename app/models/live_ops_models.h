#pragma once

// What the wallboard and the reports screen show as a whole: the live-operations snapshot
// and the reports summary with its volume bars and agent leaderboard. Immutable values,
// replaced whole; read leniently (never fails): for every value the first key of its
// alias chain that is present and not null is taken, so a key present with null falls
// through to the next. Lists are read only from a JSON array, its object elements alone.

#include "models/json.h"
#include "models/ops_models.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

// One bar of the call-volume chart.
class VolumeBarPoint {
    Q_GADGET
    QML_VALUE_TYPE(volumeBarPoint)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(qint64 inbound MEMBER inbound CONSTANT)
    Q_PROPERTY(qint64 outbound MEMBER outbound CONSTANT)
public:
    QString label;
    qint64 inbound = 0;
    qint64 outbound = 0;

    static VolumeBarPoint fromJson(const Json& json);
    bool operator==(const VolumeBarPoint&) const = default;
};

// One row of the agent leaderboard.
class AgentLeaderboardEntry {
    Q_GADGET
    QML_VALUE_TYPE(agentLeaderboardEntry)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString agentName MEMBER agentName CONSTANT)
    Q_PROPERTY(qint64 inboundAnswered MEMBER inboundAnswered CONSTANT)
    Q_PROPERTY(qint64 outboundConnected MEMBER outboundConnected CONSTANT)
    Q_PROPERTY(qint64 avgTalkSec MEMBER avgTalkSec CONSTANT)
    Q_PROPERTY(double slaPct MEMBER slaPct CONSTANT)
public:
    QString extensionNumber;
    QString agentName;
    qint64 inboundAnswered = 0;
    qint64 outboundConnected = 0;
    qint64 avgTalkSec = 0;
    double slaPct = 0;

    static AgentLeaderboardEntry fromJson(const Json& json);
    bool operator==(const AgentLeaderboardEntry&) const = default;
};

// The reports summary. Default-constructed it is the empty summary: all numbers 0, no bars,
// no leaderboard. The two lists reach QML through the screen's list models.
class ReportsSummary {
    Q_GADGET
    QML_VALUE_TYPE(reportsSummary)
    Q_PROPERTY(double asrPct MEMBER asrPct CONSTANT)
    Q_PROPERTY(qint64 acdSec MEMBER acdSec CONSTANT)
    Q_PROPERTY(double netCarrierProfit MEMBER netCarrierProfit CONSTANT)
    Q_PROPERTY(double totalCarrierSpend MEMBER totalCarrierSpend CONSTANT)
    Q_PROPERTY(qint64 totalInboundCalls MEMBER totalInboundCalls CONSTANT)
    Q_PROPERTY(qint64 totalOutboundCalls MEMBER totalOutboundCalls CONSTANT)
    Q_PROPERTY(qint64 totalBillableMinutes MEMBER totalBillableMinutes CONSTANT)
public:
    double asrPct = 0;
    qint64 acdSec = 0;
    double netCarrierProfit = 0;
    double totalCarrierSpend = 0;
    qint64 totalInboundCalls = 0;
    qint64 totalOutboundCalls = 0;
    qint64 totalBillableMinutes = 0;
    QList<VolumeBarPoint> volumeSeries;
    QList<AgentLeaderboardEntry> agentLeaderboard;

    // The object of "/api/reports/summary".
    static ReportsSummary fromJson(const Json& json);
    bool operator==(const ReportsSummary&) const = default;
};

// The live-operations snapshot: SLA figures, the service's watchdog, the calls waiting and
// talking, the agents. The lists reach QML through the screen's list models.
class LiveOpsSnapshot {
    Q_GADGET
    QML_VALUE_TYPE(liveOpsSnapshot)
    Q_PROPERTY(double slaPct MEMBER slaPct CONSTANT)
    Q_PROPERTY(double asrPct MEMBER asrPct CONSTANT)
    Q_PROPERTY(qint64 avgQueueWaitSec MEMBER avgQueueWaitSec CONSTANT)
    Q_PROPERTY(qint64 slaThresholdSec MEMBER slaThresholdSec CONSTANT)
    Q_PROPERTY(qint64 activeTenants MEMBER activeTenants CONSTANT)
    Q_PROPERTY(qint64 totalExtensions MEMBER totalExtensions CONSTANT)
    Q_PROPERTY(QString watchdogStatus MEMBER watchdogStatus CONSTANT)
public:
    double slaPct = 100;
    double asrPct = 100;
    qint64 avgQueueWaitSec = 0;
    qint64 slaThresholdSec = 60;
    QList<SlaBreachItem> slaBreaches;
    qint64 activeTenants = 0;
    qint64 totalExtensions = 0;
    QString watchdogStatus = QStringLiteral("UNKNOWN");
    QList<LiveCallItem> inboundCalls;
    QList<LiveCallItem> outboundCalls;
    QList<AgentPresence> agents;

    // `live` is the object of "/api/callcenter/live", `stats` the one of
    // "/api/dashboard/stats"; a missing one (nullptr) gives every value of it its default.
    // The tenant and extension counts default to what the controller holds.
    static LiveOpsSnapshot fromJson(const Json* live, const Json* stats, qint64 tenantsHeld, qint64 extensionsHeld);
    // What the wallboard shows before the first snapshot arrives.
    static LiveOpsSnapshot placeholder(qint64 tenantsHeld, qint64 extensionsHeld);

    bool operator==(const LiveOpsSnapshot&) const = default;
};

} // namespace quorvex
