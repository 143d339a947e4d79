/*
 * Gives QML read-only views of service data as value types, each built by a static fromJson. Their
 * properties are CONSTANT, so a binding sees new data only when a whole new value replaces the old
 * one, not when a member changes. Plain members are exposed directly, while optionals and count
 * maps pass through getters that turn them into QVariant forms. Ratios and limit checks are worked
 * out from the stored members on each read, so they cannot drift from them. The defaulted
 * comparisons cover all members, so a field added later takes part without further work.
 */
#pragma once

// Live operations, reports, call quality and billing records. Immutable values, read
// leniently from the service's JSON (never fails) or built whole by the controller.

#include "models/json.h"
#include "models/record_readers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AgentPresence {
    Q_GADGET
    QML_VALUE_TYPE(agentPresence)
    Q_PROPERTY(QString extension MEMBER extension CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString department MEMBER department CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString activeTarget MEMBER activeTarget CONSTANT)
    Q_PROPERTY(qint64 callsHandled MEMBER callsHandled CONSTANT)
    Q_PROPERTY(qint64 stateDurationSec MEMBER stateDurationSec CONSTANT)
public:
    QString extension;
    QString name;
    QString department;
    // One of "On Call (Inbound)", "On Call (Outbound)", "Offline", "Paused", "Available".
    QString status;
    QString activeTarget;
    // The initial values here and below belong to a default-constructed record: one filled by hand
    // reads 14 calls and 42 seconds until both are set.
    qint64 callsHandled = 14;
    qint64 stateDurationSec = 42;

    static AgentPresence fromJson(const Json& json);
    // Being const, it leaves the receiver as it was, so the result has to be used. The parameters
    // hide the members of the same names: inside the body, a bare status is the argument, and the
    // old value needs this->status.
    AgentPresence copyWith(const QString& status, const QString& activeTarget) const;
    // The running time counts too: snapshots of one agent at 42 and 43 seconds are unequal even if
    // nothing else changed.
    bool operator==(const AgentPresence&) const = default;
};

// Two readings of one call, at 18 and then 19 seconds, compare unequal, so whole-value equality
// cannot answer whether they are the same call; compare uuid for that.
class LiveCallItem {
    Q_GADGET
    QML_VALUE_TYPE(liveCallItem)
    Q_PROPERTY(QString uuid MEMBER uuid CONSTANT)
    Q_PROPERTY(QString caller MEMBER caller CONSTANT)
    Q_PROPERTY(QString callee MEMBER callee CONSTANT)
    Q_PROPERTY(QString queueOrTrunk MEMBER queueOrTrunk CONSTANT)
    Q_PROPERTY(QString agent MEMBER agent CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(qint64 durationSec MEMBER durationSec CONSTANT)
    Q_PROPERTY(QString priority MEMBER priority CONSTANT)
public:
    QString uuid;
    QString caller;
    QString callee;
    QString queueOrTrunk;
    QString agent;
    QString state;
    qint64 durationSec = 18;
    QString priority;

    // `direction` names the list the call came in ("inbound" or "outbound"); it only picks a fallback.
    static LiveCallItem fromJson(const Json& json, const QString& direction);
    bool operator==(const LiveCallItem&) const = default;
};

// Carries no id, so two entries with the same caller, queue, wait and severity are equal and
// cannot be told apart.
class SlaBreachItem {
    Q_GADGET
    QML_VALUE_TYPE(slaBreachItem)
    Q_PROPERTY(QString caller MEMBER caller CONSTANT)
    Q_PROPERTY(QString queue MEMBER queue CONSTANT)
    Q_PROPERTY(qint64 waitSec MEMBER waitSec CONSTANT)
    Q_PROPERTY(QString severity MEMBER severity CONSTANT)
public:
    QString caller;
    QString queue;
    qint64 waitSec = 0;
    QString severity;

