#include "screens/settings/active_devices_sheet_state.h"

#include "controller/api_service.h"

namespace quorvex {

ActiveDevicesSheetState::ActiveDevicesSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void ActiveDevicesSheetState::load() { loadAsync(); }

QCoro::Task<void> ActiveDevicesSheetState::loadAsync()
{
    if (!controller())
        co_return;
    m_loading = true;
    Q_EMIT changed();
    // A refresh pressed while a read runs: the newest read wins.
    const quint64 round = ++m_loadRound;
    QPointer<ActiveDevicesSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const ActiveSessionsRead read = co_await controller->readActiveSessions();
    if (!self || round != m_loadRound)
        co_return;
    m_sessions.setRecords(read.sessions);
    m_loadFailed = read.failed;
    m_loading = false;
    Q_EMIT changed();
}

void ActiveDevicesSheetState::revokeOne(const QString& id, const QString& platform) { revokeOneAsync(id, platform); }

QCoro::Task<void> ActiveDevicesSheetState::revokeOneAsync(QString id, QString platform)
{
    if (!controller() || m_revokingIds.contains(id))
        co_return;
    QPointer<ActiveDevicesSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const bool allowed = co_await controller->verifySensitiveAction(QStringLiteral("Revoke Quorvex session on ") + platform);
    if (!self || !controller || !allowed)
        co_return;
    m_revokingIds.append(id);
    Q_EMIT changed();
    const std::optional<QString> answer = co_await controller->revokeDeviceSession(id);
    if (!self)
        co_return;
    // Only this revoke's own id: another one still running keeps its row disabled.
    m_revokingIds.removeAll(id);
    if (!answer) {
        QList<ActiveDeviceSession> left = m_sessions.records();
        left.removeIf([&id](const ActiveDeviceSession& s) { return s.id == id; });
        m_sessions.setRecords(left);
    }
    Q_EMIT changed();
    if (answer)
        Q_EMIT notice(*answer);
    else
        Q_EMIT notice(QStringLiteral("Revoked ") + platform + QStringLiteral(" session"));
}

void ActiveDevicesSheetState::revokeOthers() { revokeOthersAsync(); }

QCoro::Task<void> ActiveDevicesSheetState::revokeOthersAsync()
{
    if (m_busy || !controller())
        co_return;
    QPointer<ActiveDevicesSheetState> self(this);
    QPointer<QuorvexController> controller = this->controller();
    const bool allowed = co_await controller->verifySensitiveAction(QStringLiteral("Sign out all other devices"));
    if (!self || !controller || !allowed)
        co_return;
    m_busy = true;
    Q_EMIT changed();
    const QString text = co_await controller->revokeOtherDeviceSessions();
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (!text.isEmpty()) // empty only when the session ended meanwhile
        Q_EMIT notice(text);
    QCoro::Task<void> reload = loadAsync();
    co_await reload;
}

} // namespace quorvex
