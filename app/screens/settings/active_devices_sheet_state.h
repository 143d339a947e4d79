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
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool busy() const { return m_busy; }
    QStringList revokingIds() const { return m_revokingIds; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void revokeOne(const QString& id, const QString& platform);
    Q_INVOKABLE void revokeOthers();

    // The coroutine forms, for tests that wait for the answer.
    QCoro::Task<void> loadAsync();
    QCoro::Task<void> revokeOneAsync(QString id, QString platform);
    QCoro::Task<void> revokeOthersAsync();

Q_SIGNALS:
    // A transient message to show.
    void notice(const QString& text);

private:
    RecordListModelOf<ActiveDeviceSession> m_sessions{"id"};
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_busy = false;
    QStringList m_revokingIds;
    quint64 m_loadRound = 0;
};

} // namespace quorvex
