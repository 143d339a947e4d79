#pragma once

// The AI control sheet's state (UI thread), made with one opening of the sheet and gone
// with it: the tab shown, the tool approvals, hand-offs and leads of the last refresh, the
// live-voice readiness, the caller briefs that are open, the one write at a time and the
// flash line under the header. It follows nothing: it shows what its own reads returned
// (the user's role is read when a refresh starts).

#include "models/ai_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AiControlSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // 0 Approvals, 1 Handoffs, 2 Leads, 3 Status & Kill; set values are clamped.
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // A write runs (or the refresh after it): every write button is off.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin NOTIFY changed)
    Q_PROPERTY(bool hasReadiness READ hasReadiness NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool killSwitchEngaged READ killSwitchEngaged NOTIFY changed)
    // The readiness card's five rows: {label, value, ok}.
    Q_PROPERTY(QVariantList statusRows READ statusRows NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* approvals READ approvals CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* handoffs READ handoffs CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* leads READ leads CONSTANT)
    // "pending_approval", or empty for every recent execution.
    Q_PROPERTY(QString approvalFilter READ approvalFilter NOTIFY changed)
    Q_PROPERTY(QString flashText READ flashText NOTIFY changed)
    Q_PROPERTY(bool flashIsError READ flashIsError NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    // Counts changes of the caller briefs: bindings over `packetFor` ... pass it along.
    Q_PROPERTY(int packetRevision READ packetRevision NOTIFY changed)

public:
    explicit AiControlSheetState(QObject* parent = nullptr);

    // What one refresh reads, joined before anything is stored.
    struct Snapshot {
        std::optional<AiControlReadiness> readiness;
        QList<AiToolApprovalItem> approvals;
        QList<AiHandoffItem> handoffs;
        QList<AiLeadItem> leads;
    };

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    bool loading() const { return !m_loaded || m_load.busy(); }
    bool busy() const { return m_write.busy() || m_settling; }
    bool isAdmin() const;
    bool isSuperAdmin() const;
    bool hasReadiness() const { return m_readiness.has_value(); }
    bool ready() const { return m_readiness && m_readiness->ready; }
    bool killSwitchEngaged() const { return m_readiness && m_readiness->killSwitchEngaged; }
    QVariantList statusRows() const;
    RecordListModel* approvals() { return &m_approvals; }
    RecordListModel* handoffs() { return &m_handoffs; }
    RecordListModel* leads() { return &m_leads; }
    QString approvalFilter() const { return m_approvalFilter; }
    QString flashText() const { return m_flashText; }
    bool flashIsError() const { return m_flashIsError; }
    QStringList tabLabels() const;
    int packetRevision() const { return m_packetRevision; }
    // The caller brief held for a hand-off (a default one when none), whether one is held,
    // whether it is being fetched.
    Q_INVOKABLE quorvex::AiHandoffPacket packetFor(const QString& handoffId, int revision) const;
    Q_INVOKABLE bool hasPacket(const QString& handoffId, int revision) const;
    Q_INVOKABLE bool packetLoading(const QString& handoffId, int revision) const;

    // Reads readiness, tool executions, hand-offs and leads at once; the newest refresh's
    // answers are the ones kept.
    Q_INVOKABLE void refresh();
    // "pending_approval" or empty; refreshes, also when the filter is already in force.
    Q_INVOKABLE void setApprovalFilter(const QString& filter);
    Q_INVOKABLE void decideApproval(const quorvex::AiToolApprovalItem& item, bool approve);
    Q_INVOKABLE void acceptHandoff(const quorvex::AiHandoffItem& item);
    Q_INVOKABLE void updateLead(const quorvex::AiLeadItem& lead, const QString& status);
    // Engages or releases the kill switch: the super administrator's, with readiness held.
    // The sheet asks before engaging; this sends at once.
    Q_INVOKABLE void setKillSwitch(bool engage);
    // Opens (fetches) or closes a hand-off's caller brief; nothing while it loads.
    Q_INVOKABLE void togglePacket(const QString& handoffId);
    // The colour of a status word.
    Q_INVOKABLE QColor toneColor(const QString& status) const { return toneOf(status); }

    // Rules, tested by table.
    static int clampTab(int index);
    static QColor toneOf(const QString& status);
    static QString spaced(const QString& word);
    // "Approvals (<n>)", "Handoffs (<n>)", "Leads (<n>)", "Status & Kill".
    static QStringList tabLabelsFor(const std::optional<AiControlReadiness>& readiness,
                                    const QList<AiToolApprovalItem>& approvals, const QList<AiHandoffItem>& handoffs,
                                    int leads);
    // "Reason: … · Mode: … · 12.3s".
    Q_INVOKABLE static QString handoffDetail(const quorvex::AiHandoffItem& item);
    Q_INVOKABLE static QString handoffTitle(const quorvex::AiHandoffItem& item);
    // The phone, with " · <email>"; empty without a phone.
    Q_INVOKABLE static QString leadContact(const quorvex::AiLeadItem& lead);
    static QVariantList statusRowsFor(const AiControlReadiness& readiness);

private:
    void _flash(const QString& text, bool error);
    // A write's answer: the success flash and a refresh, or the failure as an error.
    void written(const std::optional<QString>& error, const QString& success);

    int m_tabIndex = 0;
    bool m_loaded = false;
    bool m_settling = false; // a write went through; its refresh runs
    std::optional<AiControlReadiness> m_readiness;
    RecordListModelOf<AiToolApprovalItem> m_approvals{"id"};
    RecordListModelOf<AiHandoffItem> m_handoffs{"id"};
    RecordListModelOf<AiLeadItem> m_leads{"id"};
    QString m_approvalFilter = QStringLiteral("pending_approval");
    QString m_flashText;
    bool m_flashIsError = false;
    QHash<QString, AiHandoffPacket> m_packets;
    QSet<QString> m_packetLoads;
    int m_packetRevision = 0;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_write{this};
    ScreenAction m_packet{this, {.overlap = ScreenAction::Overlap::Each}};
};

} // namespace quorvex
