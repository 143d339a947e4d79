#pragma once

// The ledger sheet's state (UI thread), made with each opening: the transactions the
// controller held when it opened (one tenant's, or all of them), which do not change
// while it is shown.

#include "models/ops_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class WalletLedgerSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Both set at opening, before `start`.
    Q_PROPERTY(QString filterTenantId READ filterTenantId WRITE setFilterTenantId NOTIFY changed)
    Q_PROPERTY(QString tenantTitle READ tenantTitle WRITE setTenantTitle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString entriesPill READ entriesPill NOTIFY changed)
    // The ledger came back too large to read at the billing load: the sheet says so.
    Q_PROPERTY(bool listTooLarge READ listTooLarge NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* entries READ entries CONSTANT)

public:
    explicit WalletLedgerSheetState(QObject* parent = nullptr);

    QString filterTenantId() const { return m_filterTenantId; }
    void setFilterTenantId(const QString& id);
    QString tenantTitle() const { return m_tenantTitle; }
    void setTenantTitle(const QString& title);
    QString title() const;
    QString entriesPill() const;
    bool listTooLarge() const;
    RecordListModel* entries() { return &m_entries; }

    // Takes the controller's transactions, once.
    Q_INVOKABLE void start();
    // Shows these entries of the ledger (what `start` does with the controller's; public
    // for the benchmark).
    void showEntries(const QList<WalletTransaction>& transactions);

private:
    QString m_filterTenantId;
    QString m_tenantTitle;
    bool m_started = false;
    RecordListModelOf<WalletTransaction> m_entries{QByteArray()};
};

} // namespace quorvex
