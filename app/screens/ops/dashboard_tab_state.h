#pragma once

// The dashboard's state (UI thread): the greeting and the summary of what is waiting, the
// shortcuts' badges, the do-not-disturb and forwarding notices and the newest calls, all
// read from the controller as it notifies; the full refresh that showing the page starts,
// and the one pull-to-refresh waits for.

#include "models/ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class DashboardTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int chatBadge READ chatBadge NOTIFY changed)
    Q_PROPERTY(int messagesBadge READ messagesBadge NOTIFY changed)
    Q_PROPERTY(bool dndOn READ dndOn NOTIFY changed)
    Q_PROPERTY(bool forwarding READ forwarding NOTIFY changed)
    Q_PROPERTY(QString forwardNotice READ forwardNotice NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    // The refresh that showing the page started has not ended.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The newest calls, at most eight.
    Q_PROPERTY(quorvex::RecordListModel* recentCalls READ recentCalls CONSTANT)

public:
    explicit DashboardTabState(QObject* parent = nullptr);
    ~DashboardTabState() override;

    QString greeting() const;
    QString summary() const;
    int chatBadge() const;
    int messagesBadge() const;
    bool dndOn() const;
    bool forwarding() const { return !forwardTo().isEmpty(); }
    QString forwardNotice() const;
    bool refreshing() const { return m_pull.busy(); }
    bool loading() const { return m_shown && (m_first.busy() || !m_started); }
    RecordListModel* recentCalls() { return &m_recent; }

    // The page is on screen: one full refresh on the next turn, not awaited (skipped if
    // the page went by then).
    Q_INVOKABLE void pageShown();
    // Pull-to-refresh: the same refresh, waited for.
    Q_INVOKABLE void refresh();
    // The do-not-disturb notice's "Turn off": the controller saves it and reports a
    // failure itself.
    Q_INVOKABLE void toggleDnd();
    // A call row's call-back; a null label places the call without one.
    Q_INVOKABLE void callNumber(const QString& number, const QVariant& label);

protected:
    void controllerReplaced() override;

private:
    QString forwardTo() const;
    void fillRecent();

    QList<QMetaObject::Connection> m_listeners;
    bool m_shown = false;
    bool m_started = false;
    RecordListModelOf<CdrRecord> m_recent{QByteArrayLiteral("id")};
    ScreenAction m_first{this};
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_dnd{this};
};

} // namespace quorvex
