#pragma once

#include "models/comms_models.h"
#include "models/ops_models.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvex {

// The billing area's lists that come from list reads, as flags.
enum class BillingList : quint8 {
    Tenants = 1 << 0,
    Transactions = 1 << 1,
    Rates = 1 << 2,
    Voicemails = 1 << 3,
    CrmContacts = 1 << 4,
};
Q_DECLARE_FLAGS(BillingLists, BillingList)
Q_DECLARE_OPERATORS_FOR_FLAGS(BillingLists)

// Tenants with their wallets and limits, the wallet ledger, the plan's usage, the call
// rates with the user's own wallet, voicemails and CRM contacts.
struct BillingState {
    QList<TenantBilling> tenants;
    // Limits allocated in this run, by tenant id: they win over a server row without "billing_mode".
    QMap<QString, TenantBilling> localTenantBilling;
    QList<WalletTransaction> transactions;
    std::optional<PlanUsage> planUsage;
    QList<GlobalRateItem> globalRates;
    double walletBalance = 0.0;
    QString billingType = QStringLiteral("prepaid");
    QList<VoicemailItem> voicemails;
    QList<CrmContactItem> crmContacts;
    // The lists whose last answer was too large to read (each keeps what it held).
    BillingLists tooLarge;

    // The billing type outlives the session; everything else is the signed-in user's.
    void endSession()
    {
        tenants.clear();
        localTenantBilling.clear();
        transactions.clear();
        planUsage.reset();
        globalRates.clear();
        walletBalance = 0.0;
        voicemails.clear();
        crmContacts.clear();
        tooLarge = {};
    }
};

// What `updateRecordingTranscriptionPolicy` hands back: one of the two is set.
struct RecordingPolicyResult {
    std::optional<QString> error;
    std::optional<RecordingTranscriptionPolicy> policy;
};

// What `transcribeRecording` and `fetchRecordingTranscript` hand back: one of the two is set.
struct RecordingTranscriptResult {
    std::optional<RecordingTranscriptDetail> detail;
    std::optional<QString> error;
};

// What `createRecordingShareLink` hands back: the error or the link; a successful answer
// without "url" sets neither.
struct RecordingShareLinkResult {
    std::optional<QString> error;
    std::optional<QString> url;
};

// A CRM contact as `saveCrmContact` sends it.
struct CrmContactDraft {
    QString phone;
    QString contactName;
    QString company;
    QString email;
    QString address;
    QString city;
    QString jobTitle;
    QString secondaryPhone;
    QString tier;
};

// A call note as `saveCrmNote` sends it.
struct CrmNoteDraft {
    QString number;
    std::optional<QString> callId;
    QString contactName;
    QString company;
    QString email;
    QString address;
    QString dispositionTag;
    QString note;
};

} // namespace quorvex
