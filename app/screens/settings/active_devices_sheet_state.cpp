/*
 * Reads the account's sessions and revokes them, asking verifySensitiveAction before each revoke.
 * A revoke is therefore two chained actions, where the answer of the check starts the second.
 * Revoking one session takes its row out of the local list, while signing out the others reads the
 * list again. The callbacks may capture this because ScreenAction skips them once the sheet is
 * gone.
 */
#include "screens/settings/active_devices_sheet_state.h"

#include "controller/api_service.h"

namespace quorvex {

ActiveDevicesSheetState::ActiveDevicesSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void ActiveDevicesSheetState::load()
{
    m_load.run([](QuorvexController& c) { return c.readActiveSessions(); },
               [this](const ActiveSessionsRead& read) {
                   m_sessions.setRecords(read.sessions);
                   m_loadFailed = read.failed;
                   // Set after a failed read as well, otherwise loading() would stay true and hide
                   // the failure.
                   m_loaded = true;
               });
}

void ActiveDevicesSheetState::revokeOne(const QString& id, const QString& platform)
{
    if (m_revokingIds.contains(id))
        return;
    m_revokeCheck.run(
        [platform](QuorvexController& c) { return c.verifySensitiveAction(QStringLiteral("Revoke Quorvex session on ") + platform); },
        [this, id, platform](bool allowed) {
            // Tested again because the id is listed only after the check: two presses on one row
            // can both be waiting, and the first one allowed starts the revoke while the second
            // stops here.
            if (!allowed || m_revokingIds.contains(id))
                return;
            m_revokingIds.append(id);
            m_revoke.run([id](QuorvexController& c) { return c.revokeDeviceSession(id); },
                         [this, id, platform](const std::optional<QString>& answer) {
                             // Only this revoke's own id: another one still running keeps its row disabled.
                             m_revokingIds.removeAll(id);
                             // A value is a message to show and leaves the row in place; no value
                             // means the session was revoked.
                             if (answer) {
                                 Q_EMIT notice(*answer);
                                 return;
                             }
                             // Starts from the records of this moment, so a reload or another
                             // revoke that finished meanwhile is not undone.
                             QList<ActiveDeviceSession> left = m_sessions.records();
                             left.removeIf([&id](const ActiveDeviceSession& s) { return s.id == id; });
                             m_sessions.setRecords(left);
                             Q_EMIT notice(QStringLiteral("Revoked ") + platform + QStringLiteral(" session"));
                         });
        });
}

void ActiveDevicesSheetState::revokeOthers()
{
    // Covers the revoke itself; during the check before it, a second press is refused by
    // m_othersCheck, which allows one run at a time.
    if (busy())
        return;
    m_othersCheck.run([](QuorvexController& c) { return c.verifySensitiveAction(QStringLiteral("Sign out all other devices")); },
                      [this](bool allowed) {
                          if (!allowed)
                              return;
                          m_revokeOthers.run([](QuorvexController& c) { return c.revokeOtherDeviceSessions(); },
                                             [this](const QString& text) {
                                                 if (!text.isEmpty()) // empty only when the session ended meanwhile
                                                     Q_EMIT notice(text);
                                                 load();
                                             });
                      });
}

} // namespace quorvex
