#pragma once

// The advanced operations console's state (UI thread), made with one opening of the sheet
// and gone with it: the segment shown, the room moderated with its live members, the AI
// voice agents with their analytics and CRM activity, the core health, the alert webhook
// settings and the audit trail, all from its own full load. It follows the administration
// area only for the list of rooms, which it reads but never fetches.

#include "models/advanced_ops_models.h"
#include "models/json.h"
#include "models/pbx_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// One row of the recent automated CRM activity.
class CrmActivityRow {
    Q_GADGET
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QColor tone MEMBER tone CONSTANT)
    Q_PROPERTY(QString headline MEMBER headline CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
public:
    QString language;
    QColor tone;
    QString headline; // "<caller_phone> · <sentiment> (<sentiment_emotion>)"
    QString detail;   // "<summary> • CRM: <sync_status>"

    static CrmActivityRow fromJson(const Json& entry);
    bool operator==(const CrmActivityRow&) const = default;
};

// One security or audit event.
class AuditTrailRow {
    Q_GADGET
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
public:
    QString category; // in capitals
    QString summary;
    QString detail; // "<actor_email> • <method> <path>", trimmed

    static AuditTrailRow fromJson(const Json& entry);
    bool operator==(const AuditTrailRow&) const = default;
};

class AdvancedOpsSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // 0 Moderator, 1 AI Agents, 2 NOC Audit; set values are clamped.
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* rooms READ rooms CONSTANT)
    Q_PROPERTY(QString selectedRoom READ selectedRoom NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* members READ members CONSTANT)
    Q_PROPERTY(bool roomLocked READ roomLocked NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* agents READ agents CONSTANT)
    Q_PROPERTY(bool hasAnalytics READ hasAnalytics NOTIFY changed)
    Q_PROPERTY(QStringList analyticsLines READ analyticsLines NOTIFY changed)
    // The first six entries.
    Q_PROPERTY(quorvex::RecordListModel* crmLogs READ crmLogs CONSTANT)
    Q_PROPERTY(bool hasDiagnostics READ hasDiagnostics NOTIFY changed)
    Q_PROPERTY(QStringList healthLines READ healthLines NOTIFY changed)
    // The first ten entries, and how many were read.
    Q_PROPERTY(quorvex::RecordListModel* auditEntries READ auditEntries CONSTANT)
    Q_PROPERTY(int auditCount READ auditCount NOTIFY changed)
    Q_PROPERTY(bool alertsEnabled READ alertsEnabled WRITE setAlertsEnabled NOTIFY changed)
    Q_PROPERTY(bool secretConfigured READ secretConfigured NOTIFY changed)
    Q_PROPERTY(QString secretHint READ secretHint NOTIFY changed)
    Q_PROPERTY(QString webhookUrl READ webhookUrl WRITE setWebhookUrl NOTIFY changed)
    // Why the address was refused, until it is edited.
    Q_PROPERTY(QString webhookError READ webhookError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    explicit AdvancedOpsSheetState(QObject* parent = nullptr);

    // What one full load reads, joined before anything is stored.
    struct Snapshot {
        LiveConferenceState room;
        QList<AiVoiceAgentItem> agents;
        std::optional<NocDiagnosticsSnapshot> diagnostics;
        QList<Json> audit;
        NocAlertsConfig alerts;
        std::optional<Json> analytics;
        QList<Json> crmLogs;
    };

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    bool loading() const { return !m_loaded || m_load.busy(); }
    RecordListModel* rooms() { return &m_rooms; }
    QString selectedRoom() const { return m_selectedRoom; }
    RecordListModel* members() { return &m_members; }
    bool roomLocked() const { return m_roomLocked; }
    RecordListModel* agents() { return &m_agents; }
    bool hasAnalytics() const { return m_analytics.has_value(); }
    QStringList analyticsLines() const;
    RecordListModel* crmLogs() { return &m_crmLogs; }
    bool hasDiagnostics() const { return m_diagnostics.has_value(); }
    QStringList healthLines() const;
    RecordListModel* auditEntries() { return &m_audit; }
    int auditCount() const { return m_auditCount; }
    bool alertsEnabled() const { return m_alertsEnabled; }
    void setAlertsEnabled(bool enabled);
    bool secretConfigured() const { return m_secretConfigured; }
    QString secretHint() const;
    QString webhookUrl() const { return m_webhookUrl; }
    void setWebhookUrl(const QString& url);
    QString webhookError() const { return m_webhookError; }
    bool saving() const { return m_save.busy(); }
    bool sending() const { return m_test.busy(); }

    // The seven reads at once; the newest load's answers are the ones kept.
    Q_INVOKABLE void loadAll();
    // Moderates that room from now on and loads everything again.
    Q_INVOKABLE void chooseRoom(const QString& roomId);
    // "mute", "unmute", "lock", "unlock" or "kick", for one member or "all".
    Q_INVOKABLE void sendConfAction(const QString& action, const QString& member = QStringLiteral("all"));
    // Saves the switch, the address and, when not blank, a new signing secret.
    Q_INVOKABLE void saveNocAlerts(const QString& secret);
    Q_INVOKABLE void sendTestAlert();

    // Rules, tested by table.
    static int clampSegment(int index);
    static QStringList analyticsLinesFor(const Json& analytics);
    static QStringList healthLinesFor(const NocDiagnosticsSnapshot& diagnostics);
    // The shortest decimal that reads back as the value, with ".0" for whole numbers.
    static QString latencyText(double ms);
    // Why the alert webhook address cannot be used, or empty: only an absolute https
    // address is sent to the service, which signs and posts alerts to it. A blank one is
    // taken only where `blankAllowed` (saving with alerts off: nothing will be posted).
    static QString webhookProblem(const QString& url, bool blankAllowed);

Q_SIGNALS:
    // A floating notice over the sheet's page; `isError` for a refusal of ours or a failure.
    void noticeRequested(const QString& text, bool isError);
    // The new signing secret was saved: the field empties.
    void secretSaved();

protected:
    void controllerReplaced() override;

private:
    // The controller's rooms; a selection that is none of them moves to the first, whose
    // state `reload` reads.
    void takeRooms(bool reload);
    // False, with the field marked and a notice, when the address may not be sent.
    bool webhookUsable(const QString& url, bool blankAllowed);

    QMetaObject::Connection m_listener;
    int m_tabIndex = 0;
    bool m_loaded = false;
    RecordListModelOf<PbxConference> m_rooms{"id"};
    QString m_selectedRoom;
    RecordListModelOf<LiveConferenceMember> m_members{"id"};
    bool m_roomLocked = false;
    RecordListModelOf<AiVoiceAgentItem> m_agents{"id"};
    std::optional<Json> m_analytics;
    RecordListModelOf<CrmActivityRow> m_crmLogs{QByteArray()};
    std::optional<NocDiagnosticsSnapshot> m_diagnostics;
    RecordListModelOf<AuditTrailRow> m_audit{QByteArray()};
    int m_auditCount = 0;
    bool m_alertsEnabled = false;
    bool m_secretConfigured = false;
    QString m_webhookUrl;
    QString m_webhookError;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_room{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_save{this};
    ScreenAction m_test{this};
};

} // namespace quorvex
