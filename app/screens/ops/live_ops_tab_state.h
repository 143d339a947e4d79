#pragma once

// The wallboard's state (UI thread): the controller's live-operations snapshot as the page
// shows it (texts, tones and four list models that change only in the rows that changed),
// the auto-refresh switch and the presence filter, and the five-second poll. The poll is
// this object's timer, so it ends with the page; it also rests while the window is hidden
// or the app is locked, and never starts a fetch while one of its own is still out.

#include "models/live_ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

namespace quorvex {

class LiveOpsTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The page's own state.
    Q_PROPERTY(bool autoRefresh READ autoRefresh NOTIFY changed)
    Q_PROPERTY(QString presenceFilter READ presenceFilter NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    // A fetch of the page's (the poll's or a pull's) is out.
    Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)
    // The window's `visibility` (QWindow::Visibility): hidden or minimised, the poll rests.
    Q_PROPERTY(int windowVisibility READ windowVisibility WRITE setWindowVisibility NOTIFY changed)
    // Whether the supervisor's controls show; its own signal, so rows do not re-read it on
    // every poll.
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY adminChanged)
    // The snapshot as shown.
    Q_PROPERTY(QString watchdogPill READ watchdogPill NOTIFY snapshotChanged)
    Q_PROPERTY(int slaThreshold READ slaThreshold NOTIFY snapshotChanged)
    Q_PROPERTY(QString slaPill READ slaPill NOTIFY snapshotChanged)
    Q_PROPERTY(QString breachHeading READ breachHeading NOTIFY snapshotChanged)
    Q_PROPERTY(QString slaValue READ slaValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString asrValue READ asrValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString waitValue READ waitValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString channelsValue READ channelsValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString channelsCaption READ channelsCaption NOTIFY snapshotChanged)
    Q_PROPERTY(QString inboundPill READ inboundPill NOTIFY snapshotChanged)
    Q_PROPERTY(QString outboundPill READ outboundPill NOTIFY snapshotChanged)
    Q_PROPERTY(QString agentsPill READ agentsPill NOTIFY snapshotChanged)
    Q_PROPERTY(quorvex::RecordListModel* breaches READ breaches CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* inboundCalls READ inboundCalls CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* outboundCalls READ outboundCalls CONSTANT)
    // The agents the presence filter passes, in the snapshot's order.
    Q_PROPERTY(quorvex::RecordListModel* agents READ agents CONSTANT)

public:
    explicit LiveOpsTabState(QObject* parent = nullptr);
    ~LiveOpsTabState() override;

    bool autoRefresh() const { return m_autoRefresh; }
    QString presenceFilter() const { return m_presenceFilter; }
    bool refreshing() const { return m_pull.busy(); }
    bool fetching() const { return m_poll.busy() || m_pull.busy(); }
    bool polling() const { return m_timer.isActive(); }
    int windowVisibility() const { return m_windowVisibility; }
    void setWindowVisibility(int visibility);
    bool isAdmin() const { return m_isAdmin; }

    const LiveOpsSnapshot& snapshot() const { return m_snapshot; }
    QString watchdogPill() const;
    int slaThreshold() const { return int(m_snapshot.slaThresholdSec); }
    QString slaPill() const;
    QString breachHeading() const;
    QString slaValue() const;
    QString asrValue() const;
    QString waitValue() const;
    QString channelsValue() const;
    QString channelsCaption() const;
    QString inboundPill() const;
    QString outboundPill() const;
    QString agentsPill() const;
    RecordListModel* breaches() { return &m_breaches; }
    RecordListModel* inboundCalls() { return &m_inbound; }
    RecordListModel* outboundCalls() { return &m_outbound; }
    RecordListModel* agents() { return &m_agents; }

    // The page is on screen: one fetch on the next turn (skipped if the page went by
    // then), and the poll.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void toggleAutoRefresh();
    Q_INVOKABLE void setPresenceFilter(const QString& filter);
    // Pull-to-refresh: fetches even while paused or while a poll is out; the newest
    // fetch's snapshot is the one that stays.
    Q_INVOKABLE void refresh();

    // Intercept a queued caller; Coach / Join an agent's outbound call.
    Q_INVOKABLE void intercept(const quorvex::LiveCallItem& call);
    Q_INVOKABLE void coachJoin(const quorvex::LiveCallItem& call);
    // Listen ("spy"), Whisper or Barge; each press sends its own request.
    Q_INVOKABLE void supervise(const quorvex::LiveCallItem& call, const QString& action);
    // The SLA dialog's Save with the field's text and the threshold the dialog opened with.
    Q_INVOKABLE void saveSlaThreshold(const QString& text, int current);
    // A presence change on this client only.
    Q_INVOKABLE void setAgentPresence(const QString& extension, const QString& status);

    // A window with this visibility shows the page.
    static bool windowShows(int visibility);
    // Takes the snapshot into the texts and models (what a notification of the live
    // operations does; public for the benchmark).
    void applySnapshot(const LiveOpsSnapshot& snapshot);

Q_SIGNALS:
    void snapshotChanged();
    void adminChanged();
    void noticeRequested(const QString& text);

protected:
    void controllerReplaced() override;

private:
    void read();
    void readRole();
    void fillAgents();
    void tick();
    void updatePolling();

    QList<QMetaObject::Connection> m_listeners;
    bool m_autoRefresh = true;
    QString m_presenceFilter = QStringLiteral("All");
    bool m_shown = false;
    int m_windowVisibility = 0;
    bool m_isAdmin = false;
    LiveOpsSnapshot m_snapshot;
    bool m_hasSnapshot = false;
    RecordListModelOf<SlaBreachItem> m_breaches{QByteArray()};
    RecordListModelOf<LiveCallItem> m_inbound{QByteArrayLiteral("uuid")};
    RecordListModelOf<LiveCallItem> m_outbound{QByteArrayLiteral("uuid")};
    RecordListModelOf<AgentPresence> m_agents{QByteArrayLiteral("extension")};
    QTimer m_timer{this};
    // The poll refuses while its fetch is out; a pull starts a fetch whatever is out.
    ScreenAction m_poll{this};
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_supervise{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_sla{this, {.overlap = ScreenAction::Overlap::Each}};
};

} // namespace quorvex
