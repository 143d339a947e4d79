#pragma once

#include "controller/liveops_state.h"
#include "services/coalesced_read.h"
#include "services/rest_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>
#include <vector>

namespace quorvex {

class ControllerContext;

// Live operations and reports (UI thread): the wallboard's snapshot and its supervisor
// actions, the reports summary, the service's call history, the quality and AI-analytics
// summaries, the merged call list and its missed calls. The controller's `liveOps`;
// notifies through `changed` (and the controller's `changed()` once), also when this
// device's call records change, since `cdrs` merges them in.
class LiveOpsArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller's live-operations area.")
    Q_PROPERTY(quorvex::LiveOpsSnapshot liveOps READ liveOps NOTIFY changed)
    Q_PROPERTY(QVariant reportsSummary READ reportsSummaryValue NOTIFY changed)
    Q_PROPERTY(QVariant callQualityReport READ callQualityReportValue NOTIFY changed)
    Q_PROPERTY(QVariant multilingualAnalytics READ multilingualAnalyticsValue NOTIFY changed)

public:
    LiveOpsArea(ControllerContext& context, QObject* parent);

    // The held snapshot, or while there is none a "LOADING" placeholder counting the
    // tenants and extensions held now.
    LiveOpsSnapshot liveOps() const;
    // The snapshot last fetched or changed here; none before the first.
    const std::optional<LiveOpsSnapshot>& heldSnapshot() const { return m_state.liveOps; }
    const std::optional<ReportsSummary>& reportsSummary() const { return m_state.reportsSummary; }
    const std::optional<CallQualityReport>& callQualityReport() const { return m_state.callQualityReport; }
    const std::optional<MultilingualAnalyticsSummary>& multilingualAnalytics() const
    {
        return m_state.multilingualAnalytics;
    }
    // The service's call history came back too large to read: it holds what it held.
    bool cdrsTooLarge() const { return m_state.cdrsTooLarge; }
    // This device's call records first, then the service's, nothing merged or removed.
    QList<CdrRecord> cdrs() const;
    // The missed calls among `cdrs`, in the same order.
    QList<CdrRecord> missedCalls() const;
    static QList<CdrRecord> mergeCallRecords(const QList<CdrRecord>& local, const QList<CdrRecord>& server);
    static bool isMissedCall(const CdrRecord& record);

    QCoro::Task<void> fetchLiveOps();
    // A change on this client only; the next `fetchLiveOps` brings the service's view back.
    Q_INVOKABLE void updateAgentStatus(const QString& extension, const QString& status);
    // "spy", "whisper" or "barge" on a live call; the text to show.
    QCoro::Task<QString> sendSupervisorCallAction(QString action, QString callUuid);
    QCoro::Task<QString> updateSlaThreshold(int seconds);
    QCoro::Task<void> fetchReportsData();
    QCoro::Task<void> fetchQualityAndAiAnalytics();
    Q_INVOKABLE void markMissedCallsRead();

    // For the controller: the full refresh's reads, and sign-out.
    void startRefreshReads(std::vector<QCoro::Task<void>>& reads);
    void endSession();

Q_SIGNALS:
    void changed();

private:
    ControllerContext& m_context;
    LiveOpsState m_state;
    // `fetchLiveOps` calls numbered as they start, and the number of the one whose snapshot
    // is held: an older answer never replaces a newer snapshot.
    quint64 m_liveOpsRequested = 0;
    quint64 m_liveOpsTaken = 0;
    // One snapshot read at a time (`fetchLiveOps`), and one more when asked for meanwhile.
    CoalescedRead m_liveOpsReads;
    // The call history's reads, numbered as their answers arrive.
    rest::NewestRead m_cdrReads;
    QCoro::Task<void> readLiveOps();

    // What the other areas hold that this one reads: the billing area's tenants, the
    // administration area's extensions and the calls area's records of this device.
    qint64 tenantsHeld() const;
    qint64 extensionsHeld() const;
    QVariant reportsSummaryValue() const;
    QVariant callQualityReportValue() const;
    QVariant multilingualAnalyticsValue() const;
};

} // namespace quorvex