    static SlaBreachItem fromJson(const Json& json);
    bool operator==(const SlaBreachItem&) const = default;
};

class CdrRecord {
    Q_GADGET
    QML_VALUE_TYPE(cdrRecord)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
    Q_PROPERTY(QString callerId MEMBER callerId CONSTANT)
    Q_PROPERTY(QString calleeId MEMBER calleeId CONSTANT)
    Q_PROPERTY(qint64 durationSec MEMBER durationSec CONSTANT)
    Q_PROPERTY(qint64 billableSec MEMBER billableSec CONSTANT)
    Q_PROPERTY(double cost MEMBER cost CONSTANT)
    Q_PROPERTY(QString disposition MEMBER disposition CONSTANT)
    Q_PROPERTY(QString hangupCause MEMBER hangupCause CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString crmContactName MEMBER crmContactName CONSTANT)
    Q_PROPERTY(QString crmCompany MEMBER crmCompany CONSTANT)
    Q_PROPERTY(qint64 noteCount MEMBER noteCount CONSTANT)
    Q_PROPERTY(bool hasRecording MEMBER hasRecording CONSTANT)
public:
    QString id;
    QString direction;
    QString callerId;
    QString calleeId;
    qint64 durationSec = 94;
    qint64 billableSec = 88;
    // Held as a double and compared exactly by operator==, so a sum that differs in its last bit
    // makes two records unequal.
    double cost = 0.0293;
    QString disposition;
    QString hangupCause;
    QString companyName;
    // Kept as text; nothing in this type checks that it is a date, so code that sorts or formats
    // by time must parse it and cope with an empty string.
    QString createdAt;
    QString crmContactName;
    QString crmCompany;
    qint64 noteCount = 0;
    bool hasRecording = false;

    static CdrRecord fromJson(const Json& json);
    bool operator==(const CdrRecord&) const = default;
};

class CallQualityReport {
    Q_GADGET
    QML_VALUE_TYPE(callQualityReport)
    Q_PROPERTY(qint64 days MEMBER days CONSTANT)
    Q_PROPERTY(qint64 measured MEMBER measured CONSTANT)
    // The three averages are undefined in QML when the service has none.
    Q_PROPERTY(QVariant avgMos READ avgMosValue CONSTANT)
    Q_PROPERTY(QVariant avgLossPct READ avgLossPctValue CONSTANT)
    Q_PROPERTY(QVariant avgJitterMs READ avgJitterMsValue CONSTANT)
    Q_PROPERTY(qint64 poorCalls MEMBER poorCalls CONSTANT)
    Q_PROPERTY(qint64 alertCount MEMBER alertCount CONSTANT)
public:
    qint64 days = 14;
    qint64 measured = 0;
    // Optional keeps "no average" apart from a true zero: a loss of 0 percent is a measured
    // result, while an empty value means there is nothing to show.
    std::optional<double> avgMos;
    std::optional<double> avgLossPct;
    std::optional<double> avgJitterMs;
    qint64 poorCalls = 0;
    qint64 alertCount = 0;

    // The alert count arrives beside the JSON, so the caller needs it in hand before building the
    // report; the members are not meant to be patched afterwards.
    static CallQualityReport fromJson(const Json& json, qint64 alertCount);

    // These three getters exist because a MEMBER property would hand QML a std::optional, which it
    // cannot use as a number. A stored 0.0 still arrives as the number 0, so test for undefined
    // rather than for falsehood.
    QVariant avgMosValue() const { return records::toVariant(avgMos); }
    QVariant avgLossPctValue() const { return records::toVariant(avgLossPct); }
    QVariant avgJitterMsValue() const { return records::toVariant(avgJitterMs); }
    bool operator==(const CallQualityReport&) const = default;
};

class MultilingualAnalyticsSummary {
    Q_GADGET
    QML_VALUE_TYPE(multilingualAnalyticsSummary)
    Q_PROPERTY(qint64 totalCalls MEMBER totalCalls CONSTANT)
    Q_PROPERTY(qint64 escalatedCount MEMBER escalatedCount CONSTANT)
    Q_PROPERTY(qint64 crmLoggedCount MEMBER crmLoggedCount CONSTANT)
    // In the service's order, as [{key, value}].
    Q_PROPERTY(QVariantList sentimentCounts READ sentimentCountList CONSTANT)
    Q_PROPERTY(QVariantList languageCounts READ languageCountList CONSTANT)
public:
    qint64 totalCalls = 0;
    qint64 escalatedCount = 0;
    qint64 crmLoggedCount = 0;
    CountMap sentimentCounts;
    CountMap languageCounts;

    static MultilingualAnalyticsSummary fromJson(const Json& json);

