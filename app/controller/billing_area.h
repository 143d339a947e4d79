#pragma once

#include "controller/billing_state.h"
#include "controller/controller_areas.h"
#include "services/rest_reply.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>
#include <vector>

namespace quorvex {

class ControllerContext;

// Billing, rates, voicemail, CRM contacts and recordings (UI thread). The controller's
// `billing`; each group notifies through its own signal (`BillingPart`), then `changed` (and
// the controller's `changed()` once).
class BillingArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller's billing area.")
    Q_PROPERTY(QList<quorvex::TenantBilling> tenants READ tenants NOTIFY tenantsChanged)
    Q_PROPERTY(QList<quorvex::WalletTransaction> transactions READ transactions NOTIFY tenantsChanged)
    Q_PROPERTY(QVariant planUsage READ planUsageValue NOTIFY planChanged)
    Q_PROPERTY(QList<quorvex::GlobalRateItem> globalRates READ globalRates NOTIFY ratesChanged)
    Q_PROPERTY(double walletBalance READ walletBalance NOTIFY ratesChanged)
    Q_PROPERTY(QString billingType READ billingType NOTIFY ratesChanged)
    Q_PROPERTY(QList<quorvex::VoicemailItem> voicemails READ voicemails NOTIFY voicemailChanged)
    Q_PROPERTY(int unreadVoicemailCount READ unreadVoicemailCount NOTIFY voicemailChanged)
    Q_PROPERTY(QList<quorvex::CrmContactItem> crmContacts READ crmContacts NOTIFY contactsChanged)

public:
    BillingArea(ControllerContext& context, QObject* parent);

    const QList<TenantBilling>& tenants() const { return m_state.tenants; }
    const QList<WalletTransaction>& transactions() const { return m_state.transactions; }
    const std::optional<PlanUsage>& planUsage() const { return m_state.planUsage; }
    const QList<GlobalRateItem>& globalRates() const { return m_state.globalRates; }
    double walletBalance() const { return m_state.walletBalance; }
    QString billingType() const { return m_state.billingType; }
    const QList<VoicemailItem>& voicemails() const { return m_state.voicemails; }
    int unreadVoicemailCount() const;
    const QList<CrmContactItem>& crmContacts() const { return m_state.crmContacts; }
    // The list's last answer was too large to read: it holds what an earlier read gave.
    bool tooLarge(BillingList list) const { return m_state.tooLarge.testFlag(list); }

    // The rate whose destination prefix is the longest start of the normalised number.
    std::optional<GlobalRateItem> matchRateForNumber(const QString& number) const;
    // The same for QML: the rate, or undefined.
    Q_INVOKABLE QVariant matchRateForNumber(const QVariant& number) const;
    // Whole minutes the wallet buys at the rate; 0 unless both are above 0.
    Q_INVOKABLE int estimatedMinutesForRate(double ratePerMinute) const;
    // The recording's audio address; the id keeps only A-Z, a-z, 0-9, "_" and "-".
    Q_INVOKABLE QString recordingStreamUrl(const QString& callId) const;

    QCoro::Task<void> fetchBillingData();
    // The text to show. Limits the limits sheet would refuse (input_rules) are refused unsent.
    QCoro::Task<QString> allocateTenantBillingLimits(QString tenantId, QString billingMode,
                                                     double monthlyBudgetLimit, double creditLimit,
                                                     double dailySpendLimit);
    // The text to show. An amount the top-up sheet would refuse (input_rules) is refused unsent.
    QCoro::Task<QString> topUpWallet(QString tenantId, double amount, QString description);
    QCoro::Task<void> fetchPlanUsage();
    QCoro::Task<void> fetchGlobalRates();
    QCoro::Task<void> fetchVoicemails();
    QCoro::Task<void> markVoicemailRead(QString id);
    QCoro::Task<std::optional<QByteArray>> fetchVoicemailAudioBytes(QString id);
    // Removed from the list at once; put back in its place, with `lastActionError` set,
    // when the service does not delete it.
    QCoro::Task<void> deleteVoicemail(QString id);
    QCoro::Task<void> fetchCrmContacts();
    QCoro::Task<std::optional<QString>> saveCrmContact(CrmContactDraft contact);
    QCoro::Task<std::optional<QString>> saveCrmNote(CrmNoteDraft note);
    QCoro::Task<QList<RecordingLibraryItem>> fetchRecordingLibrary(QString search);
    QCoro::Task<std::optional<RecordingTranscriptionPolicy>> fetchRecordingTranscriptionPolicy();
    QCoro::Task<RecordingPolicyResult> updateRecordingTranscriptionPolicy(bool enabled, bool autoTranscribe);
    QCoro::Task<RecordingTranscriptResult> transcribeRecording(QString callId);
    QCoro::Task<RecordingTranscriptResult> fetchRecordingTranscript(QString callId);
    QCoro::Task<RecordingShareLinkResult> createRecordingShareLink(QString callId);
    QCoro::Task<std::optional<QByteArray>> fetchRecordingBytes(QString callId);

    // For the controller: the full refresh's reads (the tenants and the plan for
    // administrators), and sign-out.
    void startRefreshReads(std::vector<QCoro::Task<void>>& reads, bool isAdmin);
    void endSession();

    // For the controller, as it notifies the area: the groups marked since its last
    // notification send their signals (every group when none was marked: sign-out, a
    // refresh of everything), then `changed`.
    void emitChanged();
    // The signal of a group (`&BillingArea::tenantsChanged` for `BillingPart::Tenants`).
    using Signal = void (BillingArea::*)();
    static Signal signalOf(BillingPart part);

Q_SIGNALS:
    void tenantsChanged();
    void planChanged();
    void ratesChanged();
    void voicemailChanged();
    void contactsChanged();
    // After any of the groups' signals.
    void changed();

private:
    ControllerContext& m_context;
    BillingState m_state;
    // Each list's reads, numbered as their answers arrive: the newest answer read is kept.
    struct Reads {
        rest::NewestRead tenants;
        rest::NewestRead transactions;
        rest::NewestRead rates;
        rest::NewestRead voicemails;
        rest::NewestRead crmContacts;
    } m_reads;

    // The groups changed since the area's last notification, by bit.
    unsigned m_changedParts = 0;

    QVariant planUsageValue() const;
    // Marks a group changed: the area's next notification sends its signal.
    void mark(BillingPart part) { m_changedParts |= 1u << unsigned(part); }
};

} // namespace quorvex
