#pragma once

// The wallboard's rules (fixed, no state): the texts of its pills, tiles, breach lines and
// call cards, the tones of presence, call states, priorities and breach severities, which
// agents a presence filter passes, the number that coaching dials, and the value the SLA
// threshold dialog saves. Table-tested without a window.

#include "models/live_ops_models.h"
#include "models/ops_models.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class LiveOpsRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr int kMinSlaThreshold = 10;
    static constexpr int kMaxSlaThreshold = 1800;

    // The five presence words, in the order the board knows them.
    Q_INVOKABLE static QStringList presenceWords();
    // The presence board's six filter chips: "All", then the presence words.
    Q_INVOKABLE static QStringList filterWords();
    // What the presence sheet offers: every presence word but "Offline".
    Q_INVOKABLE static QStringList sheetChoices();

    // "Available" good, inbound calls info, outbound calls outbound, "Paused" warning,
    // "Offline" plain grey, any other word good.
    Q_INVOKABLE static QColor presenceColor(const QString& status);
    // "WAITING" and "RINGING" warning, any other state good.
    Q_INVOKABLE static QColor callStateTone(const QString& state);
    // Exactly "critical" is critical; every other severity warning.
    Q_INVOKABLE static QColor severityTone(const QString& severity);
    // A priority pill shows only for exactly "VIP" or "HIGH".
    Q_INVOKABLE static bool showsPriority(const QString& priority);

    // "LIVE 5S TELEMETRY" while refreshing, else "REFRESH PAUSED".
    Q_INVOKABLE static QString telemetryPill(bool autoRefresh);
    Q_INVOKABLE static QString watchdogPill(const QString& watchdogStatus);
    Q_INVOKABLE static QString slaPill(qint64 thresholdSec);
    Q_INVOKABLE static QString refreshToggleTip(bool autoRefresh);
    // "Queue SLA Breach (<count> over <threshold>s)".
    Q_INVOKABLE static QString breachHeading(int count, qint64 thresholdSec);
    // "<caller> • <queue> (<wait>s)".
    Q_INVOKABLE static QString breachLine(const quorvex::SlaBreachItem& breach);
    // One decimal and "%".
    Q_INVOKABLE static QString percent(double value);
    // "<inbound> In • <outbound> Out".
    Q_INVOKABLE static QString channelsCaption(int inbound, int outbound);
    // "<count> ACTIVE", "<count> AGENTS".
    Q_INVOKABLE static QString countPill(int count, const QString& noun);

    // "<caller> → <agent>" inbound, "<caller> → <callee>" outbound.
    Q_INVOKABLE static QString callTitle(const quorvex::LiveCallItem& call, bool inbound);
    // "<queue or trunk> • <duration>".
    Q_INVOKABLE static QString callSubtitle(const quorvex::LiveCallItem& call);
    // "<department> • <n> calls today", then " • <target>" when there is one.
    Q_INVOKABLE static QString agentSubtitle(const quorvex::AgentPresence& agent);

    // The presence sheet's title and subtitle.
    Q_INVOKABLE static QString presenceSheetTitle(const quorvex::AgentPresence& agent);
    Q_INVOKABLE static QString presenceSheetSubtitle(const quorvex::AgentPresence& agent);

    // The height of a live call's row (card and gap), with or without the supervisor chips,
    // and of an agent's row: lists of them have rows of one height.
    Q_INVOKABLE static int callRowHeight(bool supervisor) { return supervisor ? 118 : 74; }
    Q_INVOKABLE static int agentRowHeight() { return 74; }

    // "All" passes every agent; any other word the agents whose status is exactly it.
    static bool passesFilter(const QString& status, const QString& filter);
    static QList<AgentPresence> filterAgents(const QList<AgentPresence>& agents, const QString& filter);

    // The number that Coach / Join dials for an agent's text: its first run of the digits
    // 0 to 9 ("Ext 1002 (Desk 2)" gives 1002); empty when it has none ("Unassigned").
    Q_INVOKABLE static QString agentDialNumber(const QString& agent);
    Q_INVOKABLE static QString interceptLabel(const quorvex::LiveCallItem& call);
    Q_INVOKABLE static QString coachLabel(const quorvex::LiveCallItem& call);

    // What the SLA dialog's Save gives for the field's text: the trimmed text as a whole
    // number, or the current threshold when it is none, clamped to 10..1800.
    Q_INVOKABLE static int slaDialogValue(const QString& text, int current);
};

} // namespace quorvex
