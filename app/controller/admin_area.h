#pragma once

#include "controller/admin_state.h"
#include "models/pbx_drafts.h"
#include "services/rest_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quorvex {

class ControllerContext;

// PBX administration (UI thread): the hub's eleven lists, their writes, company creation and
// the extension password reset. The controller's `admin`; notifies through `changed` (and
// the controller's `changed()` once).
class AdminArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller's administration area.")
    Q_PROPERTY(bool pbxHubLoading READ pbxHubLoading NOTIFY changed)

public:
    AdminArea(ControllerContext& context, QObject* parent);

    // What `resetExtensionPassword` hands back; `password` only when `ok`, for the
    // credentials sheet to show once.
    struct PasswordReset {
        QString message;
        bool ok = false;
        QString password;
    };

    // The eleven lists as the hub load last read them (empty until then), for the screens'
    // list models; each notifies through `changed`.
    const QList<PbxExtension>& extensions() const { return m_state.extensions; }
    const QList<PbxQueue>& queues() const { return m_state.queues; }
    const QList<PbxDid>& dids() const { return m_state.dids; }
    const QList<PbxRingGroup>& ringGroups() const { return m_state.ringGroups; }
    const QList<PbxIvr>& ivrs() const { return m_state.ivrs; }
    const QList<PbxConference>& conferences() const { return m_state.conferences; }
    const QList<PbxRecording>& recordings() const { return m_state.recordings; }
    const QList<PbxTimeCondition>& timeConditions() const { return m_state.timeConditions; }
    const QList<PbxOutboundRoute>& outboundRoutes() const { return m_state.outboundRoutes; }
    const QList<PbxCarrierTrunk>& carrierTrunks() const { return m_state.carrierTrunks; }
    const QList<PbxBlacklistItem>& blacklistItems() const { return m_state.blacklistItems; }
    bool pbxHubLoading() const { return m_state.hubLoadsRunning > 0; }
    // The list's last answer was too large to read: it holds what an earlier read gave.
    bool tooLarge(PbxList list) const { return m_state.tooLarge.testFlag(list); }

    QCoro::Task<void> fetchPbxHubData();

    // The writes answer the text to show: the success text, the service's error text, the
    // operation's failure text or the offline sentence. A success reloads the hub first.
    // Each sends the draft's fields its request names, as the draft holds them.
    QCoro::Task<QString> createExtension(PbxExtensionDraft draft);
    // The settings, then the call features.
    QCoro::Task<QString> updateExtension(PbxExtension extension, PbxExtensionDraft draft);
    QCoro::Task<QString> deleteExtension(QString id);
    QCoro::Task<QString> createQueue(PbxQueueDraft draft);
    QCoro::Task<QString> updateQueue(QString id, PbxQueueDraft draft);
    QCoro::Task<QString> deleteQueue(QString id);
    QCoro::Task<QString> createRingGroup(PbxRingGroupDraft draft);
    QCoro::Task<QString> updateRingGroup(PbxRingGroup group, PbxRingGroupDraft draft);
    QCoro::Task<QString> deleteRingGroup(QString id);
    QCoro::Task<QString> createIvr(PbxIvrDraft draft);
    // The stored menu's own entries go back with the edited keys.
    QCoro::Task<QString> updateIvr(QString id, PbxIvrDraft draft);
    QCoro::Task<QString> deleteIvr(QString id);
    QCoro::Task<QString> createDid(PbxDidDraft draft);
    QCoro::Task<QString> updateDid(PbxDid did, PbxDidDraft draft);
    QCoro::Task<QString> deleteDid(QString id);
    QCoro::Task<QString> createConference(PbxConferenceDraft draft);
    QCoro::Task<QString> updateConference(PbxConference conference, PbxConferenceDraft draft);
    QCoro::Task<QString> deleteConference(QString id);
    QCoro::Task<QString> createTimeCondition(PbxTimeConditionDraft draft);
    QCoro::Task<QString> deleteTimeCondition(QString id);
    QCoro::Task<QString> toggleTimeConditionHoliday(PbxTimeCondition condition, bool holidayMode);
    QCoro::Task<QString> createRecording(PbxRecordingDraft draft);
    QCoro::Task<QString> deleteRecording(QString id);
    QCoro::Task<QString> createCarrierTrunk(PbxCarrierTrunkDraft draft);
    QCoro::Task<QString> deleteCarrierTrunk(QString id);
    QCoro::Task<QString> createBlacklistEntry(QString tenantId, QString numberOrPrefix, QString reason,
                                              QString direction);
    QCoro::Task<QString> deleteBlacklistEntry(QString id);
    QCoro::Task<QString> createOutboundRoute(PbxOutboundRouteDraft draft);
    // A success waits for the billing reload instead of the hub's.
    QCoro::Task<QString> createTenant(TenantDraft draft);
    QCoro::Task<PasswordReset> resetExtensionPassword(PbxExtension extension);
    // The text of the write above that failed last, once: the answers of success and failure
    // are both texts, and a form sheet that keeps itself open on a failure takes it in the
    // turn its answer lands. A success clears it.
    std::optional<QString> takeWriteFailure() { return std::exchange(m_writeFailure, std::nullopt); }
    // Fourteen characters from the platform's cryptographic random source.
    static QString generateStrongSipPassword();
    // The number offered for a new extension of `tenantId`: one above the highest in use
    // below 9000 (1001 when none).
    QString _nextExtensionNumber(const QString& tenantId) const;

    // For the controller: the full refresh's read, and sign-out.
    void startRefreshReads(std::vector<QCoro::Task<void>>& reads);
    void endSession();

Q_SIGNALS:
    void changed();

private:
    ControllerContext& m_context;
    AdminState m_state;
    std::optional<QString> m_writeFailure;
    // Each list's reads, numbered as their answers arrive: the newest answer read is kept.
    std::array<rest::NewestRead, kPbxListCount> m_listReads;

    // What a success waits for before answering.
    enum class Reload { None, Hub, Billing };
    // One write of the administration family.
    struct PbxWrite {
        QByteArray method;
        QString path;                 // made of encoded segments
        std::optional<Json> body = std::nullopt; // none for a DELETE
        const char* operation;
        QString success;
        QString refused;              // the failure text when the service gives no "error"
        bool refusedNamesStatus = false; // the failure text ends " (<status>)."
        Reload reload = Reload::Hub;  // none for a first step
        bool reloadAfterRefusal = false; // a refusal the service answered reloads too
        QString problem = {};         // a value the operation refuses: this text, unsent
    };
    // Sends the write and, on success, waits for its reload; the outcome as read.
    QCoro::Task<rest::WriteOutcome> pbxSend(PbxWrite write);
    // The same, answered as the text to show (empty when the session ended meanwhile).
    QCoro::Task<QString> pbxWrite(PbxWrite write);
    static rest::Operation op(const char* name, std::chrono::milliseconds timeout)
    {
        return {"AdminArea", name, timeout};
    }
};

} // namespace quorvex