    // Converts the map on each property read, so QML that loops over the entries does better to
    // keep the list in a local variable.
    QVariantList sentimentCountList() const { return sentimentCounts.toVariantList(); }
    QVariantList languageCountList() const { return languageCounts.toVariantList(); }
    bool operator==(const MultilingualAnalyticsSummary&) const = default;
};

class PlanUsage {
    Q_GADGET
    QML_VALUE_TYPE(planUsage)
    Q_PROPERTY(QString packageName MEMBER packageName CONSTANT)
    Q_PROPERTY(qint64 extensionsUsed MEMBER extensionsUsed CONSTANT)
    Q_PROPERTY(QVariant maxExtensions READ maxExtensionsValue CONSTANT)
    Q_PROPERTY(bool canChange MEMBER canChange CONSTANT)
    Q_PROPERTY(double usedFraction READ usedFraction CONSTANT)
    Q_PROPERTY(bool nearLimit READ nearLimit CONSTANT)
public:
    QString packageName;
    qint64 extensionsUsed = 0;
    // Empty means the package sets no limit. usedFraction is then 0 and nearLimit false, however
    // many extensions are in use.
    std::optional<qint64> maxExtensions;
    bool canChange = false;

    static PlanUsage fromJson(const Json& json);

    // Share of the package's extensions in use, 0..1 (0 without a limit).
    double usedFraction() const;
    // With a limit of 20, 17 extensions give 0.85 and false, 19 give 0.95 and true. The fraction
    // stops at 1, so 25 of 20 looks the same as full; compare the two counts to detect an overrun.
    bool nearLimit() const { return usedFraction() >= 0.9; }
    QVariant maxExtensionsValue() const { return records::toVariant(maxExtensions); }
    bool operator==(const PlanUsage&) const = default;
};

class TenantBilling {
    Q_GADGET
    QML_VALUE_TYPE(tenantBilling)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(QString domain MEMBER domain CONSTANT)
    Q_PROPERTY(QString billingMode MEMBER billingMode CONSTANT)
    Q_PROPERTY(double walletBalance MEMBER walletBalance CONSTANT)
    Q_PROPERTY(double monthlyBudgetLimit MEMBER monthlyBudgetLimit CONSTANT)
    Q_PROPERTY(double currentMonthSpend MEMBER currentMonthSpend CONSTANT)
    Q_PROPERTY(double creditLimit MEMBER creditLimit CONSTANT)
    Q_PROPERTY(double dailySpendLimit MEMBER dailySpendLimit CONSTANT)
    Q_PROPERTY(double currentDaySpend MEMBER currentDaySpend CONSTANT)
    Q_PROPERTY(qint64 extensionCount MEMBER extensionCount CONSTANT)
    Q_PROPERTY(qint64 callCount MEMBER callCount CONSTANT)
    Q_PROPERTY(QString currency MEMBER currency CONSTANT)
    Q_PROPERTY(double budgetUsageRatio READ budgetUsageRatio CONSTANT)
public:
    QString id;
    QString companyName;
    QString domain;
    QString billingMode; // "postpaid" or "prepaid"
    double walletBalance = 240;
    // Zero stands for no budget. With a limit of 200, a spend of 300 gives a budgetUsageRatio of
    // 1.5, and so does 500 because of the cap, so take the size of an overrun from the two
    // amounts.
    double monthlyBudgetLimit = 0;
    double currentMonthSpend = 0;
    double creditLimit = 0;
    double dailySpendLimit = 0;
    double currentDaySpend = 28.4;
    qint64 extensionCount = 6;
    qint64 callCount = 128;
    QString currency;

    // `position` is the object's index in the service's list (from 0); several fallbacks depend on it.
    static TenantBilling fromJson(const Json& json, qint64 position);

    // Month spend over the monthly budget, 0..1.5 (0 without a budget).
    double budgetUsageRatio() const;
    // The list position given to fromJson is not kept, yet it can shape the fallbacks: the same
    // incomplete object read at another index may compare unequal.
    bool operator==(const TenantBilling&) const = default;
};

// Has neither id nor time. Two entries for one tenant with equal amount and description differ
// only if balanceAfter or the company name does.
class WalletTransaction {
    Q_GADGET
    QML_VALUE_TYPE(walletTransaction)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(double amount MEMBER amount CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(double balanceAfter MEMBER balanceAfter CONSTANT)
public:
    QString tenantId;
    QString companyName;
    double amount = 0;
    QString description;
    double balanceAfter = 0;

    static WalletTransaction fromJson(const Json& json);
    bool operator==(const WalletTransaction&) const = default;
};

class RecordingTranscriptionPolicy {
    Q_GADGET
    QML_VALUE_TYPE(recordingTranscriptionPolicy)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool autoTranscribe MEMBER autoTranscribe CONSTANT)
public:
    // The type does not tie the two flags together: autoTranscribe can be true while enabled is
    // false, so a reader has to check both.
    bool enabled = false;
    bool autoTranscribe = false;

    static RecordingTranscriptionPolicy fromJson(const Json& json);
    bool operator==(const RecordingTranscriptionPolicy&) const = default;
};

} // namespace quorvex
