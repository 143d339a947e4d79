#pragma once

// The reports page's state (UI thread), made with the page and gone with it: the texts of
// the KPI, quality and sentiment cards, the volume chart's bars and scale, the leaderboard,
// and the call history under its direction filter. It follows the live-operations area
// (the summary and the call records) and the session (who is an administrator).

#include "models/live_ops_models.h"
#include "models/ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace quorvex {

class ReportsTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // "all", "inbound" or "outbound".
    Q_PROPERTY(QString directionFilter READ directionFilter WRITE setDirectionFilter NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    // The KPI cards in order: {title, value, caption, tone, icon}.
    Q_PROPERTY(QVariantList kpiCards READ kpiCards NOTIFY changed)
    Q_PROPERTY(bool hasQuality READ hasQuality NOTIFY changed)
    Q_PROPERTY(QString qualityTitle READ qualityTitle NOTIFY changed)
    Q_PROPERTY(QString mosText READ mosText NOTIFY changed)
    Q_PROPERTY(QColor mosTone READ mosTone NOTIFY changed)
    // Pills are {label, tone}.
    Q_PROPERTY(QVariantList qualityPills READ qualityPills NOTIFY changed)
    Q_PROPERTY(bool hasMultilingual READ hasMultilingual NOTIFY changed)
    Q_PROPERTY(QString crmLogsText READ crmLogsText NOTIFY changed)
    Q_PROPERTY(QVariantList sentimentPills READ sentimentPills NOTIFY changed)
    Q_PROPERTY(QVariantList languagePills READ languagePills NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* volume READ volume CONSTANT)
    Q_PROPERTY(int chartScale READ chartScale NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* leaderboard READ leaderboard CONSTANT)
    // The call records the filter keeps, in the controller's order.
    Q_PROPERTY(quorvex::RecordListModel* calls READ calls CONSTANT)
    Q_PROPERTY(QString recordsText READ recordsText NOTIFY changed)
    // The service's call history came back too large to read: the list says so.
    Q_PROPERTY(bool historyTooLarge READ historyTooLarge NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    explicit ReportsTabState(QObject* parent = nullptr);

    QString directionFilter() const { return m_directionFilter; }
    void setDirectionFilter(const QString& filter);
    bool isAdmin() const;
    QVariantList kpiCards() const;
    bool hasQuality() const;
    QString qualityTitle() const;
    QString mosText() const;
    QColor mosTone() const;
    QVariantList qualityPills() const;
    bool hasMultilingual() const;
    QString crmLogsText() const;
    QVariantList sentimentPills() const;
    QVariantList languagePills() const;
    RecordListModel* volume() { return &m_volume; }
    int chartScale() const;
    RecordListModel* leaderboard() { return &m_leaderboard; }
    RecordListModel* calls() { return &m_calls; }
    QString recordsText() const;
    bool historyTooLarge() const;
    bool refreshing() const { return m_refresh.busy(); }

    // After the first frame: the summary and the call history (not awaited).
    Q_INVOKABLE void fetch();
    // Pull-to-refresh: the same, with `refreshing` until it has been handled.
    Q_INVOKABLE void refresh();
    // A recording's "Call back": a call to `number`, with no label.
    Q_INVOKABLE void callBack(const QString& number);

protected:
    void controllerReplaced() override;

private:
    ReportsSummary summary() const;
    void rebuildLists();

    QString m_directionFilter = QStringLiteral("all");
    RecordListModelOf<VolumeBarPoint> m_volume{"label"};
    RecordListModelOf<AgentLeaderboardEntry> m_leaderboard{"extensionNumber"};
    RecordListModelOf<CdrRecord> m_calls{"id"};
    ScreenAction m_refresh{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
