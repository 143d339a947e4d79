#pragma once

// The signed-in devices sheet's state and actions: the account's sessions in the
// service's order, revoking one, signing out all others. Lives as long as the sheet is shown.

#include "screens/screen_state.h"

#include "models/auth_models.h"
#include "models/record_list_model.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class ActiveDevicesSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::RecordListModel* sessions READ sessions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The ids whose revoke runs; each row is disabled while its own runs.
    Q_PROPERTY(QStringList revokingIds READ revokingIds NOTIFY changed)

public:
    explicit ActiveDevicesSheetState(QObject* parent = nullptr);

    RecordListModel* sessions() { return &m_sessions; }
    const QList<ActiveDeviceSession>& sessionList() const { return m_sessions.records(); }
    bool loading() const { return !m_loaded || m_load.busy(); }
    bool loadFailed() const { return m_loadFailed; }
    bool busy() const { return m_revokeOthers.busy(); }
    QStringList revokingIds() const { return m_revokingIds; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void revokeOne(const QString& id, const QString& platform);
    Q_INVOKABLE void revokeOthers();

Q_SIGNALS:
    // A transient message to show.
    void notice(const QString& text);

private:
    RecordListModelOf<ActiveDeviceSession> m_sessions{"id"};
    bool m_loaded = false;
    bool m_loadFailed = false;
    QStringList m_revokingIds;
    // A refresh pressed while a read runs: the newest read wins.
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    // Each row's check and revoke run on their own.
    ScreenAction m_revokeCheck{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_revoke{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_othersCheck{this};
    ScreenAction m_revokeOthers{this};
};

} // namespace quorvex
